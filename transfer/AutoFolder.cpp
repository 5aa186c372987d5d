#include "transfer/AutoFolder.h"

#include "transfer/RemoteName.h"

#include <array>
#include <system_error>

namespace {

std::string UnrecognisedText(std::string_view name)
{
    return "Unable to recognise file name format for '" + std::string(name) + "'.";
}

int TwoDigitValue(std::string_view digits)
{
    return (digits[0] - '0') * 10 + (digits[1] - '0');
}

}  // namespace

bool IsAllDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool EnsureDirectory(const std::filesystem::path& path, std::string& error)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    std::filesystem::create_directory(path, ec);
    if (std::filesystem::is_directory(path, ec)) return true;
    error = "Unable to create directory '" + path.string() + "'.";
    return false;
}

bool BuildAutoFolder(std::string_view remoteName, bool bAutoCreateLocalFolder, std::filesystem::path& folder,
                     std::string& error)
{
    if (!bAutoCreateLocalFolder) return true;
    // Only a plain name may become folder names: its characters must not reach outside the root.
    if (!IsPlainFileName(remoteName)) {
        error = UnrecognisedText(remoteName);
        return false;
    }
    const std::size_t dot = remoteName.rfind('.');
    const std::string_view stem = (dot != std::string_view::npos && dot >= 1) ? remoteName.substr(0, dot) : remoteName;
    if (stem.size() != 8) {
        error = UnrecognisedText(remoteName);
        return false;
    }
    const std::string_view year = stem.substr(0, 1);
    const std::string_view month = stem.substr(1, 2);
    const std::string_view day = stem.substr(3, 2);
    const std::string_view line = stem.substr(5, 1);
    const std::string_view batch = stem.substr(6, 2);
    if (!IsAllDigits(year) || !IsAllDigits(month) || !IsAllDigits(day) || TwoDigitValue(month) < 1 ||
        TwoDigitValue(month) > 12 || TwoDigitValue(day) < 1 || TwoDigitValue(day) > 31) {
        error = UnrecognisedText(remoteName);
        return false;
    }
    const std::array<std::string, 5> names = {
        "Year 201" + std::string(year), "Month " + std::string(month), "Day " + std::string(day),
        "Line " + std::string(line),    "Batch " + std::string(batch),
    };
    std::filesystem::path path = folder;
    for (const std::string& name : names) {
        path /= name;
        if (!EnsureDirectory(path, error)) return false;
    }
    folder = path;
    return true;
}

AUTO_FOLDER_CAPTIONS GetAutoFolderCaptions(bool bAutoCreateLocalFolder)
{
    if (bAutoCreateLocalFolder)
        return {"Move Selected Remote Files to Auto Created Folder on Local Computer\n>>",
                "Copy Selected Remote Files to Auto Created Folder on Local Computer\n>>",
                "Select Root Folder on Local Computer :"};
    return {"Move Selected Remote Files to Selected Folder on Local Computer\n>>",
            "Copy Selected Remote Files to Selected Folder on Local Computer\n>>", "Select Folder on Local Computer :"};
}
