/*
 * Works out the user's folders from environment values that the caller passes in. ConfigFolder
 * locates user-dirs.dirs, FolderOfValue interprets an assignment found there, and DocumentsFolder
 * falls back to the home folder when no existing folder results. SystemFolderPath only joins names
 * and creates nothing.
 */
#include "app/UserFolders.h"

#include "resources/Strings.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace {

constexpr std::string_view kDocumentsKey = "XDG_DOCUMENTS_DIR=";

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The folder a value of user-dirs.dirs names: "$HOME/..." or an absolute path, quoted or not.
std::optional<std::filesystem::path> FolderOfValue(std::string_view value, const std::filesystem::path& home)
{
    value = Trim(value);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    while (value.size() > 1 && value.back() == '/') value.remove_suffix(1);
    constexpr std::string_view kHome = "$HOME";
    if (value.starts_with(kHome)) {
        // With home "/home/u", "$HOME/Documents/" gives "/home/u/Documents", while "$HOMEX/a" is
        // refused. The leading slashes must go because joining an absolute path to home would
        // discard home.
        std::string_view rest = value.substr(kHome.size());
        if (!rest.empty() && rest.front() != '/') return std::nullopt;
        while (rest.starts_with('/')) rest.remove_prefix(1);
        return rest.empty() ? home : home / rest;
    }
    if (value.starts_with('/')) return std::filesystem::path(value);
    return std::nullopt;
}

}  // namespace

std::filesystem::path ConfigFolder(const char* xdgConfigHome, const char* home)
{
    // A relative or empty value is ignored and home is used instead.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') return xdgConfigHome;
    if (home != nullptr && home[0] != '\0') return std::filesystem::path(home) / ".config";
    return {};
}

std::filesystem::path DocumentsFolder(const char* xdgConfigHome, const char* home)
{
    const std::filesystem::path homeFolder = home != nullptr ? home : "";
    std::optional<std::filesystem::path> documents;
    std::ifstream file(ConfigFolder(xdgConfigHome, home) / "user-dirs.dirs");
    std::string line;
    // The file is read by shells: the last assignment counts.
    while (std::getline(file, line)) {
        const std::string_view text = Trim(line);
        // A later assignment with an unusable value also clears an earlier good one. Commented
        // lines do not match, as their "#" comes before the key.
        if (text.starts_with(kDocumentsKey)) documents = FolderOfValue(text.substr(kDocumentsKey.size()), homeFolder);
    }
    std::error_code ec;
    // With the error_code a folder that cannot be examined counts as missing instead of throwing.
    if (documents && std::filesystem::is_directory(*documents, ec)) return *documents;
    return homeFolder;
}

std::filesystem::path SystemFolderPath(const std::filesystem::path& documents, std::string_view company)
{
    return documents / company / qor::strings::kAppName;
}
