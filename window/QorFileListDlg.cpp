#include "window/QorFileListDlg.h"

#include "app/AboutDlg.h"
#include "app/AppShell.h"
#include "app/HelpTopics.h"
#include "app/ProgramLoader.h"
#include "card/CardFileAccess.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "panels/IPAddressSelectionDlg.h"
#include "resources/AppTemplates.h"
#include "resources/MainWindowTemplates.h"
#include "resources/PanelListTemplates.h"
#include "dialog/PromptService.h"
#include "dialog/RowOrder.h"
#include "resources/Strings.h"
#include "transfer/AutoFolder.h"
#include "transfer/DuplicateFileDlg.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferTexts.h"
#include "views/DataViewer.h"
#include "window/RemoteText.h"
#include "window/RenameFileDlg.h"

#include <algorithm>

using namespace qor::main_ids;

bool CQorFileListDlg::s_bSortAscending = true;

namespace {

constexpr int kColNumber = 0;
constexpr int kColName = 1;
constexpr int kColSize = 2;
constexpr int kColDateTime = 3;
constexpr int kColumnCount = 4;

constexpr const char* kFilterEmpty = "Filter empty! Hence reading all files in the Remote SD Card.";

int Sign(std::int64_t value)
{
    return (value > 0) - (value < 0);
}

}  // namespace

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

// ---- the window ---------------------------------------------------------------------------

void CQorFileListDlg::OnInitDialog()
{
    qor::IDialogView& view = View();
    view.AddSystemMenuItem(kAboutCommand, qor::strings::kAboutCommand);
    view.SetAppIcon();

    view.InsertColumn(kFileList, kColNumber, {"#", 25});
    view.InsertColumn(kFileList, kColName, {"Name", 100});
    view.InsertColumn(kFileList, kColSize, {"Size", 100});
    view.InsertColumn(kFileList, kColDateTime, {"Date & Time", 70});
    for (int c = 0; c < kColumnCount; ++c) view.SetColumnWidth(kFileList, c, qor::kColumnAutoSizeUseHeader);
    view.SetFindColumn(kFileList, kColName);

    view.SetText(kFilter, "*.*");
    m_localFolder.Attach(view);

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

    Disconnect();
    view.PostDeferred(WM_DEFERRED_LOAD);
}

void CQorFileListDlg::OnDeferred(int code)
{
    if (code == WM_DEFERRED_LOAD) OnDeferredLoad();
}

void CQorFileListDlg::OnDeferredLoad()
{
    qor::IDialogView& view = View();
    view.SetWaitCursor(true);
    view.EnableWindow(false);
    const std::string title = view.GetTitle();
    view.SetTitle(title + " :  Loading ...");
    m_localFolder.Setup();
    view.SetTitle(title);
    view.EnableWindow(true);
    // The wait cursor ends before the Panel List Manager, which would show it too.
    view.SetWaitCursor(false);
    if (m_shell.m_panelList.IsEmpty()) OnPanelListManager();
}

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
        UpdateCommandButtons(true);
        break;
    case qor::ListEvent::ColumnClick:
        OnColumnClick(notify.column);
        break;
    case qor::ListEvent::DoubleClick:
        if (View().IsEnabled(kCopy)) OnCopyFiles();
        break;
    case qor::ListEvent::Click:
    case qor::ListEvent::RightClick:
    case qor::ListEvent::KeyDown:
        break;
    }
}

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

void CQorFileListDlg::UpdateCommandButtons(bool enable)
{
    qor::IDialogView& view = View();
    const bool listed = enable && m_dirData.GetCount() > 0;
    const int selected = listed ? view.GetSelectedCount(kFileList) : 0;
    const bool any = selected > 0;

    bool allCsv = true;
    bool anyDirectory = false;
    for (int entry : any ? SelectedEntries() : std::vector<int>{}) {
        const DIR_DATA& e = m_entries[static_cast<std::size_t>(entry)];
        allCsv = allCsv && e.IsCsvFile();
        anyDirectory = anyDirectory || e.IsDirectory();
    }
    const bool rename = any && selected == 1 && !anyDirectory;

    view.Enable(kBackupAll, listed && HasFileAccessCommands());
    view.Enable(kDelete, any);
    view.Enable(kCopy, any);
    view.Enable(kMove, any);
    view.Enable(kBackupSelected, any && HasFileAccessCommands() && allCsv);
    view.Enable(kRename, rename);
    view.Enable(kViewData, rename && SupportsDataLogView());
}

