/*
 * Works out where a listed file goes under the root folder, without creating anything.
 * LocalTargetOf asks AutoFolderOf for a dated folder, falls back to the root when there is none,
 * and then adds the name and the optional extension. NameOfItsOwn is a separate step for a target
 * that is already claimed.
 */
#include "transfer/LocalTarget.h"

#include "transfer/AutoFolder.h"
#include "transfer/RemoteName.h"

#include <array>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Needs at least two characters, both digits; the caller checks for digits first.
int TwoDigitValue(std::string_view digits)
{
    return (digits[0] - '0') * 10 + (digits[1] - '0');
}

}  // namespace

std::optional<fs::path> AutoFolderOf(std::string_view remoteName, const fs::path& root)
{
    // Only a plain name may become folder names: its characters must not reach outside the root.
    if (!IsPlainFileName(remoteName)) return std::nullopt;
    // The last dot ends the stem, and a dot in first position doesn't count as the start of an
    // extension.
    const std::size_t dot = remoteName.rfind('.');
    const std::string_view stem = (dot != std::string_view::npos && dot >= 1) ? remoteName.substr(0, dot) : remoteName;
    if (stem.size() != 8) return std::nullopt;
    const std::string_view year = stem.substr(0, 1);
    const std::string_view month = stem.substr(1, 2);
    const std::string_view day = stem.substr(3, 2);
    const std::string_view line = stem.substr(5, 1);
    const std::string_view batch = stem.substr(6, 2);
    // The digit tests must stay ahead of TwoDigitValue, which relies on the || chain stopping at
    // the first failure. Line and batch are used as they stand.
    if (!IsAllDigits(year) || !IsAllDigits(month) || !IsAllDigits(day) || TwoDigitValue(month) < 1 ||
        TwoDigitValue(month) > 12 || TwoDigitValue(day) < 1 || TwoDigitValue(day) > 31)
        return std::nullopt;
    return root / ("Year 201" + std::string(year)) / ("Month " + std::string(month)) / ("Day " + std::string(day)) /
           ("Line " + std::string(line)) / ("Batch " + std::string(batch));
}

fs::path LocalTargetOf(const DIR_DATA& entry, const fs::path& root, bool bAutoFolders, bool bAutoAddCSVExt)
{
    fs::path folder = root;
    if (bAutoFolders)
        if (const std::optional<fs::path> automatic = AutoFolderOf(entry.m_strName, root)) folder = *automatic;
    fs::path target = folder / entry.m_strName;
    // += appends to the name without a separator and keeps the old extension: "A.LOG" becomes
    // "A.LOG.CSV".
    if (bAutoAddCSVExt && !entry.IsCsvFile()) target += ".CSV";
    return target;
}

fs::path NameOfItsOwn(const fs::path& target, const std::function<bool(const fs::path&)>& taken)
{
    const std::string stem = target.stem().string();
    const std::string extension = target.extension().string();
    for (int k = 2; k < 10000; ++k) {
        const fs::path candidate = target.parent_path() / (stem + " (" + std::to_string(k) + ")" + extension);
        std::error_code ec;
        // symlink_status doesn't follow links, so a link whose destination is gone still counts as
        // an existing name.
        if (!fs::exists(fs::symlink_status(candidate, ec)) && !taken(candidate)) return candidate;
    }
    return {};
}
