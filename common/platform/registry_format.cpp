/*
 * Reads and writes the REGEDIT4 text form of one hive. Parsing first joins wrapped hex lines into
 * logical lines. Section lines of this hive's root then select or add a key, value lines set
 * values on it, and unreadable lines are recorded as damaged, with their number and a cleaned
 * name. Serializing writes the header, then each key's section line and its values in stored
 * order, using the same four escapes and hex forms the parser accepts. Keys and values are found
 * by linear, ASCII-case-insensitive search, so a repeated name overwrites the earlier value in
 * place.
 */
#include "common/platform/registry_format.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace qvn::platform {
namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHexDigits = "0123456789abcdef";

// Inside quotes, these octets are written as a backslash and a letter.
struct Escape {
    char letter;
    char octet;
};
// Only these four octets are escaped; any other octet, tabs and control characters included,
// stands raw between the quotes.
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'r', '\r'}, {'n', '\n'}};

// Null for any letter not in the table, which makes the whole quoted text unreadable.
const Escape* EscapeOfLetter(char letter) {
    for (const Escape& escape : kEscapes) {
        if (escape.letter == letter) {
            return &escape;
        }
    }
    return nullptr;
}

const Escape* EscapeOfOctet(char octet) {
    for (const Escape& escape : kEscapes) {
        if (escape.octet == octet) {
            return &escape;
        }
    }
    return nullptr;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Spaces and tabs are trimmed at both ends, a carriage return only at the end, which drops the CR
// of CRLF files.
std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Gives 0 to 15, or -1 for a non-digit; the case is folded first, so "A" and "a" both give 10.
int HexDigitValue(char c) {
    c = LowerAscii(c);
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// 1 to 8 hexadecimal digits, nothing else.
std::optional<uint32_t> ParseHexNumber(std::string_view text) {
    // At most eight digits, so the number fits 32 bits without overflow; "1ff" gives 511.
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    uint32_t number = 0;
    for (char c : text) {
        int digit = HexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        number = number << 4 | static_cast<uint32_t>(digit);
    }
    return number;
}

// Comma-separated pairs; "" is an empty value.
std::optional<OctetString> ParseHexOctets(std::string_view text) {
    // Each pair must be exactly two digits: "de, ad" gives 0xde 0xad, "de,,ad" fails, and a single
    // trailing comma is accepted.
    OctetString octets;
    text = TrimSpaces(text);
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view pair = TrimSpaces(text.substr(0, comma));
        if (pair.size() != 2 || HexDigitValue(pair[0]) < 0 || HexDigitValue(pair[1]) < 0) {
            return std::nullopt;
        }
        octets.push_back(static_cast<char>(HexDigitValue(pair[0]) << 4 | HexDigitValue(pair[1])));
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return octets;
}

// Reads a quoted text at the start of `text` (which begins with '"'),
// undoing the four escapes; advances `text` past the closing quote.
std::optional<std::string> ParseQuoted(std::string_view& text) {
    std::string result;
    // Starts at 1 to skip the opening quote; reaching the end without a closing quote, or with a
    // backslash as the last octet, fails.
    for (std::size_t at = 1; at < text.size(); ++at) {
        char c = text[at];
        if (c == '"') {
            // Moving `text` past the closing quote lets callers check what follows it.
            text.remove_prefix(at + 1);
            return result;
        }
        if (c != '\\') {
            result.push_back(c);
            continue;
        }
        if (++at == text.size()) {
            return std::nullopt;
        }
        const Escape* escape = EscapeOfLetter(text[at]);
        if (escape == nullptr) {
            return std::nullopt;
        }
        result.push_back(escape->octet);
    }
    return std::nullopt;
}

std::optional<RegistryValue> ParseData(std::string_view data) {
    // Quoted data is a REG_SZ; anything other than spaces after the closing quote makes the line
    // unreadable.
    if (!data.empty() && data.front() == '"') {
        std::optional<std::string> text = ParseQuoted(data);
        if (!text || !TrimSpaces(data).empty()) {
            return std::nullopt;
        }
        return RegistryValue{REG_SZ, std::move(*text)};
    }
    if (StartsWithIgnoringCase(data, "dword:")) {
        // "dword:" takes one to eight hex digits, e.g. "dword:0000001f" gives 31.
        std::optional<uint32_t> number = ParseHexNumber(TrimSpaces(data.substr(6)));
        return number ? std::optional(RegistryValue::Dword(*number)) : std::nullopt;
    }
    uint32_t type = REG_BINARY;
    // "hex(N):" keeps N as the type code, e.g. "hex(2):41,00" gives type 2 with two octets; a
    // plain "hex:" is REG_BINARY.
    if (StartsWithIgnoringCase(data, "hex(")) {
        // The first "):" ends the type number; "hex():" fails because the number needs at least
        // one digit.
        std::size_t close = data.find("):");
        std::optional<uint32_t> number = close == std::string_view::npos
                                             ? std::nullopt
                                             : ParseHexNumber(data.substr(4, close - 4));
        if (!number) {
            return std::nullopt;
        }
        type = *number;
        data.remove_prefix(close + 2);
    } else if (StartsWithIgnoringCase(data, "hex:")) {
        data.remove_prefix(4);
    } else {
        return std::nullopt;
    }
    std::optional<OctetString> octets = ParseHexOctets(data);
    if (!octets) {
        return std::nullopt;
    }
    return RegistryValue{type, std::move(*octets)};
}

// A value line: "name"=data or @=data.
bool ParseValueLine(std::string_view line, HiveValue& parsed) {
    std::string name;
    // "@" names the default value, which is stored with an empty name.
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else {
        std::optional<std::string> quoted = ParseQuoted(line);
        if (!quoted) {
            return false;
        }
        name = std::move(*quoted);
    }
    line = TrimSpaces(line);
    if (line.empty() || line.front() != '=') {
        return false;
    }
    std::optional<RegistryValue> value = ParseData(TrimSpaces(line.substr(1)));
    if (!value) {
        return false;
    }
    parsed = HiveValue{std::move(name), std::move(*value)};
    return true;
}

// A section line "[ROOT\path]" of this hive's root; false for any other.
bool ParseSectionLine(std::string_view line, std::string_view root_name, std::string& path) {
    // The root must match ignoring case and be followed by nothing or a backslash, so
    // "[HKEY_CURRENT_USERX]" is not a section of that root.
    if (line.size() < 2 || line.back() != ']') {
        return false;
    }
    std::string_view inside = line.substr(1, line.size() - 2);
    if (!StartsWithIgnoringCase(inside, root_name)) {
        return false;
    }
    inside.remove_prefix(root_name.size());
    if (!inside.empty() && inside.front() != '\\') {
        return false;
    }
    // A bare "[ROOT]" gives the empty path, the hive's root key.
    return NormalizeKeyPath(inside, path);
}

struct LogicalLine {
    std::string text;
    std::size_t number;  // of its first line in the file, from 1
};

// A well-formed section line "[ROOT\path]" whose root is not `root_name`.
bool SectionOfAnotherRoot(std::string_view line, std::string_view root_name) {
    // True for a bracketed line that does not continue this root with a backslash, e.g.
    // "[HKEY_LOCAL_MACHINE\x]" in the current-user hive; ParseHive skips such sections without
    // counting them as damage.
    if (line.size() < 2 || line.back() != ']') {
        return false;
    }
    const std::string_view inside = line.substr(1, line.size() - 2);
    return !StartsWithIgnoringCase(inside, root_name) ||
           (inside.size() > root_name.size() && inside[root_name.size()] != '\\');
}

// Splits the text into lines; a line ending in a backslash (a long hex value
// wrapped by an editor) continues on the next one.
std::vector<LogicalLine> LogicalLines(std::string_view text) {
    std::vector<LogicalLine> lines;
    bool continues = false;
    // Numbers count lines of the file, so a joined line keeps the number of its first part.
    for (std::size_t number = 1; !text.empty(); ++number) {
        std::size_t end = text.find('\n');
        std::string_view line = TrimSpaces(text.substr(0, end));
        // The last line needs no line feed after it.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (continues) {
            lines.back().text.append(line);
        } else {
            lines.push_back({std::string(line), number});
        }
        const std::string& whole = lines.back().text;
        // Only a line containing "=hex" and not starting with '[' continues, so a quoted text or
        // section ending in a backslash stays whole; the backslash is dropped before the next part
        // is appended.
        continues = !whole.empty() && whole.back() == '\\' && whole.front() != '[' &&
                    whole.find("=hex") != std::string::npos;
        if (continues) {
            lines.back().text.pop_back();
        }
    }
    return lines;
}

// What a damaged line may show of itself in a log: the text before "=".
std::string DamagedLineName(std::string_view line) {
    constexpr std::size_t kLongestName = 64;
    // Without "=", find gives npos and the min caps the name at 64 octets; a line such as
    // "Port"=dword:zz shows "Port" with its quotes.
    std::string name(line.substr(0, std::min(line.find('='), kLongestName)));
    for (char& c : name) {
        // Control octets become "?" so a logged name cannot break the log's lines.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return name;
}

// The inverse of ParseQuoted: only the four escapable octets get a backslash.
void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        if (const Escape* escape = EscapeOfOctet(c)) {
            out.push_back('\\');
            out.push_back(escape->letter);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

void AppendHex(std::string& out, std::string_view octets) {
    for (std::size_t at = 0; at < octets.size(); ++at) {
        if (at != 0) {
            out.push_back(',');
        }
        auto octet = static_cast<unsigned char>(octets[at]);
        // Lowercase two-digit pairs joined by commas, e.g. octets 0x0a 0xff give "0a,ff".
        out.push_back(kHexDigits[octet >> 4]);
        out.push_back(kHexDigits[octet & 15]);
    }
}

// Prepends digits from the lowest up and pads with zeros to `digits`: 31 with 8 gives "0000001f",
// 7 with 1 gives "7".
void AppendHexNumber(std::string& out, uint32_t number, int digits) {
    std::string text;
    do {
        text.insert(text.begin(), kHexDigits[number & 15]);
        number >>= 4;
    } while (number != 0 || static_cast<int>(text.size()) < digits);
    out.append(text);
}

void AppendData(std::string& out, const RegistryValue& value) {
    // A REG_DWORD of exactly four octets is written as "dword:"; one of another size falls through
    // to the "hex(4):" form, which ParseData reads back unchanged.
    if (value.type == REG_SZ) {
        AppendQuoted(out, value.octets);
    } else if (std::optional<uint32_t> number = value.AsDword()) {
        out.append("dword:");
        AppendHexNumber(out, *number, 8);
    } else if (value.type == REG_BINARY) {
        out.append("hex:");
        AppendHex(out, value.octets);
    } else {
        out.append("hex(");
        AppendHexNumber(out, value.type, 1);
        out.append("):");
        AppendHex(out, value.octets);
    }
}

}  // namespace

bool NormalizeKeyPath(std::string_view path, std::string& normalized) {
    // Leading and trailing backslashes are stripped, so "\A\B\" becomes "A\B".
    while (!path.empty() && path.front() == '\\') {
        path.remove_prefix(1);
    }
    while (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
    }
    // An empty component cannot be named, and a line break would split the
    // section line.
    if (path.find("\\\\") != std::string_view::npos ||
        path.find_first_of("\r\n") != std::string_view::npos) {
        return false;
    }
    normalized.assign(path);
    return true;
}

const HiveValue* HiveKey::FindValue(std::string_view name) const {
    for (const HiveValue& value : values) {
        if (EqualsIgnoringCase(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

// A match keeps its stored spelling and only its value changes; a new name is appended, so values
// keep the order in which they were first added.
void HiveKey::SetValue(std::string_view name, const RegistryValue& value) {
    for (HiveValue& existing : values) {
        if (EqualsIgnoringCase(existing.name, name)) {
            existing.value = value;
            return;
        }
    }
    values.push_back(HiveValue{std::string(name), value});
}

const HiveKey* HiveDocument::FindKey(std::string_view path) const {
    for (const HiveKey& key : keys) {
        if (EqualsIgnoringCase(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

// The returned reference points into `keys`, so a later add may move it; ParseHive takes a new
// pointer after each call.
HiveKey& HiveDocument::FindOrAddKey(std::string_view path) {
    for (HiveKey& key : keys) {
        if (EqualsIgnoringCase(key.path, path)) {
            return key;
        }
    }
    keys.push_back(HiveKey{std::string(path), {}});
    return keys.back();
}

// True for the root, for a stored key and for any path that leads to one by whole components: with
// "A\B" stored, "a" and "A\b" exist but "A\Bc" does not.
bool HiveDocument::KeyExists(std::string_view path) const {
    if (path.empty()) {
        return true;
    }
    for (const HiveKey& key : keys) {
        std::string_view candidate = key.path;
        if (EqualsIgnoringCase(candidate.substr(0, path.size()), path) &&
            (candidate.size() == path.size() || candidate[path.size()] == '\\')) {
            return true;
        }
    }
    return false;
}

HiveDocument ParseHive(std::string_view text, std::string_view root_name) {
    HiveDocument hive;
    // The key of the last readable section of this root; null before the first section and after a
    // section of another root or an unreadable one.
    HiveKey* current = nullptr;
    // Below a section line that cannot be read, every line is damaged: it may
    // have been meant for any key.
    bool in_damaged_section = false;
    const auto damaged = [&](const LogicalLine& line) {
        hive.damaged_lines.push_back(
            {line.number, current != nullptr ? current->path : "", DamagedLineName(line.text)});
    };
    for (const LogicalLine& line : LogicalLines(text)) {
        const std::string& content = line.text;
        // Blank lines, ';' comments and an exact "REGEDIT4" header are skipped wherever they
        // stand.
        if (content.empty() || content.front() == ';' || content == kHeader) {
            continue;
        }
        std::string path;
        if (content.front() == '[') {
            // A repeated section selects the key it already added, so its values merge into that
            // key.
            current =
                ParseSectionLine(content, root_name, path) ? &hive.FindOrAddKey(path) : nullptr;
            // A whole section line of another root is a key of another hive.
            in_damaged_section = current == nullptr && !SectionOfAnotherRoot(content, root_name);
            if (in_damaged_section) {
                damaged(line);
            }
            continue;
        }
        // Lines before the first section or under another root's section are ignored without being
        // counted as damage.
        if (current == nullptr && !in_damaged_section) {
            continue;
        }
        HiveValue value;
        // Under an unreadable section current is null, so every line there is recorded as damaged
        // with an empty key path.
        if (current != nullptr && (content.front() == '"' || content.front() == '@') &&
            ParseValueLine(content, value)) {
            current->SetValue(value.name, value.value);
        } else {
            damaged(line);
        }
    }
    return hive;
}

std::string SerializeHive(const HiveDocument& hive, std::string_view root_name) {
    // Header and a blank line, then each key's section and values followed by a blank line; an
    // empty document still gets the header.
    std::string out(kHeader);
    out.append("\n\n");
    for (const HiveKey& key : hive.keys) {
        out.push_back('[');
        out.append(root_name);
        // The root key has an empty path and is written as "[ROOT]", which ParseSectionLine reads
        // back as the empty path.
        if (!key.path.empty()) {
            out.push_back('\\');
            out.append(key.path);
        }
        out.append("]\n");
        for (const HiveValue& value : key.values) {
            // An empty name is written as "@", so it parses back to the default value.
            if (value.name.empty()) {
                out.push_back('@');
            } else {
                AppendQuoted(out, value.name);
            }
            out.push_back('=');
            AppendData(out, value.value);
            out.push_back('\n');
        }
        out.push_back('\n');
    }
    return out;
}

}  // namespace qvn::platform