void CQorFileListDlg::ShowError(std::string_view cardText, const CCommInterface* pComm)
{
    const std::string channelText = pComm != nullptr ? pComm->GetErrorText() : std::string();
    std::string message = channelText;
    if (!message.empty() && !cardText.empty()) message += '\n';
    message += cardText;
    if (!message.empty()) m_shell.Prompts().ShowMessage(message, qor::MessageIcon::Error);
}

// ---- panel and connection -----------------------------------------------------------------

const CNameIpRec* CQorFileListDlg::PanelOfItem(int item) const
{
    if (item < 0 || item >= static_cast<int>(m_comboPanels.size())) return nullptr;
    return m_shell.m_panelList.GetAt(m_comboPanels[static_cast<std::size_t>(item)]);
}

void CQorFileListDlg::FillPanelCombo(const CNameIpRec* pPreferred)
{
    qor::IDialogView& view = View();
    int selection = view.GetSelection(kPanelCombo);
    view.ClearItems(kPanelCombo);
    m_comboPanels.clear();
    const CNameIpRec* wanted = m_pConnectedPanel ? m_pConnectedPanel.get() : pPreferred;
    int found = -1;
    for (int i = 0; i < m_shell.m_panelList.GetCount(); ++i) {
        const CNameIpRec& panel = *m_shell.m_panelList.GetAt(i);
        const std::string ip = panel.GetIpText();
        const std::string text = panel.m_strName.empty() ? ip : ip + " -  " + panel.m_strName;
        const int item = view.AddItem(kPanelCombo, text);
        m_comboPanels.push_back(i);
        view.SetItemBold(kPanelCombo, item, false);
        if (found < 0 && wanted != nullptr && panel.IsSame(*wanted)) found = item;
    }
    if (found >= 0) {
        selection = found;
        if (m_pConnectedPanel) view.SetItemBold(kPanelCombo, found, true);
    }
    if (selection < 0) selection = 0;
    // An index past the end selects nothing, as a list that shrank leaves it.
    if (selection >= view.GetItemCount(kPanelCombo)) selection = -1;
    view.SetSelection(kPanelCombo, selection);
    UpdateConnectButton();
}

void CQorFileListDlg::UpdateConnectButton()
{
    qor::IDialogView& view = View();
    const int selection = view.GetSelection(kPanelCombo);
    const CNameIpRec* panel = PanelOfItem(selection);
    if (panel == nullptr) {
        view.SetText(kConnect, "Get Files List");
        view.Enable(kConnect, false);
        return;
    }
    const char* verb = view.IsItemBold(kPanelCombo, selection) ? "Refresh" : "Get";
    view.SetText(kConnect, std::string(verb) + "\nFiles List From\n" + panel->GetIpText());
    view.Enable(kConnect, true);
}

std::unique_ptr<CCommInterface> CQorFileListDlg::MakeChannel(const CNameIpRec& panel) const
{
    return m_makeChannel(panel);
}

void CQorFileListDlg::OnConnect()
{
    const int selection = View().GetSelection(kPanelCombo);
    const CNameIpRec* listed = PanelOfItem(selection);
    if (listed == nullptr) return;
    const CNameIpRec panel = *listed;
    Disconnect();

    const std::unique_ptr<CCommInterface> channel = MakeChannel(panel);
    EnableControls(false);
    if (channel->CheckDeviceType()) {
        View().SetItemBold(kPanelCombo, selection, true);
        m_pConnectedPanel = std::make_unique<CNameIpRec>(panel);
        m_shell.SaveSettings(m_pConnectedPanel.get());
        UpdateTitle();
        ListRemoteFiles(channel.get());
    } else {
        ShowError("", channel.get());
    }
    UpdateConnectButton();
    EnableControls(true);
}

