/*
 * Turns a remote file name into a local folder and makes that folder on disk, level by level.
 * BuildAutoFolder gets the path from AutoFolderOf and passes each level to EnsureDirectory, which
 * also words the error. The caption function follows the same flag but touches no folder.
 */
#include "transfer/AutoFolder.h"

#include "transfer/LocalTarget.h"

#include <system_error>

namespace {

std::string UnrecognisedText(std::string_view name)
{
    return "Unable to recognise file name format for '" + std::string(name) + "'.";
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
    // The disk is asked again instead of trusting create_directory, so a folder that another
    // process made in between counts as success.
    if (std::filesystem::is_directory(path, ec)) return true;
    error = "Unable to create directory '" + path.string() + "'.";
    return false;
}

bool BuildAutoFolder(std::string_view remoteName, bool bAutoCreateLocalFolder, std::filesystem::path& folder,
                     std::string& error)
{
    if (!bAutoCreateLocalFolder) return true;
    const std::optional<std::filesystem::path> automatic = AutoFolderOf(remoteName, folder);
    if (!automatic) {
        error = UnrecognisedText(remoteName);
        return false;
    }
    // Each level is made in turn, so that the first one that cannot be made is named.
    std::filesystem::path path = folder;
    // Only levels below the root are made. For root /data and result /data/A/B, the steps are
    // /data/A, then /data/A/B.
    for (const std::filesystem::path& level : automatic->lexically_relative(folder)) {
        path /= level;
        if (!EnsureDirectory(path, error)) return false;
    }
    // Assigned last, so a failure at any level leaves the caller's folder as it was.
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
