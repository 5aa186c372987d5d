// View Selected File Data: the data viewer on the one selected file, read where it lies on the
// card over a channel of its own. Ctrl+O, or a file dropped on the window: the viewer on a
// data-log file of this computer.

#include "window/QorFileListDlg.h"

#include "app/AppShell.h"
#include "dialog/PromptService.h"
#include "link/CommInterface.h"
#include "resources/MainWindowTemplates.h"
#include "views/DataViewer.h"

using namespace qor::main_ids;

void CQorFileListDlg::OnViewSelectedFileData()
{
    if (!m_pConnectedPanel) return;
    qor::IPromptService& prompts = m_shell.Prompts();
    const int selected = View().GetSelectedCount(kFileList);
    if (selected >= 2) {
        prompts.ShowMessage("Select only one Remote File to view data.", qor::MessageIcon::Error);
        return;
    }
    const int entry = selected == 1 ? GetItemData(GetNextSelectedItem(-1)) : -1;
    if (entry < 0) {
        prompts.ShowMessage("Select Remote File to view data.", qor::MessageIcon::Error);
        return;
    }
    const DIR_DATA& e = m_entries[static_cast<std::size_t>(entry)];
    if (e.IsDirectory()) {
        prompts.ShowMessage("Select Remote File not Directory.", qor::MessageIcon::Error);
        return;
    }
    const std::string name = e.m_strName;
    const std::unique_ptr<CCommInterface> channel = MakeChannel(*m_pConnectedPanel);
    ViewDataLogFile(View(), *channel, name, prompts);
}

void CQorFileListDlg::OnOpenDataLog()
{
    qor::IPromptService& prompts = m_shell.Prompts();
    qor::FileChoice choice;
    choice.title = "Open Data Log";
    choice.folder = View().GetText(kLocalFolder);
    choice.filter = "Data logs (*.csv)|*.csv;*.CSV|All files|*";
    const std::optional<std::filesystem::path> chosen = prompts.ChooseFile(choice);
    if (chosen) ViewLocalDataLogFile(View(), *chosen, prompts);
}

void CQorFileListDlg::OnFilesDropped(std::span<const std::filesystem::path> files)
{
    qor::IPromptService& prompts = m_shell.Prompts();
    if (files.size() != 1) {
        prompts.ShowMessage("Drop one data-log file at a time to view its data.", qor::MessageIcon::Error);
        return;
    }
    ViewLocalDataLogFile(View(), files.front(), prompts);
}