void CQorFileListDlg::Disconnect()
{
    qor::IDialogView& view = View();
    m_pConnectedPanel.reset();
    UpdateTitle();
    for (int item = 0; item < view.GetItemCount(kPanelCombo); ++item) view.SetItemBold(kPanelCombo, item, false);
    m_dirData.RemoveAll();
    RefillFileList();
    UpdateCommandButtons(true);
}

void CQorFileListDlg::UpdateTitle()
{
    qor::IDialogView& view = View();
    const std::string base = m_shell.GetBaseTitle();
    if (m_pConnectedPanel) {
        const std::string ip = m_pConnectedPanel->GetIpText();
        view.SetTitle(base + " : " + m_pConnectedPanel->m_strName + " [ IP - " + ip + " ]");
        view.SetText(kRemoteGroup, "Remote Panel Files:  [ IP - " + ip + " ]");
    } else {
        view.SetTitle(base);
        view.SetText(kRemoteGroup, "Remote Panel Files");
    }
}

void CQorFileListDlg::OnRefreshList()
{
    if (!m_pConnectedPanel) return;
    const std::unique_ptr<CCommInterface> channel = MakeChannel(*m_pConnectedPanel);
    EnableControls(false);
    ListRemoteFiles(channel.get());
    EnableControls(true);
}

void CQorFileListDlg::OnPanelListManager()
{
    CIPAddressSelectionDlg manager(m_shell.Prompts());
    manager.PanelList().CopyFrom(m_shell.m_panelList);
    const int result = View().RunModal(qor::PanelListManagerTemplate(), manager);
    m_shell.m_panelList.CopyFrom(manager.PanelList());
    // Kept at once, so that the edits outlast a program that is killed.
    m_shell.SavePanelList();
    FillPanelCombo(nullptr);
    const int chosen = manager.GetSelectedIndex();
    if (result != qor::kIdOk || chosen < 0 || chosen >= View().GetItemCount(kPanelCombo)) return;
    View().SetSelection(kPanelCombo, chosen);
    OnConnect();
}

// ---- the remote list ----------------------------------------------------------------------

bool CQorFileListDlg::ListRemoteFiles(CCommInterface* pComm)
{
    if (pComm == nullptr) return false;
    qor::IDialogView& view = View();
    const std::string pattern = UpperAscii(view.GetText(kFilter));
    if (pattern.empty()) {
        m_shell.Prompts().ShowMessage(kFilterEmpty, qor::MessageIcon::None);
        view.SetText(kFilter, "*.*");
    }
    m_dirData.RemoveAll();
    CCardFileAccess card(pComm);
    const bool listed =
        UsesFileCommands() ? card.ListFiles(m_dirData, pattern) : card.ListFilesByPacket(m_dirData, pattern);
    const std::string error = listed ? std::string() : card.GetErrorText();
    if (!error.empty()) {
        ShowError(error, pComm);
        m_dirData.RemoveAll();
    }
    RefillFileList();
    return error.empty();
}

void CQorFileListDlg::RefillFileList()
{
    const int count = m_dirData.GetCount();
    m_entries.clear();
    m_rowTexts.clear();
    m_rowEntries.clear();
    m_entries.reserve(static_cast<std::size_t>(count));
    m_rowTexts.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        DIR_DATA entry = m_dirData.GetAt(r);
        m_rowTexts.push_back({ReadableName(entry.m_strName), entry.m_strSize, FormatCardDateTime(entry.m_dateTime)});
        m_entries.push_back(std::move(entry));
        m_rowEntries.push_back(r);
    }
    qor::IDialogView& view = View();
    view.SetRowSource(kFileList, count, [this](int row, int column) { return CellText(row, column); });
    // The rows come in the listing's order again.
    view.ShowSortIndicator(kFileList, -1, true);
    for (int c = 0; c < kColumnCount; ++c) view.SetColumnWidth(kFileList, c, qor::kColumnAutoSizeUseHeader);
}

