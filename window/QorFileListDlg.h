#pragma once
// The program's main window: picks a panel from the panel list, connects to it, lists its card
// through a name filter, sorts the list, deletes, renames and backs up files on the card, and
// copies or moves them to a folder on this computer, chosen in the local folder pane. Every
// operation that talks to the panel makes its own channel and closes it when done.
//
// One class, its work in one file per concern:
//   QorFileListDlg.cpp             start-up, the command dispatch, the enable rules, errors
//   QorFileListConnect.cpp         the panel combo box, connecting, the title, the panel list
//   QorFileListRows.cpp            the remote listing, its rows and selection, sorting
//   QorFileListCardCommands.cpp    delete, rename and backup on the card
//   QorFileListTransfer.cpp        copy and move to this computer, and what a run shows
//   QorFileListViewData.cpp        the data viewer on the selected file

#include "card/DirData.h"
#include "panels/NameIpRec.h"
#include "dialog/DialogBehaviour.h"
#include "transfer/LocalFolderPane.h"
#include "transfer/TransferHost.h"
#include "transfer/TransferProgress.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAppShell;
class CCardFileAccess;
class CCommInterface;
class CFileTransfer;

class CQorFileListDlg final : public qor::CDialogBehaviour, private ITransferHost {
public:
    // Posted to itself once the window is up: the work that may wait until it shows.
    static constexpr int WM_DEFERRED_LOAD = 0x7EE;
    // Whether the last sort was ascending, for the whole process: every sort toggles it first,
    // so the first sort, from true, is descending.
    static bool s_bSortAscending;

    using ChannelFactory = std::function<std::unique_ptr<CCommInterface>(const CNameIpRec& panel)>;

    // `drives` gives the top of the local folder tree; `clock` the times of the status box.
    explicit CQorFileListDlg(CAppShell& shell, CDirTreeCtrl::DriveSource drives = SystemDriveRoots,
                             LocalClock clock = SystemLocalTime);
    ~CQorFileListDlg() override;

    // Channels to the panel come from here (the default makes a CCommInterface to the panel's
    // address and port); tests and benchmarks give channels with other time-outs.
    void SetChannelFactory(ChannelFactory factory) { m_makeChannel = std::move(factory); }
    // A data-log file of this computer that the viewer shows once the window has loaded, before
    // anything else asks for the user (the Panel List Manager of an empty list waits for it).
    void ViewFileAtStart(std::filesystem::path file) { m_startFile = std::move(file); }

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnHelp() override;
    void OnSelectionChanged(int id) override;
    void OnListNotify(int id, const qor::ListNotify& notify) override;
    void OnDeferred(int code) override;
    void OnSysCommand(int command) override;
    void OnFilesDropped(std::span<const std::filesystem::path> files) override;
    void OnTreeNotify(int id, const qor::TreeNotify& notify) override;

    // What the command and transfer handlers build on.
    void EnableControls(bool enable);
    void UpdateCommandButtons(bool enable);
    bool ListRemoteFiles(CCommInterface* pComm);
    void ShowError(std::string_view cardText, const CCommInterface* pComm);
    void Disconnect();
    void UpdateTitle();
    void FillPanelCombo(const CNameIpRec* pPreferred);
    void UpdateConnectButton();
    void RefillFileList();
    // The next selected row below `row` (-1 starts at the top), or -1.
    int GetNextSelectedItem(int row) const;
    // The row's entry index in m_dirData (its item data), or -1 for a row that does not exist.
    int GetItemData(int row) const;

    // Compares two entries by a column of the list (1 name, 2 size, 3 date and time) in the
    // direction s_bSortAscending gives; <0, 0 or >0.
    static int CompareEntries(const DIR_DATA& a, const DIR_DATA& b, int column);

    std::unique_ptr<CNameIpRec> m_pConnectedPanel;
    std::filesystem::path m_startFile;
    CDirData m_dirData;

private:
    // What a row shows, made once per listing.
    struct RowText {
        std::string name;
        std::string size;
        std::string dateTime;
    };

    void OnDeferredLoad();

    // The panel and the connection.
    void OnConnect();
    void OnRefreshList();
    void OnPanelListManager();
    std::unique_ptr<CCommInterface> MakeChannel(const CNameIpRec& panel) const;
    // The panel of a combo item, or nullptr.
    const CNameIpRec* PanelOfItem(int item) const;

    // The remote list; SetUpFileList makes its columns when the window opens.
    void SetUpFileList();
    void OnColumnClick(int column);
    std::string CellText(int row, int column) const;
    std::vector<int> SelectedEntries() const;

    // Commands on the card.
    void OnDeleteFiles();
    void DeleteSelectedFiles();
    void OnRenameFile();
    void OnBackupSelected();
    void OnBackupAll();
    // The frame of every card command: a channel and the controls disabled, the operation, its
    // error shown, the list read again whatever happened.
    void RunCardCommand(const std::function<bool(CCardFileAccess&)>& operation);

    // Opens the data viewer on the one selected file, over a channel of its own.
    void OnViewSelectedFileData();
    // Ctrl+O: a data-log file of this computer, chosen in a file chooser, in the viewer.
    void OnOpenDataLog();

    // Copy and Move to this computer.
    void OnCopyFiles();
    void OnMoveFiles();
    void OnCancelTransfer();
    void OnAutoCreateFolders();
    void OnAutoAddCsvExt();
    // One run over the selection (Move: and the delete of what it copied); false when the run
    // failed, was cancelled or stopped.
    bool RunTransfer(bool bMove);
    // During a run the window holds at most one wait cursor, dropped while the pointer is
    // over Cancel Transfer.
    void SetTransferCursor(bool bWait);

    // ITransferHost: what a run shows and asks in this window.
    void SetTransferMode(bool bBegin, int nSelected, int nTransferStatus) override;
    void SetFilesText(const std::string& text) override;
    void StepOverallBar() override;
    void SetCurrentFileText(const std::string& text) override;
    void ShowTransferProgress(std::int64_t bytes, std::int64_t size) override;
    void UpdateTransferTime();
    void SelectLocalFolder(const std::filesystem::path& folder) override;
    void ShowLocalFiles(const std::vector<std::filesystem::path>& files) override;
    void ShowWaitCursor(bool bShow) override;
    void BeginRemoteDelete() override;
    void EndRemoteDelete(bool bDeleted) override;
    bool AskYesNo(const std::string& question) override;
    void ShowMessage(const std::string& text, MessageIcon icon) override;
    bool ShowDuplicateFileDialog(DUPLICATE_FILE_DATA& data) override;

    CAppShell& m_shell;
    ChannelFactory m_makeChannel;
    // Combo item i shows panel m_comboPanels[i] of the panel list.
    std::vector<int> m_comboPanels;
    // Row r shows entry m_rowEntries[r]; m_rowTexts is by entry.
    std::vector<int> m_rowEntries;
    std::vector<RowText> m_rowTexts;
    std::vector<DIR_DATA> m_entries;  // m_dirData's entries, for sorting without copies

    CLocalFolderPane m_localFolder;
    CTransferStatusText m_statusText;
    // The running transfer, while one runs: a Cancel Transfer click reaches it.
    CFileTransfer* m_pTransfer = nullptr;
    bool m_bTransferCursor = false;
};
