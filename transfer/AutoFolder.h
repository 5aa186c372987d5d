#pragma once
// Automatic folders from file names: a name stem of 8 characters, YMMDDLBB (last digit of a
// year 2010 to 2019, month, day, line, batch), picks the folder
// Year 201Y / Month MM / Day DD / Line L / Batch BB under the root folder.

#include <filesystem>
#include <string>
#include <string_view>

// True when every character is a decimal digit 0 to 9; an empty text counts as all digits.
bool IsAllDigits(std::string_view text);

// True when `path` is an existing directory or could be created (one level: its parent must
// exist). Otherwise false with "Unable to create directory '%s'." in `error`.
bool EnsureDirectory(const std::filesystem::path& path, std::string& error);

// With automatic folders off: true, `folder` unchanged. On: true with `folder` set to the
// automatic folder, which then exists; or false with the reason in `error` and `folder`
// unchanged. Folders made before a failure stay.
bool BuildAutoFolder(std::string_view remoteName, bool bAutoCreateLocalFolder, std::filesystem::path& folder,
                     std::string& error);

// The captions that follow the "Auto Create Folders On Local Computer" check box.
struct AUTO_FOLDER_CAPTIONS {
    std::string_view moveButton;   // 1026
    std::string_view copyButton;   // 1034
    std::string_view folderLabel;  // 1036, above the local folder box
};

AUTO_FOLDER_CAPTIONS GetAutoFolderCaptions(bool bAutoCreateLocalFolder);