std::string CQorFileListDlg::CellText(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(m_rowEntries.size())) return {};
    const RowText& text = m_rowTexts[static_cast<std::size_t>(m_rowEntries[static_cast<std::size_t>(row)])];
    switch (column) {
    case kColNumber:
        return std::to_string(row + 1);
    case kColName:
        return text.name;
    case kColSize:
        return text.size;
    case kColDateTime:
        return text.dateTime;
    default:
        return {};
    }
}

int CQorFileListDlg::GetItemData(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rowEntries.size())) return -1;
    return m_rowEntries[static_cast<std::size_t>(row)];
}

int CQorFileListDlg::GetNextSelectedItem(int row) const
{
    if (View().GetSelectedCount(kFileList) == 0) return -1;
    return View().GetNextSelectedRow(kFileList, row);
}

std::vector<int> CQorFileListDlg::SelectedEntries() const
{
    std::vector<int> entries;
    for (int row = GetNextSelectedItem(-1); row >= 0; row = GetNextSelectedItem(row))
        if (const int entry = GetItemData(row); entry >= 0) entries.push_back(entry);
    return entries;
}

int CQorFileListDlg::CompareEntries(const DIR_DATA& a, const DIR_DATA& b, int column)
{
    const DIR_DATA& x = s_bSortAscending ? a : b;
    const DIR_DATA& y = s_bSortAscending ? b : a;
    switch (column) {
    case kColName:
        return Sign(x.m_strName.compare(y.m_strName));
    case kColSize:
        return Sign(LeadingNumber(x.m_strSize) - LeadingNumber(y.m_strSize));
    case kColDateTime:
        if (x.m_dateTime.IsValid() && y.m_dateTime.IsValid()) {
            if (x.m_dateTime == y.m_dateTime) return 0;
            if (x.m_dateTime > y.m_dateTime) return 1;
        }
        return -1;
    default:
        return 0;
    }
}

void CQorFileListDlg::OnColumnClick(int column)
{
    qor::IDialogView& view = View();
    const int rows = static_cast<int>(m_rowEntries.size());
    if (column <= kColNumber || rows < 2) return;
    s_bSortAscending = !s_bSortAscending;

    // The selection and the focus stay with their entries, wherever these move.
    std::vector<bool> wasSelected(static_cast<std::size_t>(rows), false);
    std::vector<bool> entrySelected(m_entries.size(), false);
    for (int row = GetNextSelectedItem(-1); row >= 0 && row < rows; row = GetNextSelectedItem(row)) {
        wasSelected[static_cast<std::size_t>(row)] = true;
        entrySelected[static_cast<std::size_t>(m_rowEntries[static_cast<std::size_t>(row)])] = true;
    }
    const int focusedEntry = GetItemData(view.GetFocusedRow(kFileList));

    SortRowOrder(m_rowEntries, [this, column](int a, int b) {
        return CompareEntries(m_entries[static_cast<std::size_t>(a)], m_entries[static_cast<std::size_t>(b)], column);
    });

    for (int row = 0; row < rows; ++row) {
        const int entry = m_rowEntries[static_cast<std::size_t>(row)];
        const bool selected = entrySelected[static_cast<std::size_t>(entry)];
        if (selected != wasSelected[static_cast<std::size_t>(row)]) view.SelectRow(kFileList, row, selected);
        if (entry == focusedEntry) view.SetFocusedRow(kFileList, row);
    }
    view.ShowSortIndicator(kFileList, column, s_bSortAscending);
    view.RefreshRows(kFileList);
}

// ---- remote file commands -----------------------------------------------------------------

void CQorFileListDlg::RunCardCommand(const std::function<bool(CCardFileAccess&)>& operation)
{
    const std::unique_ptr<CCommInterface> channel = MakeChannel(*m_pConnectedPanel);
    EnableControls(false);
    CCardFileAccess card(channel.get());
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
    const std::string oldName = e.m_strName;
    CRenameFileDlg rename(prompts, oldName, &m_dirData);
    if (View().RunModal(qor::RenameFileTemplate(), rename) != qor::kIdOk) return;
    const std::string newName = rename.m_strFileName;
    RunCardCommand([&oldName, &newName](CCardFileAccess& card) {
        return UsesFileCommands() ? card.RenameFile(oldName, newName) : card.RenameFileByPacket(oldName, newName);
    });
}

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

