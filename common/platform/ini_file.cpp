/*
 * Reads and writes INI files through SimpleIni's case-insensitive document, which is parsed from
 * and saved to whole text. The single-value readers load the file afresh on each call and fall
 * back to a default on any failure. IniSnapshot loads the file once and also records the numbers
 * of the lines the parser would skip. WriteIniString takes the exclusive lock on "<path>.lock" and
 * then loads, changes and atomically replaces the file. ReplaceIniFile builds its whole text first
 * and takes the lock only for the replace.
 */
#include "common/platform/ini_file.h"

// Octets pass through as they are: no character set conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "common/platform/ascii_text.h"
#include "common/platform/atomic_file.h"

namespace qvn::platform {
namespace {

// The library's case-insensitive flavour: its "Case" flavour compares section
// and key names case-sensitively.
using IniDocument = CSimpleIniA;

// Values are single-line, each key holds one value (a later SetValue replaces the earlier one),
// and text is handled as plain octets.
void Configure(IniDocument& ini) {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
}

// Loads the file into `ini`; a missing file is an empty one. 0 or an errno.
// `content` receives the text that was parsed.
int Load(const std::string& path, IniDocument& ini, std::string* content = nullptr) {
    Configure(ini);
    FileReadResult file = ReadWholeFile(path, kSettingsFileSizeLimit);
    if (file.error == ENOENT) {
        return 0;
    }
    if (file.error != 0) {
        return file.error;
    }
    // A negative LoadData result becomes EIO, but the text is still handed back.
    const int error = ini.LoadData(file.content) < 0 ? EIO : 0;
    if (content != nullptr) {
        *content = std::move(file.content);
    }
    return error;
}

// Whether the parser takes one line (without its line break): blank lines,
// comments, "[section]" and "key=value" with a key.
bool LineIsTaken(std::string_view line) {
    // Example: "  ; note" and "" are taken, while "[open" (no closing bracket), "=x" (empty key)
    // and "word" are skipped.
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos || line[start] == ';' || line[start] == '#') {
        return true;
    }
    if (line[start] == '[') {
        return line.find(']', start) != std::string_view::npos;
    }
    const size_t equals = line.find('=', start);
    return equals != std::string_view::npos && equals != start;
}

// The numbers of the lines the parser skips, as LineIsTaken decides; a NUL
// octet ends the text the parser sees.
std::vector<int> SkippedLines(std::string_view text) {
    constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";
    if (text.starts_with(kUtf8Signature)) {
        text.remove_prefix(kUtf8Signature.size());
    }
    std::vector<int> skipped;
    int number = 1;
    size_t start = 0;
    // The test is <= so that text ending in a line break still examines its empty last line. An
    // empty text yields one blank line, which is taken.
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const size_t nul = line.find('\0');
        if (nul != std::string_view::npos) {
            skipped.push_back(number);
            break;
        }
        if (!LineIsTaken(line)) {
            skipped.push_back(number);
        }
        if (end == text.size()) {
            break;
        }
        number += text[end] == '\n' ? 1 : 0;
        start = end + 1;
    }
    return skipped;
}

std::optional<std::string> ReadValue(const std::string& path, std::string_view section,
                                     std::string_view key) {
    IniDocument ini;
    if (Load(path, ini) != 0) {
        return std::nullopt;
    }
    // Section and key names match ignoring case because of the IniDocument flavour.
    const char* value = ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

struct BooleanWord {
    std::string_view word;
    bool value;
};
// Words are matched ignoring case, so "Yes" and "ON" count. Any other word gives nothing and the
// caller falls back.
constexpr BooleanWord kBooleanWords[] = {
    {"1", true},   {"0", false},  {"true", true}, {"false", false},
    {"yes", true}, {"no", false}, {"on", true},   {"off", false},
};

}  // namespace

std::string ReadIniString(const std::string& path, std::string_view section, std::string_view key,
                          std::string_view fallback) {
    return ReadValue(path, section, key).value_or(std::string(fallback));
}

std::optional<long> IniInteger(std::string_view text_view) {
    const std::string text(text_view);
    // "| 0x20" folds 'X' to 'x'. Because of the size > 2 test, "0x" alone is read as decimal and
    // then rejected at the 'x'.
    bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x';
    const char* digits = text.c_str() + (hexadecimal ? 2 : 0);
    char* end = nullptr;
    errno = 0;
    // strtol accepts leading spaces and a sign. Trailing text, no digits, or a value beyond the
    // range of long gives nothing. Example: "0x1F" gives 31, and "12a" gives nothing.
    long number = std::strtol(digits, &end, hexadecimal ? 16 : 10);
    if (end == digits || *end != '\0' || errno == ERANGE) {
        return std::nullopt;
    }
    return number;
}

