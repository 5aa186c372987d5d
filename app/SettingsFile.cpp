#include "app/SettingsFile.h"

std::filesystem::path SettingsFilePath(const char* xdgConfigHome, const char* home)
{
    std::filesystem::path base;
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        base = xdgConfigHome;
    else if (home != nullptr && home[0] != '\0')
        base = std::filesystem::path(home) / ".config";
    return base / "QorFileManager" / "Software.ini";
}
