// Finds the login session that owns the Host's X display: the session a
// log-off ends. A Host running as a service has no session of its own, so the
// sessions are listed with loginctl and the one showing the Host's display is
// taken.
//
//   std::optional<std::string> session = FindDisplaySession(":0", std::chrono::seconds(5));
//   ChooseDisplaySession("Id=2\nDisplay=:0\nState=active\n", ":0.0");  // "2"
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::host {

// A session id as logind makes them: 1 to 64 letters and digits. Anything
// else read from outside is refused, so no option-like text reaches loginctl.
bool IsSessionId(std::string_view text);

// True when two X display names ("host:display.screen") name the same
// display: equal host and display number, whatever the screen (":0" is
// ":0.0"). A name that is not of that form matches nothing.
bool SameDisplay(std::string_view first, std::string_view second);

// The ids in the first column of `loginctl list-sessions --no-legend`; lines
// that do not start with a valid id are skipped.
std::vector<std::string> ParseSessionIds(std::string_view listing);

// From the records of `loginctl show-session -p Id -p Display -p State <ids>`
// (blank-line separated "Key=Value" lines): the first session showing
// `display` that is not closing.
std::optional<std::string> ChooseDisplaySession(std::string_view properties,
                                                std::string_view display);

// Asks loginctl for the session of `display`; each query is given up after
// `time_limit`. Nothing when there is no display, no session on it or
// loginctl does not answer.
std::optional<std::string> FindDisplaySession(std::string_view display,
                                              std::chrono::milliseconds time_limit);

}  // namespace qvn::host
