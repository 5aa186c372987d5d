#pragma once
// The settings file on Linux: where it lives, and which texts are sound settings files.

#include <filesystem>
#include <string_view>

// Under $XDG_CONFIG_HOME when it is an absolute path, else under $HOME/.config. Either may be
// null.
std::filesystem::path SettingsFilePath(const char* xdgConfigHome, const char* home);

// True when every line of the text is blank, a comment (";" or "#"), a group header
// "[A/B]" or an entry "name=value" as the settings file writes them, and no group header and
// no name within a group comes twice (letter case aside). Group and entry names are printable
// ASCII with "\" escapes; values are any bytes but NUL, with the escapes \n \r \t \\ \" and
// quotes around a value that starts with a blank or a quote. Line ends are LF, CR LF or CR.
// Anything else is damage, which the file reader would keep, repeat or stop on.
bool IsSoundSettingsText(std::string_view text);
