// Copy and Move to this computer: the questions before a run, the run itself, Cancel Transfer,
// the two folder settings, and the window's side of a run (ITransferHost): the disabled
// controls, the bars and texts of the middle column, the wait cursor, and the list read again
// after a Move deleted on the card.

#include "window/QorFileListDlg.h"

#include "app/AppShell.h"
#include "dialog/PromptService.h"
#include "link/CommInterface.h"
#include "resources/MainWindowTemplates.h"
#include "transfer/AutoFolder.h"
#include "transfer/DuplicateFileDlg.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferTexts.h"

using namespace qor::main_ids;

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

// Runs the whole transfer before it returns, while the transfer calls back into this window
// through ITransferHost. ShowTransferProgress dispatches events in the middle of a run, so the
// check of m_pTransfer keeps a second run from starting inside the first.
bool CQorFileListDlg::RunTransfer(bool bMove)
{
    if (!m_pConnectedPanel || m_pTransfer != nullptr) return false;
    TRANSFER_REQUEST request;
    request.strIpText = m_pConnectedPanel->GetIpText();
    request.nPort = m_pConnectedPanel->m_nPort;
    // The run works on its own copy of the listing. `selected` holds indices into it, and these
    // would no longer fit m_dirData once EndRemoteDelete has read the card again.
    request.listing = m_dirData;
    request.selected = SelectedEntries();
    request.rootFolder = View().GetText(kLocalFolder);
    request.bAutoCreateLocalFolder = m_shell.AutoCreateLocalFolder;
    request.bAutoAddCSVExt = m_shell.AutoAddCSVExt;

    // Channels go to the connected panel, made as the window makes its own.
    const CNameIpRec panel = *m_pConnectedPanel;
    // The panel is captured by value, so the channels do not depend on m_pConnectedPanel staying
    // the same object during the run. The address and port the transfer passes in are ignored.
    CFileTransfer transfer(*this, [this, panel](const std::string&, std::int32_t) { return MakeChannel(panel); });
    m_pTransfer = &transfer;
    const bool ok = bMove ? transfer.MoveSelectedFiles(request) : transfer.TransferSelectedFiles(request);
    // `transfer` is a local object, so the pointer is cleared before it goes out of scope; from
    // here a cancel click does nothing.
    m_pTransfer = nullptr;
    return ok;
}

// Any answer except No cancels the run, whereas the questions that start a copy or move go ahead
// only on Yes.
void CQorFileListDlg::OnCancelTransfer()
{
    if (m_pTransfer == nullptr) return;
    // The question is asked from inside the progress update: the transfer waits for it.
    if (m_shell.Prompts().ShowMessage("Do you want to cancel the file tranfer?", qor::MessageIcon::Question,
                                      qor::MessageButtons::YesNo) != qor::MessageResult::No)
        m_pTransfer->RequestCancel();
}

// Stores the setting and makes both button captions and the folder label follow it. RunTransfer
// reads the setting when it builds its request, so a later change counts from the next run.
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

// Passes only changes on to the view. Progress updates call this again and again, and each
// repeated request would otherwise take or release one more wait cursor.
void CQorFileListDlg::SetTransferCursor(bool bWait)
{
    if (bWait == m_bTransferCursor) return;
    View().SetWaitCursor(bWait);
    m_bTransferCursor = bWait;
}

// Called with bBegin true at the start of a run and false at its end; the two calls must pair up,
// because the controls and the wait cursor taken by the first are given back by the second.
void CQorFileListDlg::SetTransferMode(bool bBegin, int nSelected, int nTransferStatus)
{
    qor::IDialogView& view = View();
    if (bBegin) {
        m_statusText.Empty();
        EnableControls(false);
        // EnableControls(false) has already taken the wait cursor, so the flag is only set here;
        // going through SetTransferCursor would take a second one.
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
        // The closing status comes after the last time update, and the text is written again
        // because UpdateTransferTime has just shown it without the status.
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

// A new name means a new file, so the file bar starts again from 0.
void CQorFileListDlg::SetCurrentFileText(const std::string& text)
{
    View().SetText(kTransferName, text);
    View().SetProgressPos(kFileBar, 0);
}

// The texts and the bar are updated before the event is dispatched, because that event may be the
// cancel click, whose question then stays open inside this call.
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

// Goes through the same flag as the progress updates, so both share one wait cursor.
void CQorFileListDlg::ShowWaitCursor(bool bShow)
{
    SetTransferCursor(bShow);
}

// Must be followed by EndRemoteDelete, which enables the controls again.
void CQorFileListDlg::BeginRemoteDelete()
{
    EnableControls(false);
}

void CQorFileListDlg::EndRemoteDelete(bool)
{
    // The card changed, whatever the delete reported.
    if (m_pConnectedPanel) {
        // The channel lasts only for this block and is gone before the controls come back. If it
        // is null, ListRemoteFiles returns at once and the old rows stay.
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

// Only Error keeps its icon; every other value is shown without one.
void CQorFileListDlg::ShowMessage(const std::string& text, MessageIcon icon)
{
    m_shell.Prompts().ShowMessage(text, icon == MessageIcon::Error ? qor::MessageIcon::Error : qor::MessageIcon::None);
}

bool CQorFileListDlg::ShowDuplicateFileDialog(DUPLICATE_FILE_DATA& data)
{
    return RunDuplicateFileDialog(View(), m_shell.Prompts(), data);
}
