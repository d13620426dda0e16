// The IP filter editor's list: filter lines in the order they were added,
// checked as they are typed, with the backup that Cancel restores.
//
//   IPFilterEditor editor;  editor.Show();
//   if (editor.Add("192.168.*.*") == FilterAddition::Refused) { /* "The IP address is bad" */ }
//   editor.Cancel();  // back to the lines as they were when shown
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::hostconfig {

// Exactly four parts separated by "."; each part "*" or a number 0 to 255.
bool IsValidIPFilter(std::string_view text);

enum class FilterAddition {
    NothingTyped,  // the entry closes, nothing added
    Added,
    Refused,  // the entry stays open
};

class IPFilterEditor {
  public:
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

    // Each showing keeps a backup of the lines.
    void Show() { backup_ = lines_; }
    // A valid line is appended exactly as typed.
    FilterAddition Add(std::string_view typed);
    // Removes the selected line; nothing without a selection.
    void Remove(std::optional<size_t> selected);
    // Restores the lines as they were when shown.
    void Cancel() { lines_ = backup_; }

  private:
    std::vector<std::string> lines_;
    std::vector<std::string> backup_;
};

}  // namespace qvn::hostconfig
