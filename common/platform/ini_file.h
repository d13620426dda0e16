// INI files (link target qvn_platform): one value read or written at a time,
// sections and keys compared ignoring ASCII case. A write re-reads the file
// under a lock, changes the one value and replaces the file atomically, so two
// writers keep each other's values.
//
//   bool service = ReadIniBool(folder + "/qvn-host.ini", "Settings", "RunAsService", true);
//   int error = WriteIniBool(folder + "/qvn-host.ini", "Settings", "RunAsService", false);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvn::platform {

// The value's text; `fallback` when the file, section or key is missing.
std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view fallback);

// A decimal (or 0x hexadecimal) integer; `fallback` when missing or not a number.
long ReadIniInteger(const std::string& path, std::string_view section, std::string_view key,
                    long fallback);

// "1"/"0" (also "true"/"false", "yes"/"no", "on"/"off"); `fallback` otherwise.
bool ReadIniBool(const std::string& path, std::string_view section, std::string_view key,
                 bool fallback);

// Each returns 0 or the errno of the failure. A new file is created with mode 0600.
int WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);
int WriteIniInteger(const std::string& path, std::string_view section, std::string_view key,
                    long value);
// Written as "1" or "0".
int WriteIniBool(const std::string& path, std::string_view section, std::string_view key,
                 bool value);

// A value's text as an integer (decimal, or hexadecimal after "0x") or as a
// boolean word, as the readers above take it; nothing when it is neither.
std::optional<long> IniInteger(std::string_view text);
std::optional<bool> IniBool(std::string_view text);

// What a reader could not take from a file: the file itself (it exists but
// cannot be read), lines it skipped, and values it replaced by defaults
// (named "Section/Key", or "Section" for a whole section left unread).
struct IniDamage {
    int read_error = 0;
    std::vector<int> skipped_lines;  // numbered from 1
    std::vector<std::string> unusable_values;
    bool Any() const {
        return read_error != 0 || !skipped_lines.empty() || !unusable_values.empty();
    }
};

// A whole INI file read once, for callers that look at many values or need
// to know which sections exist.
//
//   IniSnapshot book = IniSnapshot::Read(folder + "/qvn-addressBook.ini");
//   if (book.HasSection("WorkStation0")) { auto name = book.Value("WorkStation0", "DisplayName"); }
class IniSnapshot {
  public:
    // A missing file reads as empty; an unreadable one as empty with error set.
    static IniSnapshot Read(const std::string& path);
    ~IniSnapshot();
    IniSnapshot(IniSnapshot&&) noexcept;
    IniSnapshot& operator=(IniSnapshot&&) noexcept;

    // 0, or the errno that kept the file from being read.
    int error() const { return error_; }
    bool HasSection(std::string_view section) const;
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // The section names in the file's order.
    std::vector<std::string> SectionNames() const;
    // The read error and the lines skipped: a section line without "]", a
    // line without "=" or with nothing before it, and the line of a NUL
    // octet (nothing after it is read).
    IniDamage Damage() const { return {error_, skipped_lines_, {}}; }

  private:
    struct Document;
    IniSnapshot();
    std::unique_ptr<Document> document_;
    int error_ = 0;
    std::vector<int> skipped_lines_;
};

// One section of a file written whole: its name and its values in order.
struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
};

// Replaces the whole file by these sections, in order, atomically and under
// the writers' lock; a new file gets mode 0600. 0 or an errno.
int ReplaceIniFile(const std::string& path, const std::vector<IniSection>& sections);

}  // namespace qvn::platform
