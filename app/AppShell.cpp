/*
 * Ties one run of the program to its stored state: StartUp derives the per-user folder, loads the
 * panel list from it and then reads the preferences, and ShutDown writes list and preferences
 * back. The settings keys and the folder are both built from the loader's company word, so each
 * product variant has its own. LoadSettings and SaveSettings take an optional record for the last
 * connected panel; a null record leaves the stored panel alone.
 */
#include "app/AppShell.h"

#include "app/ProgramLoader.h"
#include "app/SettingsStore.h"
#include "app/UserFolders.h"
#include "dialog/PromptService.h"
#include "resources/Strings.h"

#include <system_error>
#include <utility>

namespace {

constexpr std::string_view kPreferences = "User Preferences";
constexpr std::string_view kPanelDetails = "PanelDetails";
constexpr std::string_view kVersion = "Version";

std::string ByteName(int i)
{
    return "PanelIp Address BYTE " + std::to_string(i);
}

}  // namespace

CAppShell::CAppShell(const CProgramLoader& loader, ISettingsStore& store, qor::IPromptService& prompts,
                     std::filesystem::path documentsFolder)
    : m_loader(loader), m_store(store), m_prompts(prompts), m_documentsFolder(std::move(documentsFolder))
{
}

std::string CAppShell::GetBaseTitle() const
{
    return std::string(qor::strings::kMainTitle) + ' ' + m_loader.GetVersion();
}

std::string CAppShell::GetSettingsKey() const
{
    return std::string(m_loader.GetCompany()) + '\\' + std::string(qor::strings::kAppName);
}

std::string CAppShell::PreferencesKey() const
{
    return GetSettingsKey() + '\\' + std::string(kPreferences);
}

std::string CAppShell::PanelKey() const
{
    return GetSettingsKey() + '\\' + std::string(kPanelDetails);
}

std::filesystem::path CAppShell::CreateSystemFolder() const
{
    const std::filesystem::path folder = SystemFolderPath(m_documentsFolder, m_loader.GetCompany());
    // The error_code overloads keep file system errors from throwing. The is_directory test
    // afterwards decides alone whether to report, so it also catches a plain file that already has
    // the folder's name.
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        m_prompts.ShowMessage("Unable to create folder\n" + folder.string(), qor::MessageIcon::Error);
    return folder;
}

std::filesystem::path CAppShell::GetPanelListPath() const
{
    return CNameIpRecInfo::GetFilePath(CreateSystemFolder());
}

void CAppShell::StartUp()
{
    // Set before LoadSettings, which keeps this value when the store has no PathToSystemFolder.
    PathToSystemFolder = CreateSystemFolder().string();
    m_panelList.Load(GetPanelListPath(), m_prompts);
    LoadSettings(nullptr);
}

void CAppShell::ShutDown()
{
    // The list must be written before RemoveAll, or an empty list would replace the saved one.
    SavePanelList();
    m_panelList.RemoveAll();
    SaveSettings(nullptr);
}

bool CAppShell::SavePanelList()
{
    return m_panelList.Save(GetPanelListPath(), m_prompts);
}

void CAppShell::LoadSettings(CNameIpRec* record)
{
    const std::string prefs = PreferencesKey();
    // A value missing from the store leaves the member as it was, here and for the two flags
    // below.
    PathToSystemFolder = m_store.ReadString(prefs, "PathToSystemFolder").value_or(PathToSystemFolder);
    AutoCreateLocalFolder = m_store.ReadInt(prefs, "AutoCreateLocalFolder").value_or(AutoCreateLocalFolder) != 0;
    AutoAddCSVExt = m_store.ReadInt(prefs, "AutoAddCSVExt").value_or(AutoAddCSVExt) != 0;
    if (record == nullptr) return;

    const std::string panel = PanelKey();
    // A missing byte counts as 0 and a stored number keeps only its low eight bits: 300 becomes
    // 44, -1 becomes 255.
    for (int i = 0; i < 4; ++i)
        record->m_ipAddress[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(m_store.ReadInt(panel, ByteName(i)).value_or(0)));
    // An all-zero address means that no panel is stored. The record then has its address zeroed
    // but keeps the name and port it came with.
    if (record->m_ipAddress == std::array<std::uint8_t, 4>{}) return;
    record->m_strName = m_store.ReadString(panel, "PanelName").value_or("");
    record->m_nPort = m_store.ReadInt(panel, "PortNumber").value_or(CNameIpRec::kDefaultPort);
    if (!m_panelList.Contains(*record)) m_panelList.Add(*record);
}

void CAppShell::SaveSettings(const CNameIpRec* record)
{
    const std::string prefs = PreferencesKey();
    m_store.WriteString(prefs, "PathToSystemFolder", PathToSystemFolder);
    m_store.WriteInt(prefs, "AutoCreateLocalFolder", AutoCreateLocalFolder ? 1 : 0);
    m_store.WriteInt(prefs, "AutoAddCSVExt", AutoAddCSVExt ? 1 : 0);
    if (record != nullptr) {
        const std::string panel = PanelKey();
        m_store.WriteString(panel, "PanelName", record->m_strName);
        for (int i = 0; i < 4; ++i) m_store.WriteInt(panel, ByteName(i), record->m_ipAddress[static_cast<std::size_t>(i)]);
        m_store.WriteInt(panel, "PortNumber", record->m_nPort);
    }
    // This test must come before the version is written below. A missing or empty version triggers
    // the removal of old keys; the text written next is not empty, so later saves skip the
    // removal.
    if (m_store.ReadString(GetSettingsKey(), kVersion).value_or("").empty())
        DeleteKeysWithPrefix(m_store, "", qor::strings::kOldKeyPrefix);
    m_store.WriteString(GetSettingsKey(), kVersion, std::string(" ") + m_loader.GetVersion());
    m_store.Flush();
}

void DeleteKeysWithPrefix(ISettingsStore& store, std::string_view parentKey, std::string_view prefix)
{
    const std::optional<std::vector<std::string>> names = store.SubKeys(parentKey);
    if (!names) return;
    std::vector<std::string> doomed;
    // The comparison respects letter case, and an empty prefix would match every subkey.
    for (const std::string& name : *names)
        if (name.starts_with(prefix)) doomed.push_back(name);
    // With an empty parent the name stands alone, since joining would put a stray "\" in front of
    // it.
    for (const std::string& name : doomed)
        store.DeleteKey(parentKey.empty() ? name : std::string(parentKey) + '\\' + name);
}
