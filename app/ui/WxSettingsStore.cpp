/*
 * Loads a settings file into an in-memory wxFileConfig once, then serves reads, writes and
 * deletions from that object until Flush saves it. Keys and names pass through GroupPath or
 * EntryPath, which make absolute paths, so lookups don't depend on the config's current group.
 * SubKeys alone moves that group, under a PathGuard. Destroying the store does not call Flush, so
 * changes made since the last one are dropped.
 */
#include "app/ui/WxSettingsStore.h"

#include "app/SettingsFile.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <fstream>
#include <iterator>

#include <limits>
#include <system_error>

namespace {

// Text is stored byte for byte: each byte is one character of the file, read and written as
// Latin-1, so that a name in any 8-bit encoding comes back as it went in.
wxString ToWx(std::string_view bytes)
{
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

std::string FromWx(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
    return std::string(bytes.data(), bytes.length());
}

// "A\B" below Software becomes the group "/A/B".
wxString GroupPath(std::string_view key)
{
    wxString path = "/" + ToWx(key);
    path.Replace("\\", "/");
    return path;
}

wxString EntryPath(std::string_view key, std::string_view name)
{
    // An empty key gives "/", which already ends in a slash, so "Name" becomes "/Name" and not
    // "//Name".
    wxString group = GroupPath(key);
    if (!group.EndsWith("/")) group += "/";
    return group + ToWx(name);
}

// Restores the config's current group when it goes out of scope.
class PathGuard {
public:
    explicit PathGuard(wxFileConfig& config) : m_config(config), m_saved(config.GetPath()) {}
    ~PathGuard() { m_config.SetPath(m_saved); }
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;

private:
    wxFileConfig& m_config;
    wxString m_saved;
};

// Settings files are small; anything larger is not one of ours.
constexpr std::uintmax_t kMaxFileSize = 1024 * 1024;

// The file's text when it is a sound settings file of a plausible size; empty otherwise.
std::string SoundText(const std::filesystem::path& file)
{
    std::error_code ec;
    // A missing file sets ec instead of throwing, and so counts as empty text.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileSize) return {};
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!IsSoundSettingsText(bytes)) return {};
    return bytes;
}

}  // namespace

CWxSettingsStore::CWxSettingsStore(std::filesystem::path file) : m_file(std::move(file))
{
    const std::string text = SoundText(m_file);
    // The stream reads straight from text's buffer, so text has to outlive the parsing two lines
    // below.
    wxMemoryInputStream stream(text.data(), text.size());
    wxLogNull quiet;
    m_config = std::make_unique<wxFileConfig>(stream, wxConvISO8859_1);
    // Otherwise a stored "$HOME" would come back from Read as the variable's value.
    m_config->SetExpandEnvVars(false);
}

CWxSettingsStore::~CWxSettingsStore() = default;

std::optional<std::string> CWxSettingsStore::ReadString(std::string_view key, std::string_view name) const
{
    wxString value;
    if (!m_config->Read(EntryPath(key, name), &value)) return std::nullopt;
    return FromWx(value);
}

std::optional<std::int32_t> CWxSettingsStore::ReadInt(std::string_view key, std::string_view name) const
{
    wxString text;
    // Read as text so that a malformed number counts as absent: " 42 " gives 42, but "12x" and
    // 2147483648 both give nullopt.
    if (!m_config->Read(EntryPath(key, name), &text)) return std::nullopt;
    long long value = 0;
    if (!text.Trim().Trim(false).ToLongLong(&value)) return std::nullopt;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void CWxSettingsStore::WriteString(std::string_view key, std::string_view name, std::string_view value)
{
    // Without a NUL, find returns npos and substr keeps the whole value; "ab\0cd" is stored as
    // "ab".
    m_config->Write(EntryPath(key, name), ToWx(value.substr(0, value.find('\0'))));
}

void CWxSettingsStore::WriteInt(std::string_view key, std::string_view name, std::int32_t value)
{
    m_config->Write(EntryPath(key, name), static_cast<long>(value));
}

std::optional<std::vector<std::string>> CWxSettingsStore::SubKeys(std::string_view key) const
{
    const wxString group = GroupPath(key);
    // This check must come before SetPath, which creates a missing group. A key that exists
    // without subkeys gives an empty vector, not nullopt.
    if (group != "/" && !m_config->HasGroup(group)) return std::nullopt;
    PathGuard guard(*m_config);
    m_config->SetPath(group);
    std::vector<std::string> names;
    wxString name;
    long cookie = 0;
    for (bool more = m_config->GetFirstGroup(name, cookie); more; more = m_config->GetNextGroup(name, cookie))
        names.push_back(FromWx(name));
    return names;
}

bool CWxSettingsStore::DeleteKey(std::string_view key)
{
    const wxString group = GroupPath(key);
    // A key that is already absent counts as deleted.
    if (!m_config->HasGroup(group)) return true;
    return m_config->DeleteGroup(group);
}

void CWxSettingsStore::Flush()
{
    std::error_code ec;
    // A failure here is not reported; opening the stream then fails and nothing is saved.
    std::filesystem::create_directories(m_file.parent_path(), ec);
    wxLogNull quiet;
    // Output goes to a temporary file that replaces the old one only at Commit, so a failed Save
    // leaves the previous settings in place.
    wxTempFileOutputStream out(ToWx(m_file.string()));
    if (out.IsOk() && m_config->Save(out, wxConvISO8859_1)) out.Commit();
}
