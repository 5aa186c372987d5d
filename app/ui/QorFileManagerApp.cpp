// The application object: makes the services, runs the start-up steps, the main window as a
// modal dialog, and the shut-down steps.

#include "app/AppShell.h"
#include "app/HelpTopics.h"
#include "app/ProgramLoader.h"
#include "app/SettingsFile.h"
#include "app/UserFolders.h"
#include "app/ui/HelpBook.h"
#include "app/ui/WxSettingsStore.h"
#include "resources/MainWindowTemplates.h"
#include "resources/Strings.h"
#include "dialog/ui/ToolkitSettings.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxPromptService.h"
#include "dialog/ui/WxText.h"
#include "window/QorFileListDlg.h"

#include <wx/app.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// Made before anything else: the variant decides the settings key and the per-user folder.
const CProgramLoader g_programLoader(kDefaultProductVariant);

class CQorFileManagerApp final : public wxApp {
public:
    bool OnInit() override
    {
        SetAppName("QorFileManager");
        SetAppDisplayName(qor::ui::ToWx(qor::strings::kAppName));
        qor::ui::SetUpToolkit();
        const std::filesystem::path executable = qor::ui::FromWx(wxStandardPaths::Get().GetExecutablePath());

        m_store = std::make_unique<CWxSettingsStore>(SettingsFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
        m_prompts = std::make_unique<qor::ui::CWxPromptService>(std::string(qor::strings::kAppName),
                                                                [this](int topicId) { m_help->ShowHelpTopic(topicId); });
        m_help = std::make_unique<CHelpBook>(qor::ui::ToWx(FindHelpBook(executable).string()), *m_prompts);
        m_shell = std::make_unique<CAppShell>(g_programLoader, *m_store, *m_prompts,
                                              DocumentsFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
        m_shell->StartUp();
        // QorFileManager PATH: the viewer on a data-log file of this computer. The name's bytes
        // come back as they were given, in whatever encoding.
        if (argc > 1) m_startFile = std::string(argv[1].fn_str());
        return true;
    }

    int OnRun() override
    {
        CQorFileListDlg mainWindow(*m_shell);
        if (!m_startFile.empty()) mainWindow.ViewFileAtStart(m_startFile);
        qor::ui::RunModalDialog(nullptr, qor::MainWindowTemplate(), mainWindow);
        m_shell->ShutDown();
        return 0;
    }

    int OnExit() override
    {
        m_shell.reset();
        m_help.reset();
        m_prompts.reset();
        m_store.reset();
        return wxApp::OnExit();
    }

private:
    std::unique_ptr<CWxSettingsStore> m_store;
    std::unique_ptr<qor::ui::CWxPromptService> m_prompts;
    std::unique_ptr<CHelpBook> m_help;
    std::unique_ptr<CAppShell> m_shell;
    std::filesystem::path m_startFile;
};

}  // namespace

wxIMPLEMENT_APP(CQorFileManagerApp);
