#include "app/SettingsFile.h"

#include "app/UserFolders.h"

#include <optional>
#include <set>
#include <string>

std::filesystem::path SettingsFilePath(const char* xdgConfigHome, const char* home)
{
    return ConfigFolder(xdgConfigHome, home) / "QorFileManager" / "Software.ini";
}

namespace {

// Blanks within a line, as the file reader skips them.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

// A group or entry name without its "\" escapes, folded to lower case as names compare;
// empty when an escape has no character to escape or a character is not printable ASCII.
std::optional<std::string> FoldedName(std::string_view raw)
{
    std::string name;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && ++i == raw.size()) return std::nullopt;
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c < 0x20 || c > 0x7E) return std::nullopt;
        name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return name;
}

// "[A/B]": a path of one or more parts, none empty, "." or "..", then at most blanks and a
// comment.
std::optional<std::string> GroupHeader(std::string_view line)
{
    std::size_t end = 1;
    while (end < line.size() && line[end] != ']') end += line[end] == '\\' ? 2u : 1u;
    if (end >= line.size()) return std::nullopt;
    const std::optional<std::string> path = FoldedName(line.substr(1, end - 1));
    if (!path) return std::nullopt;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path->find('/', start);
        const std::string_view part = std::string_view(*path).substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    for (std::size_t i = end + 1; i < line.size(); ++i) {
        if (line[i] == ';' || line[i] == '#') break;
        if (line[i] != ' ' && line[i] != '\t') return std::nullopt;
    }
    return path;
}

// A value as written: escapes of a known kind, and when it starts with a quote, a closing
// quote at its end and no other bare quote.
bool IsSoundValue(std::string_view value)
{
    const bool quoted = !value.empty() && value.front() == '"';
    for (std::size_t i = quoted ? 1 : 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            if (++i == value.size()) return false;
            if (std::string_view("nrt\\\"").find(value[i]) == std::string_view::npos) return false;
        } else if (value[i] == '"' && quoted) {
            return i + 1 == value.size();
        }
    }
    return !quoted;
}

// "name=value", with the name's trailing blanks cut before its escapes are read; a name that
// starts with "!" or holds "/" means something else to the reader.
std::optional<std::string> EntryName(std::string_view line)
{
    std::size_t end = 0;
    while (end < line.size() && line[end] != '=') end += line[end] == '\\' ? 2u : 1u;
    if (end >= line.size()) return std::nullopt;
    std::string_view raw = line.substr(0, end);
    while (!raw.empty() && (IsBlank(raw.back()))) raw.remove_suffix(1);
    const std::optional<std::string> name = FoldedName(raw);
    if (!name || name->empty() || name->front() == '!' || name->find('/') != std::string::npos) return std::nullopt;
    if (!IsSoundValue(TrimLeft(line.substr(end + 1)))) return std::nullopt;
    return name;
}

}  // namespace

bool IsSoundSettingsText(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos) return false;
    std::set<std::string> groups;
    std::set<std::string> entries;  // of the current group
    while (!text.empty()) {
        const std::size_t eol = text.find_first_of("\r\n");
        const std::string_view line = TrimLeft(text.substr(0, eol));
        if (eol == std::string_view::npos)
            text = {};
        else
            text.remove_prefix(eol + (text.compare(eol, 2, "\r\n") == 0 ? 2 : 1));

        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::optional<std::string> group = GroupHeader(line);
            if (!group || !groups.insert(*group).second) return false;
            entries.clear();
            continue;
        }
        const std::optional<std::string> name = EntryName(line);
        if (!name || !entries.insert(*name).second) return false;
    }
    return true;
}
