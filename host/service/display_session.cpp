/*
 * Turns loginctl output into the session id of an X display. FindDisplaySession lists the sessions
 * and keeps the well-formed ids from the first column. It then asks loginctl show-session for Id,
 * Display and State of all of them in one run. ChooseDisplaySession splits that output into
 * records and returns the first one with a valid id, a display that matches up to the screen
 * number, and a state other than "closing". Every id and display read back is checked before use,
 * so malformed lines are skipped instead of failing the search.
 */
#include "host/service/display_session.h"

#include <algorithm>
#include <cctype>

#include "host/service/child_process.h"

namespace qvn::host {
namespace {

// The longest id accepted; a first column of 65 characters is skipped.
constexpr size_t kMaxSessionIdLength = 64;
// Bounds the show-session command line; a computer has far fewer sessions.
constexpr size_t kMaxSessions = 256;
constexpr std::string_view kClosingState = "closing";

struct DisplayName {
    std::string_view host;
    std::string_view number;
};

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// "host:number[.screen]"; the host may be empty.
std::optional<DisplayName> ParseDisplayName(std::string_view name) {
    // rfind takes the last colon. Worked example: ":0.1" gives host "" and number "0", since "1"
    // after the dot is digits.
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view number = name.substr(colon + 1);
    if (const size_t dot = number.find('.'); dot != std::string_view::npos) {
        // A dot must be followed by digits, so ":0." and ":0.x" are refused rather than read as
        // ":0".
        if (!AllDigits(number.substr(dot + 1))) {
            return std::nullopt;
        }
        number = number.substr(0, dot);
    }
    if (!AllDigits(number)) {
        return std::nullopt;
    }
    return DisplayName{name.substr(0, colon), number};
}

// Calls `take` with each line of `text`, without its line end.
template <typename LineHandler>
void ForEachLine(std::string_view text, LineHandler take) {
    // A text without a final newline still yields its last line, and a trailing "\n" yields no
    // empty extra line, because the loop stops once the rest is empty.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        take(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

struct SessionRecord {
    std::optional<std::string_view> id;
    std::optional<std::string_view> display;
    std::optional<std::string_view> state;

    bool Empty() const { return !id && !display && !state; }
    // A missing State counts as not closing, since an empty optional never equals "closing".
    bool Shows(std::string_view wanted) const {
        return id && IsSessionId(*id) && display && SameDisplay(*display, wanted) &&
               state != kClosingState;
    }
};

// The field a "Key=Value" line fills; null for other keys.
std::optional<std::string_view>* FieldOf(SessionRecord& record, std::string_view key) {
    if (key == "Id") {
        return &record.id;
    }
    if (key == "Display") {
        return &record.display;
    }
    if (key == "State") {
        return &record.state;
    }
    return nullptr;
}

// Records end at a blank line, or where a key repeats when the blank line is
// missing.
std::vector<SessionRecord> ParseSessionRecords(std::string_view properties) {
    // Worked example: "Id=3\nDisplay=\nId=4\nDisplay=:0\n" gives two records, because the second
    // Id finds the id field already set and closes the first record before being stored.
    std::vector<SessionRecord> records;
    SessionRecord current;
    const auto finish = [&] {
        if (!current.Empty()) {
            records.push_back(current);
        }
        current = {};
    };
    ForEachLine(properties, [&](std::string_view line) {
        const size_t equals = line.find('=');
        // A blank line or a line without "=" closes the record; lines with unknown keys are
        // ignored without closing it.
        if (line.empty() || equals == std::string_view::npos) {
            finish();
            return;
        }
        std::optional<std::string_view>* field = FieldOf(current, line.substr(0, equals));
        if (field == nullptr) {
            return;
        }
        if (field->has_value()) {
            finish();
            field = FieldOf(current, line.substr(0, equals));
        }
        *field = line.substr(equals + 1);
    });
    finish();
    return records;
}

}  // namespace

// Letters and digits only, so "-h", "7$" or "2 3" never become an id and can never reach loginctl
// as an option.
bool IsSessionId(std::string_view text) {
    return !text.empty() && text.size() <= kMaxSessionIdLength &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool SameDisplay(std::string_view first, std::string_view second) {
    const std::optional<DisplayName> one = ParseDisplayName(first);
    const std::optional<DisplayName> other = ParseDisplayName(second);
    // Both names must parse: an unparsable name never matches, not even itself (":a" against
    // ":a").
    return one && other && one->host == other->host && one->number == other->number;
}

std::vector<std::string> ParseSessionIds(std::string_view listing) {
    std::vector<std::string> ids;
    ForEachLine(listing, [&](std::string_view line) {
        const size_t start = line.find_first_not_of(" \t");
        // Blank lines are skipped. Once 256 ids are kept, later lines are ignored, which bounds
        // the show-session command.
        if (start == std::string_view::npos || ids.size() == kMaxSessions) {
            return;
        }
        line.remove_prefix(start);
        const std::string_view id = line.substr(0, line.find_first_of(" \t"));
        // Repeats are dropped so each session is asked about once.
        if (IsSessionId(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.emplace_back(id);
        }
    });
    return ids;
}

std::optional<std::string> ChooseDisplaySession(std::string_view properties,
                                                std::string_view display) {
    for (const SessionRecord& record : ParseSessionRecords(properties)) {
        if (record.Shows(display)) {
            return std::string(*record.id);
        }
    }
    return std::nullopt;
}

std::optional<std::string> FindDisplaySession(std::string_view display,
                                              std::chrono::milliseconds time_limit) {
    // An unparsable display ends the search before loginctl runs at all.
    if (!ParseDisplayName(display)) {
        return std::nullopt;
    }
    const RunOptions options{.capture_output = true, .time_limit = time_limit};
    const ProgramRun listing = RunProgram({"loginctl", "list-sessions", "--no-legend"}, options);
    if (!listing.Succeeded()) {
        return std::nullopt;
    }
    std::vector<std::string> command = {"loginctl", "show-session", "-p", "Id",
                                        "-p",       "Display",      "-p", "State"};
    const std::vector<std::string> ids = ParseSessionIds(listing.output);
    // show-session is not run when the listing gave no usable id.
    if (ids.empty()) {
        return std::nullopt;
    }
    command.insert(command.end(), ids.begin(), ids.end());
    // A session that ended since the listing makes loginctl fail, yet it
    // still shows the others.
    const ProgramRun shown = RunProgram(command, options);
    // Only a failed start or a timeout ends the search here; a non-zero exit is accepted for the
    // reason given above.
    if (shown.start_error != 0 || shown.timed_out) {
        return std::nullopt;
    }
    return ChooseDisplaySession(shown.output, display);
}

}  // namespace qvn::host
