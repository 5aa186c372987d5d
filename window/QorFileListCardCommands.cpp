// Delete, Rename and Backup on the connected panel's card: each over a channel of its own, the
// list read again afterwards.

#include "window/QorFileListDlg.h"

#include "app/AppShell.h"
#include "card/CardFileAccess.h"
#include "dialog/PromptService.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "resources/MainWindowTemplates.h"
#include "window/RenameFileDlg.h"

#include <algorithm>

using namespace qor::main_ids;

// Runs one operation over a channel made for it, then reads the list again over the same channel,
// whether the operation worked or not, so that the window shows what the panel now holds. The
// controls stay disabled from before the operation until the list is read. Callers check
// m_pConnectedPanel first, since it is dereferenced here.
void CQorFileListDlg::RunCardCommand(const std::function<bool(CCardFileAccess&)>& operation)
{
    const std::unique_ptr<CCommInterface> channel = MakeChannel(*m_pConnectedPanel);
    EnableControls(false);
    CCardFileAccess card(channel.get());
    // Shown before the list is read over the same channel, so that the message tells of the
    // operation and not of the reading.
    if (!operation(card)) ShowError(card.GetErrorText(), channel.get());
    ListRemoteFiles(channel.get());
    EnableControls(true);
}

void CQorFileListDlg::OnDeleteFiles()
{
    if (!m_pConnectedPanel) return;
    qor::IPromptService& prompts = m_shell.Prompts();
    if (View().GetSelectedCount(kFileList) == 0) {
        prompts.ShowMessage("Select remote panel file(s) to delete.", qor::MessageIcon::None);
        View().SetFocus(kFileList);
        return;
    }
    if (prompts.ShowMessage("Delete selected remote panel file(s)?", qor::MessageIcon::Question,
                            qor::MessageButtons::YesNo) == qor::MessageResult::Yes)
        DeleteSelectedFiles();
}

// Directories in the selection are left out without a message. The names are copied out of
// m_entries before the command runs, and the lambda may hold them by reference because
// RunCardCommand calls it before it returns.
void CQorFileListDlg::DeleteSelectedFiles()
{
    if (!m_pConnectedPanel) return;
    std::vector<std::string> names;
    for (int entry : SelectedEntries()) {
        const DIR_DATA& e = m_entries[static_cast<std::size_t>(entry)];
        if (!e.IsDirectory()) names.push_back(e.m_strName);
    }
    RunCardCommand([&names](CCardFileAccess& card) {
        return UsesFileCommands() ? card.DeleteFiles(names) : card.DeleteFilesByPacket(names);
    });
}

void CQorFileListDlg::OnRenameFile()
{
    if (!m_pConnectedPanel) return;
    qor::IPromptService& prompts = m_shell.Prompts();
    const int selected = View().GetSelectedCount(kFileList);
    if (selected >= 2) {
        prompts.ShowMessage("Select only one Remote File to be renamed.", qor::MessageIcon::Error);
        return;
    }
    // The item data of a row is its index in m_entries. With no row selected, -1 leads to the
    // message below.
    const int entry = selected == 1 ? GetItemData(GetNextSelectedItem(-1)) : -1;
    if (entry < 0) {
        prompts.ShowMessage("Select Remote File to be renamed.", qor::MessageIcon::Error);
        return;
    }
    const DIR_DATA& e = m_entries[static_cast<std::size_t>(entry)];
    if (e.IsDirectory()) {
        prompts.ShowMessage("Select Remote File not Directory.", qor::MessageIcon::Error);
        return;
    }
    // A copy, so that the name does not depend on the entry staying in m_entries while the dialog
    // is open and the command runs.
    const std::string oldName = e.m_strName;
    CRenameFileDlg rename(prompts, oldName, &m_dirData);
    if (View().RunModal(qor::RenameFileTemplate(), rename) != qor::kIdOk) return;
    const std::string newName = rename.m_strFileName;
    RunCardCommand([&oldName, &newName](CCardFileAccess& card) {
        return UsesFileCommands() ? card.RenameFile(oldName, newName) : card.RenameFileByPacket(oldName, newName);
    });
}

// Backs up the CSV files of the selection by name, or hands over to OnBackupAll when the selection
// holds every CSV file listed and there is more than one. With five listed, selecting all five
// sends the single command for all, and selecting four sends four names; a lone CSV file goes by
// name.
void CQorFileListDlg::OnBackupSelected()
{
    if (!m_pConnectedPanel) return;
    std::vector<std::string> names;
    for (int entry : SelectedEntries())
        if (const DIR_DATA& e = m_entries[static_cast<std::size_t>(entry)]; e.IsCsvFile()) names.push_back(e.m_strName);
    // Counted over the whole list, not the selection, to tell whether any CSV file was left out.
    const auto csvFiles = static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const DIR_DATA& e) { return e.IsCsvFile(); }));
    if (csvFiles == names.size() && csvFiles > 1) {
        OnBackupAll();
        return;
    }
    RunCardCommand([&names](CCardFileAccess& card) { return card.BackupFiles(names); });
}

void CQorFileListDlg::OnBackupAll()
{
    if (!m_pConnectedPanel) return;
    RunCardCommand([](CCardFileAccess& card) { return card.SendFileCommand(CCardFileAccess::kFileBackupAllCsv); });
}
