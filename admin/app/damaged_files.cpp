/*
 * Builds the message-list texts for a damaged file and keeps a copy of it beside the original.
 * ListOf joins at most ten items and marks any more with a trailing "...". DescribeDamage uses
 * ListOf to name the read error, the skipped line numbers and the unusable value names, joining
 * those parts with "; ". KeepDamagedFile then renames or copies the file and returns two texts:
 * what was wrong, then where the file went or why it could not be kept.
 */
#include "admin/app/damaged_files.h"

#include <filesystem>
#include <system_error>

namespace qvn::admin {
namespace {

// A file of garbage may have thousands of bad lines: the entry names a few.
constexpr size_t kListedItems = 10;

template <typename Item, typename Text>
std::string ListOf(const std::vector<Item>& items, Text text_of,
                   const std::string& separator = ", ") {
    std::string list;
    for (size_t index = 0; index < items.size() && index < kListedItems; ++index) {
        list += (index > 0 ? separator : "") + text_of(items[index]);
    }
    return items.size() > kListedItems ? list + separator + "..." : list;
}

std::string ErrorText(int error) {
    return std::system_category().message(error);
}

// Each of the three parts is present only when its kind of damage is, so the result names just
// what was found.
std::string DescribeDamage(const platform::IniDamage& damage) {
    std::vector<std::string> parts;
    if (damage.read_error != 0) {
        parts.push_back(
            FormatAdminText(AdminText::DamageUnreadable, {ErrorText(damage.read_error)}));
    }
    if (!damage.skipped_lines.empty()) {
        parts.push_back(FormatAdminText(
            AdminText::DamageSkippedLines,
            {ListOf(damage.skipped_lines, [](int line) { return std::to_string(line); })}));
    }
    if (!damage.unusable_values.empty()) {
        parts.push_back(FormatAdminText(
            AdminText::DamageUnusableValues,
            {ListOf(damage.unusable_values, [](const std::string& name) { return name; })}));
    }
    return ListOf(
        parts, [](const std::string& part) { return part; }, "; ");
}

}  // namespace

// The rename or copy error is not thrown: it is reported in the second text, and the first text is
// returned either way.
std::vector<std::string> KeepDamagedFile(const std::string& path, const platform::IniDamage& damage,
                                         AdminText what) {
    if (!damage.Any()) {
        return {};
    }
    const std::string kept = path + kDamagedFileSuffix;
    std::error_code error;
    if (damage.read_error != 0) {
        std::filesystem::rename(path, kept, error);
    } else {
        std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing,
                                   error);
    }
    std::string outcome;
    if (error) {
        outcome = FormatAdminText(AdminText::DamagedFileNotKept, {kept, error.message()});
    } else {
        outcome = FormatAdminText(
            damage.read_error != 0 ? AdminText::DamagedFileMoved : AdminText::DamagedFileCopied,
            {kept});
    }
    return {FormatAdminText(what, {path, DescribeDamage(damage)}), outcome};
}

}  // namespace qvn::admin