std::optional<bool> IniBool(std::string_view text) {
    for (const BooleanWord& word : kBooleanWords) {
        if (EqualsIgnoringCase(text, word.word)) {
            return word.value;
        }
    }
    return std::nullopt;
}

long ReadIniInteger(const std::string& path, std::string_view section, std::string_view key,
                    long fallback) {
    const std::optional<std::string> text = ReadValue(path, section, key);
    return text ? IniInteger(*text).value_or(fallback) : fallback;
}

bool ReadIniBool(const std::string& path, std::string_view section, std::string_view key,
                 bool fallback) {
    const std::optional<std::string> text = ReadValue(path, section, key);
    return text ? IniBool(*text).value_or(fallback) : fallback;
}

int WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value) {
    // The lock covers the load as well as the replace, so two writers cannot both start from the
    // same old text and lose one change.
    FileLockResult lock = FileLock::Acquire(path + ".lock", FileLock::Mode::Exclusive);
    if (!lock.lock) {
        return lock.error;
    }
    IniDocument ini;
    if (int error = Load(path, ini); error != 0) {
        return error;  // never replace a file that could not be read
    }
    if (ini.SetValue(std::string(section).c_str(), std::string(key).c_str(),
                     std::string(value).c_str()) < 0) {
        return ENOMEM;
    }
    std::string content;
    if (ini.Save(content) < 0) {
        return ENOMEM;
    }
    return ReplaceFileAtomically(path, content, 0600);
}

int WriteIniInteger(const std::string& path, std::string_view section, std::string_view key,
                    long value) {
    return WriteIniString(path, section, key, std::to_string(value));
}

int WriteIniBool(const std::string& path, std::string_view section, std::string_view key,
                 bool value) {
    // Booleans are stored as "1" and "0", which IniBool reads back.
    return WriteIniString(path, section, key, value ? "1" : "0");
}

struct IniSnapshot::Document {
    IniDocument ini;
};

IniSnapshot::IniSnapshot() : document_(std::make_unique<Document>()) {}
IniSnapshot::~IniSnapshot() = default;
IniSnapshot::IniSnapshot(IniSnapshot&&) noexcept = default;
IniSnapshot& IniSnapshot::operator=(IniSnapshot&&) noexcept = default;

// On a load failure the partly parsed document is cleared, so the snapshot reads as empty, and
// error_ keeps the reason.
IniSnapshot IniSnapshot::Read(const std::string& path) {
    IniSnapshot snapshot;
    std::string content;
    snapshot.error_ = Load(path, snapshot.document_->ini, &content);
    if (snapshot.error_ != 0) {
        snapshot.document_->ini.Reset();
    } else {
        // Skipped lines are counted in the text that was parsed, not in a second read of the file.
        snapshot.skipped_lines_ = SkippedLines(content);
    }
    return snapshot;
}

std::vector<std::string> IniSnapshot::SectionNames() const {
    IniDocument::TNamesDepend sections;
    document_->ini.GetAllSections(sections);
    // Sorting by LoadOrder lists sections in the order they were loaded, not the order the library
    // keeps them in.
    sections.sort(IniDocument::Entry::LoadOrder());
    std::vector<std::string> names;
    for (const auto& section : sections) {
        names.emplace_back(section.pItem);
    }
    return names;
}

bool IniSnapshot::HasSection(std::string_view section) const {
    return document_->ini.GetSection(std::string(section).c_str()) != nullptr;
}

std::optional<std::string> IniSnapshot::Value(std::string_view section,
                                              std::string_view key) const {
    const char* value =
        document_->ini.GetValue(std::string(section).c_str(), std::string(key).c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

int ReplaceIniFile(const std::string& path, const std::vector<IniSection>& sections) {
    IniDocument ini;
    Configure(ini);
    for (const IniSection& section : sections) {
        ini.SetValue(section.name.c_str(), nullptr, nullptr);  // an empty section stays
        for (const auto& [key, value] : section.values) {
            if (ini.SetValue(section.name.c_str(), key.c_str(), value.c_str()) < 0) {
                return ENOMEM;
            }
        }
    }
    std::string content;
    if (ini.Save(content) < 0) {
        return ENOMEM;
    }
    // The lock is taken only around the replace, because the text is built from `sections` alone
    // and does not depend on the old file.
    FileLockResult lock = FileLock::Acquire(path + ".lock", FileLock::Mode::Exclusive);
    if (!lock.lock) {
        return lock.error;
    }
    return ReplaceFileAtomically(path, content, 0600);
}

}  // namespace qvn::platform
