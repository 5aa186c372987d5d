#pragma once
// Where the settings file lives on Linux: under $XDG_CONFIG_HOME when it is an absolute path,
// else under $HOME/.config. Either may be null.

#include <filesystem>

std::filesystem::path SettingsFilePath(const char* xdgConfigHome, const char* home);