void CQorFileListDlg::OnBackupSelected()
{
    if (!m_pConnectedPanel) return;
    std::vector<std::string> names;
    for (int entry : SelectedEntries())
        if (const DIR_DATA& e = m_entries[static_cast<std::size_t>(entry)]; e.IsCsvFile()) names.push_back(e.m_strName);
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

// ---- copy and move to this computer -------------------------------------------------------

void CQorFileListDlg::OnCopyFiles()
{
    if (!m_pConnectedPanel) return;
    qor::IPromptService& prompts = m_shell.Prompts();
    if (View().GetSelectedCount(kFileList) == 0) {
        prompts.ShowMessage(transfer_text::kSelectToCopy, qor::MessageIcon::None);
        View().SetFocus(kFileList);
        return;
    }
    if (prompts.ShowMessage(transfer_text::kCopyQuestion, qor::MessageIcon::Question, qor::MessageButtons::YesNo) ==
        qor::MessageResult::Yes)
        RunTransfer(false);
}

void CQorFileListDlg::OnMoveFiles()
{
    if (!m_pConnectedPanel) return;
    qor::IPromptService& prompts = m_shell.Prompts();
    if (View().GetSelectedCount(kFileList) == 0) {
        prompts.ShowMessage(transfer_text::kSelectToMove, qor::MessageIcon::None);
        return;
    }
    if (prompts.ShowMessage(transfer_text::kMoveQuestion, qor::MessageIcon::Question, qor::MessageButtons::YesNo) ==
        qor::MessageResult::Yes)
        RunTransfer(true);
}

bool CQorFileListDlg::RunTransfer(bool bMove)
{
    if (!m_pConnectedPanel || m_pTransfer != nullptr) return false;
    TRANSFER_REQUEST request;
    request.strIpText = m_pConnectedPanel->GetIpText();
    request.nPort = m_pConnectedPanel->m_nPort;
    request.listing = m_dirData;
    request.selected = SelectedEntries();
    request.rootFolder = View().GetText(kLocalFolder);
    request.bAutoCreateLocalFolder = m_shell.AutoCreateLocalFolder;
    request.bAutoAddCSVExt = m_shell.AutoAddCSVExt;

    // Channels go to the connected panel, made as the window makes its own.
    const CNameIpRec panel = *m_pConnectedPanel;
    CFileTransfer transfer(*this, [this, panel](const std::string&, std::int32_t) { return MakeChannel(panel); });
    m_pTransfer = &transfer;
    const bool ok = bMove ? transfer.MoveSelectedFiles(request) : transfer.TransferSelectedFiles(request);
    m_pTransfer = nullptr;
    return ok;
}

void CQorFileListDlg::OnCancelTransfer()
{
    if (m_pTransfer == nullptr) return;
    // The question is asked from inside the progress update: the transfer waits for it.
    if (m_shell.Prompts().ShowMessage("Do you want to cancel the file tranfer?", qor::MessageIcon::Question,
                                      qor::MessageButtons::YesNo) != qor::MessageResult::No)
        m_pTransfer->RequestCancel();
}

void CQorFileListDlg::OnAutoCreateFolders()
{
    qor::IDialogView& view = View();
    m_shell.AutoCreateLocalFolder = view.IsChecked(kAutoCreateFolders);
    const AUTO_FOLDER_CAPTIONS captions = GetAutoFolderCaptions(m_shell.AutoCreateLocalFolder);
    view.SetText(kMove, captions.moveButton);
    view.SetText(kCopy, captions.copyButton);
    view.SetText(kLocalFolderLabel, captions.folderLabel);
}

void CQorFileListDlg::OnAutoAddCsvExt()
{
    m_shell.AutoAddCSVExt = View().IsChecked(kAutoAddCsvExt);
}

void CQorFileListDlg::SetTransferCursor(bool bWait)
{
    if (bWait == m_bTransferCursor) return;
    View().SetWaitCursor(bWait);
    m_bTransferCursor = bWait;
}

void CQorFileListDlg::SetTransferMode(bool bBegin, int nSelected, int nTransferStatus)
{
    qor::IDialogView& view = View();
    if (bBegin) {
        m_statusText.Empty();
        EnableControls(false);
        m_bTransferCursor = true;
    } else {
        // EnableControls gives back the one wait cursor that EnableControls took.
        SetTransferCursor(true);
        EnableControls(true);
        m_bTransferCursor = false;
    }
    for (int id : {kTransferFiles, kTransferName, kTransferBytes}) view.SetText(id, "");

    const TRANSFER_MODE_STATE state = GetTransferModeState(bBegin, nSelected);
    view.SetProgressRange(kOverallBar, 0, nSelected);
    view.SetProgressPos(kOverallBar, 0);
    view.Show(kOverallBar, state.bOverallBarShown);
    view.SetProgressPos(kFileBar, 0);
    view.Show(kFileBar, state.bFileBarShown);
    view.Show(kTransferFiles, state.bFilesTextShown);

    view.SetText(kLastTransferGroup, state.group);
    view.Show(kLastTransferGroup, true);
    view.Show(kLastTransferStatus, true);
    UpdateTransferTime();
    if (!bBegin) {
        m_statusText.AppendStatus(nTransferStatus);
        view.SetText(kLastTransferStatus, m_statusText.GetText());
    }
    view.Show(kCancelTransfer, state.bCancelShown);
    view.Repaint();
}

void CQorFileListDlg::SetFilesText(const std::string& text)
{
    View().SetText(kTransferFiles, text);
}

void CQorFileListDlg::StepOverallBar()
{
    View().StepProgress(kOverallBar);
}

void CQorFileListDlg::SetCurrentFileText(const std::string& text)
{
    View().SetText(kTransferName, text);
    View().SetProgressPos(kFileBar, 0);
}

void CQorFileListDlg::ShowTransferProgress(std::int64_t bytes, std::int64_t size)
{
    qor::IDialogView& view = View();
    view.SetText(kTransferBytes, BytesTransferredText(bytes));
    view.SetProgressPos(kFileBar, TransferPercent(bytes, size));
    UpdateTransferTime();
    // One pending event: how a Cancel Transfer click reaches the run.
    view.DispatchPending();
    SetTransferCursor(!view.IsPointerOver(kCancelTransfer));
}

void CQorFileListDlg::UpdateTransferTime()
{
    m_statusText.UpdateTransferTime();
    View().SetText(kLastTransferStatus, m_statusText.GetText());
}

void CQorFileListDlg::SelectLocalFolder(const std::filesystem::path& folder)
{
    m_localFolder.SelectFolder(folder);
}

void CQorFileListDlg::ShowLocalFiles(const std::vector<std::filesystem::path>& files)
{
    m_localFolder.ShowFiles(files);
}

void CQorFileListDlg::ShowWaitCursor(bool bShow)
{
    SetTransferCursor(bShow);
}

void CQorFileListDlg::BeginRemoteDelete()
{
    EnableControls(false);
}

void CQorFileListDlg::EndRemoteDelete(bool)
{
    // The card changed, whatever the delete reported.
    if (m_pConnectedPanel) {
        const std::unique_ptr<CCommInterface> channel = MakeChannel(*m_pConnectedPanel);
        ListRemoteFiles(channel.get());
    }
    EnableControls(true);
}

bool CQorFileListDlg::AskYesNo(const std::string& question)
{
    return m_shell.Prompts().ShowMessage(question, qor::MessageIcon::Question, qor::MessageButtons::YesNo) ==
           qor::MessageResult::Yes;
}

void CQorFileListDlg::ShowMessage(const std::string& text, MessageIcon icon)
{
    m_shell.Prompts().ShowMessage(text, icon == MessageIcon::Error ? qor::MessageIcon::Error : qor::MessageIcon::None);
}

bool CQorFileListDlg::ShowDuplicateFileDialog(DUPLICATE_FILE_DATA& data)
{
    return RunDuplicateFileDialog(View(), m_shell.Prompts(), data);
}
