#pragma once
// Where the program's per-user files live on Linux, found without the toolkit so that the
// window and qorfm always agree: the configuration folder, the documents folder and, in it,
// the per-user folder that holds the panel list.

#include <filesystem>
#include <string_view>

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config. Either may be null.
std::filesystem::path ConfigFolder(const char* xdgConfigHome, const char* home);

// The XDG documents folder: XDG_DOCUMENTS_DIR of user-dirs.dirs in the configuration folder
// ("$HOME/..." or an absolute path), when that folder exists; else the home folder.
std::filesystem::path DocumentsFolder(const char* xdgConfigHome, const char* home);

// The per-user folder: the documents folder, the variant's company word, the application name.
std::filesystem::path SystemFolderPath(const std::filesystem::path& documents, std::string_view company);
