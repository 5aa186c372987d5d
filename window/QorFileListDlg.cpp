// The main window's frame: start-up, the dispatch of commands and notifications to the files
// that handle them, the enable rules of the command buttons and the error display.

#include "window/QorFileListDlg.h"

#include "app/AboutDlg.h"
#include "app/AppShell.h"
#include "app/HelpTopics.h"
#include "app/ProgramLoader.h"
#include "dialog/PromptService.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "resources/AppTemplates.h"
#include "resources/MainWindowTemplates.h"
#include "resources/Strings.h"
#include "views/DataViewer.h"

#include <utility>

using namespace qor::main_ids;

// Each channel is made through m_makeChannel, set here to open a CCommInterface on the panel's own
// address and port. The sources of drives and of the time are passed in by the caller and moved
// into the members that use them.
CQorFileListDlg::CQorFileListDlg(CAppShell& shell, CDirTreeCtrl::DriveSource drives, LocalClock clock)
    : m_shell(shell),
      m_makeChannel([](const CNameIpRec& panel) {
          return std::make_unique<CCommInterface>(panel.GetIpText(), panel.m_nPort);
      }),
      m_localFolder(shell.Prompts(), shell.PathToSystemFolder, std::move(drives)),
      m_statusText(std::move(clock))
{
}

CQorFileListDlg::~CQorFileListDlg() = default;

// Sets up the controls and leaves the window unconnected. Filling the local folder tree, opening a
// start file and asking for panels wait for OnDeferredLoad.
void CQorFileListDlg::OnInitDialog()
{
    qor::IDialogView& view = View();
    view.AddSystemMenuItem(kAboutCommand, qor::strings::kAboutCommand);
    view.AddCtrlShortcut('O', kOpenDataLog);
    view.AcceptDroppedFiles();
    view.SetAppIcon();

    SetUpFileList();

    view.SetText(kFilter, "*.*");
    m_localFolder.Attach(view);
    m_localFolder.SetFileViewer(
        [this](const std::filesystem::path& file) { ViewLocalDataLogFile(View(), file, m_shell.Prompts()); });

    // Receives the panel kept in the settings, which FillPanelCombo then selects if it is still in
    // the list.
    CNameIpRec last;
    m_shell.LoadSettings(&last);
    FillPanelCombo(&last);

    view.SetProgressShowText(kOverallBar, true);
    view.SetProgressRange(kFileBar, 0, 100);
    view.SetProgressShowText(kFileBar, true);

    view.SetCheck(kAutoCreateFolders, m_shell.AutoCreateLocalFolder);
    view.SetCheck(kAutoAddCsvExt, m_shell.AutoAddCSVExt);
    view.Show(kAutoCreateFolders, true);
    OnAutoCreateFolders();

    view.SetText(kTransferBytes, "");
    view.SetText(kTransferName, "");
    view.SetText(kTransferFiles, "");

    // Nothing is connected yet; the call gives the title, the file list and the command buttons
    // their unconnected state.
    Disconnect();
    // Comes back through OnDeferred, so the rest of the start-up runs after this method has
    // returned.
    view.PostDeferred(WM_DEFERRED_LOAD);
}

void CQorFileListDlg::OnDeferred(int code)
{
    if (code == WM_DEFERRED_LOAD) OnDeferredLoad();
}

// Finishes the start-up. The window is disabled while the local folder is set up, and is enabled
// again before the viewer or the Panel List Manager can open on it.
void CQorFileListDlg::OnDeferredLoad()
{
    qor::IDialogView& view = View();
    view.SetWaitCursor(true);
    view.EnableWindow(false);
    // Kept so that the title can be put back exactly once the loading note is no longer needed.
    const std::string title = view.GetTitle();
    view.SetTitle(title + " :  Loading ...");
    m_localFolder.Setup();
    view.SetTitle(title);
    view.EnableWindow(true);
    // The wait cursor ends before the Panel List Manager, which would show it too.
    view.SetWaitCursor(false);
    // The exchange empties m_startFile before the viewer opens, so the file is shown once only.
    if (!m_startFile.empty()) ViewLocalDataLogFile(view, std::exchange(m_startFile, {}), m_shell.Prompts());
    // Without panels there is nothing to connect to, so the user is taken straight to the manager,
    // which may connect to a chosen panel before it returns.
    if (m_shell.m_panelList.IsEmpty()) OnPanelListManager();
}

