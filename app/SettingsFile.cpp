#include "app/SettingsFile.h"

#include "app/UserFolders.h"

std::filesystem::path SettingsFilePath(const char* xdgConfigHome, const char* home)
{
    return ConfigFolder(xdgConfigHome, home) / "QorFileManager" / "Software.ini";
}
