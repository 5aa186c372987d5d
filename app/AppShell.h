#pragma once
// What the application object owns and does for the whole run, without the toolkit: the
// panel list, the preferences and their settings key, the per-user folder, and the steps of
// start-up and shut-down around the main window.

#include "panels/NameIpRecInfo.h"

#include <filesystem>
#include <string>
#include <string_view>

class CProgramLoader;
class ISettingsStore;

namespace qor {
class IPromptService;
}

class CAppShell {
public:
    CAppShell(const CProgramLoader& loader, ISettingsStore& store, qor::IPromptService& prompts,
              std::filesystem::path documentsFolder);

    const CProgramLoader& Loader() const { return m_loader; }
    qor::IPromptService& Prompts() const { return m_prompts; }
    // "OLK Remote File Manager" and the version text: the main window's title when idle.
    std::string GetBaseTitle() const;
    // The settings key below "Software": the company word and the application name.
    std::string GetSettingsKey() const;

    // The per-user folder (documents, company word, application name), created when missing;
    // a folder that cannot be made is reported and its path returned all the same.
    std::filesystem::path CreateSystemFolder() const;
    // The panel list file, in the per-user folder derived afresh.
    std::filesystem::path GetPanelListPath() const;

    // Before the main window: the per-user folder, the panel list, the preferences.
    void StartUp();
    // After it: saves and empties the panel list, saves the preferences.
    void ShutDown();
    // Writes the panel list to its file through a temporary file, so a failed save keeps the
    // old list; a failure is reported.
    bool SavePanelList();

    // Reads the preferences; with a record, also the last connected panel into it, which is
    // added to the panel list when it has an address and is not listed yet.
    void LoadSettings(CNameIpRec* record);
    // Writes the preferences; with a record, it becomes the last connected panel.
    void SaveSettings(const CNameIpRec* record);

    CNameIpRecInfo m_panelList;
    std::string PathToSystemFolder;
    bool AutoCreateLocalFolder = false;
    bool AutoAddCSVExt = false;

private:
    std::string PreferencesKey() const;
    std::string PanelKey() const;

    const CProgramLoader& m_loader;
    ISettingsStore& m_store;
    qor::IPromptService& m_prompts;
    std::filesystem::path m_documentsFolder;
};

// Deletes every direct subkey of parentKey whose name begins with prefix, with everything
// below it. Nothing happens when parentKey cannot be opened.
void DeleteKeysWithPrefix(ISettingsStore& store, std::string_view parentKey, std::string_view prefix);