// Sends each command to its handler. An id not listed here is offered to the local folder first
// and goes to the base class only if the folder does not take it.
void CQorFileListDlg::OnCommand(int id)
{
    switch (id) {
    case kConnect:
        OnConnect();
        break;
    case kRefresh:
        OnRefreshList();
        break;
    case kPanelListManager:
        OnPanelListManager();
        break;
    case kDelete:
        OnDeleteFiles();
        break;
    case kRename:
        OnRenameFile();
        break;
    case kViewData:
        OnViewSelectedFileData();
        break;
    case kOpenDataLog:
        OnOpenDataLog();
        break;
    case kBackupSelected:
        OnBackupSelected();
        break;
    case kBackupAll:
        OnBackupAll();
        break;
    case kCopy:
        OnCopyFiles();
        break;
    case kMove:
        OnMoveFiles();
        break;
    case kCancelTransfer:
        OnCancelTransfer();
        break;
    case kAutoCreateFolders:
        OnAutoCreateFolders();
        break;
    case kAutoAddCsvExt:
        OnAutoAddCsvExt();
        break;
    case qor::kIdHelp:
        OnHelp();
        break;
    case qor::kIdOk:
    case qor::kIdCancel:
        // The close box, Enter and Escape reach the window during a run too (the folder box
        // keeps the focus): the run works on the window, which must stay until it ends.
        if (m_pTransfer != nullptr) break;
        // The local folder is told of the closing before the base class acts on the id.
        m_localFolder.OnWindowClose();
        CDialogBehaviour::OnCommand(id);
        break;
    default:
        if (!m_localFolder.OnCommand(id)) CDialogBehaviour::OnCommand(id);
        break;
    }
}

void CQorFileListDlg::OnTreeNotify(int id, const qor::TreeNotify& notify)
{
    m_localFolder.OnTreeNotify(id, notify);
}

void CQorFileListDlg::OnHelp()
{
    m_shell.Prompts().ShowHelpTopic(help_topic::kMainWindow);
}

void CQorFileListDlg::OnSysCommand(int command)
{
    if (command != kAboutCommand) return;
    CAboutDlg about(m_shell.Loader().GetVersion());
    View().RunModal(qor::AboutTemplate(), about);
}

void CQorFileListDlg::OnSelectionChanged(int id)
{
    if (id == kPanelCombo) UpdateConnectButton();
}

void CQorFileListDlg::OnListNotify(int id, const qor::ListNotify& notify)
{
    if (id != kFileList) return;
    switch (notify.event) {
    case qor::ListEvent::ItemChanged:
        // The enable rules depend on the selection, so they are worked out again on each change of
        // an item.
        UpdateCommandButtons(true);
        break;
    case qor::ListEvent::ColumnClick:
        OnColumnClick(notify.column);
        break;
    case qor::ListEvent::DoubleClick:
        // A double click stands for the Copy button and obeys its enabled state, so it does
        // nothing while the controls are disabled or no file is selected.
        if (View().IsEnabled(kCopy)) OnCopyFiles();
        break;
    case qor::ListEvent::Click:
    case qor::ListEvent::RightClick:
    case qor::ListEvent::KeyDown:
        break;
    }
}

// Brackets work over a channel: callers pass false before it and true after it, on failure too, or
// the window would stay disabled under a wait cursor. Passing true does not enable every command
// button, as UpdateCommandButtons still applies its own rules.
void CQorFileListDlg::EnableControls(bool enable)
{
    qor::IDialogView& view = View();
    UpdateCommandButtons(enable);
    for (int id : {kFilter, kRefresh, kConnect, kPanelListManager, kPanelCombo, kFileList, kLocalTree, kBrowse,
                   kAutoCreateFolders, kAutoAddCsvExt})
        view.Enable(id, enable);
    view.SetWaitCursor(!enable);
    view.Repaint();
}

// Works out the command buttons from the listing, the selection and what the device supports. With
// one CSV file and one other file selected, Delete, Copy and Move are enabled, but Backup Selected
// is not, as not all are CSV files, nor are Rename and View, which need exactly one file.
void CQorFileListDlg::UpdateCommandButtons(bool enable)
{
    qor::IDialogView& view = View();
    // When the controls are disabled or the list is empty, the selection is not even read, and
    // each button below comes out disabled.
    const bool listed = enable && m_dirData.GetCount() > 0;
    const int selected = listed ? view.GetSelectedCount(kFileList) : 0;
    const bool any = selected > 0;

    // Starts true and stays so when nothing is selected, which is why Backup Selected also tests
    // any.
    bool allCsv = true;
    bool anyDirectory = false;
    for (int entry : any ? SelectedEntries() : std::vector<int>{}) {
        const DIR_DATA& e = m_entries[static_cast<std::size_t>(entry)];
        allCsv = allCsv && e.IsCsvFile();
        anyDirectory = anyDirectory || e.IsDirectory();
    }
    const bool rename = any && selected == 1 && !anyDirectory;

    // Needs no selection, only a filled list and a device with the file access commands.
    view.Enable(kBackupAll, listed && HasFileAccessCommands());
    view.Enable(kDelete, any);
    view.Enable(kCopy, any);
    view.Enable(kMove, any);
    view.Enable(kBackupSelected, any && HasFileAccessCommands() && allCsv);
    view.Enable(kRename, rename);
    view.Enable(kViewData, rename && SupportsDataLogView());
}

// Joins the channel's reason and the card's, in that order, with a line break only when both have
// text. A null channel counts as having no text, and when neither has any, no message appears.
void CQorFileListDlg::ShowError(std::string_view cardText, const CCommInterface* pComm)
{
    const std::string channelText = pComm != nullptr ? pComm->GetErrorText() : std::string();
    std::string message = channelText;
    if (!message.empty() && !cardText.empty()) message += '\n';
    message += cardText;
    if (!message.empty()) m_shell.Prompts().ShowMessage(message, qor::MessageIcon::Error);
}
