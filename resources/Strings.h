#pragma once
// The program's string table: texts that several windows share.

#include <string_view>

namespace qor::strings {

// The application name (string 57344); the main window's base title (102) and the prefix of
// old settings keys (57347) are the same text.
inline constexpr std::string_view kAppName = "OLK Remote File Manager";
inline constexpr std::string_view kMainTitle = kAppName;
inline constexpr std::string_view kOldKeyPrefix = kAppName;
// The About command (101).
inline constexpr std::string_view kAboutCommand = "&About OLK Remote File Manager...";
// The title of the folder chooser of the local folder (57345).
inline constexpr std::string_view kSelectSystemFolder = "Select System Folder";

}  // namespace qor::strings
