/*
 * Turns the page's controls into read requests, runs them on the session's reader and feeds newly
 * arrived records into the same cache. A button press goes through OnAddRecords, which checks the
 * choice, to ReadAndShow, which reads, refreshes the panes and marks the views for rebuilding.
 * Following runs beside this: OnFollow starts a thread and a timer, and each tick has
 * TakeFollowNews collect what the thread found. The two paths share the file, so ReadAndShow holds
 * the follower's source lock while it reads.
 */
#include "views/FileDataReadPage.h"

#include "datalog/FollowThread.h"
#include "dialog/PromptService.h"
#include "dialog/RadioGroup.h"
#include "resources/ViewerTemplates.h"
#include "views/DlgProgressDlg.h"

#include <charconv>
#include <mutex>

using namespace qor::read_page_ids;

namespace {

// Takes the whole text or nothing: " 5 " gives 5, while "5s" leaves a character unread and "0" or
// "3601" is out of range. Blanks are cut first because from_chars does not skip them. A number too
// large for an int comes back as an error, so it is refused as well.
std::optional<int> FollowSeconds(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 1 ||
        seconds > CFileDataReadPage::kMaxFollowSeconds)
        return std::nullopt;
    return seconds;
}

// Why following ended by itself, for the user.
std::string FollowEndedText(const CFollowThread::News& news, const std::string& file)
{
    std::string why;
    // The caller must have checked that news.ended holds a value. Endings without a case of their
    // own use the reader's own error text.
    switch (*news.ended) {
    case CLogFollower::Look::HeaderUnread:
        why = "The header of " + file + " could not be read again.";
        break;
    case CLogFollower::Look::HeaderChanged:
        why = "The header of " + file + " changed: the file was replaced.";
        break;
    case CLogFollower::Look::Shorter:
        why = file + " got shorter: it holds " + std::to_string(news.recordCount) + " records, and record " +
              std::to_string(news.lastTaken) + " was read.";
        break;
    case CLogFollower::Look::Rewritten:
        why = file + " was rewritten: record " + std::to_string(news.lastTaken) + " is not the one read.";
        break;
    default:
        why = news.readerText;
        break;
    }
    return why + "\n\nFollowing new records stopped. The records read stay in the cache.";
}

}  // namespace

CFileDataReadPage::CFileDataReadPage(CViewerSession* pSession, qor::IPromptService& prompts)
    : CViewerPage(qor::ReadDataPageTemplate(), pSession), m_prompts(prompts)
{
}

// Defined here, where CFollowThread is a complete type, because the header only declares it and
// unique_ptr needs the full type to delete it.
CFileDataReadPage::~CFileDataReadPage() = default;

void CFileDataReadPage::OnInitDialog()
{
    qor::IDialogView& view = View();
    // The option must be set before UpdateControls runs, which reads it back from the radio group
    // and enables the edits to match.
    qor::SetRadioOption(view, Template(), kAll, m_nOption);
    for (int id : {kFirstCount, kLastCount, kCount}) view.SetText(id, "10");
    view.SetCheck(kToIndex, true);
    view.SetText(kFollowInterval, std::to_string(kDefaultFollowSeconds));
    if (!m_pSession->Location().empty()) {
        view.SetText(kLocation, m_pSession->Location());
        view.Show(kLocationLabel, true);
        view.Show(kLocation, true);
    }
    UpdateControls();
    // This first request is built directly, so the edits and MakeReadRequest play no part in it.
    ReadAndShow({ReadMode::Last, 0, std::nullopt});
    m_pSession->ResetFilterDateRange();
}

void CFileDataReadPage::OnCommand(int id)
{
    switch (id) {
    case kAll:
    case kFirst:
    case kLast:
    case kFromIndex:
    case kToIndex:
    case kNumberOfRecords:
        UpdateControls();
        break;
    case kAdd:
        OnAddRecords(false);
        break;
    case kClearAndAdd:
        OnAddRecords(true);
        break;
    case kClearCache:
        OnClearCache();
        break;
    case kFollow:
        OnFollow();
        break;
    default:
        break;
    }
}

// Enables just the edits that the selected option uses. With "from index" selected, the To check
// box decides between the end index and the count, so one of these two is open at a time. With
// another option, all five controls of the range are disabled.
void CFileDataReadPage::UpdateControls()
{
    qor::IDialogView& view = View();
    m_nOption = qor::GetRadioOption(view, Template(), kAll);
    const bool from = m_nOption == kOptionFromIndex;
    const bool toIndex = view.IsChecked(kToIndex);
    view.Enable(kFirstCount, m_nOption == kOptionFirst);
    view.Enable(kLastCount, m_nOption == kOptionLast);
    for (int id : {kStartIndex, kToIndex, kNumberOfRecords}) view.Enable(id, from);
    view.Enable(kEndIndex, from && toIndex);
    view.Enable(kCount, from && !toIndex);
}

// Finds the edit to put the cursor in after a refusal. Count leaves the switch and takes the final
// return, so there is a result on every path.
int CFileDataReadPage::EditOf(ReadChoiceField field) const
{
    switch (field) {
    case ReadChoiceField::FirstCount:
        return kFirstCount;
    case ReadChoiceField::LastCount:
        return kLastCount;
    case ReadChoiceField::FromIndex:
        return kStartIndex;
    case ReadChoiceField::ToIndex:
        return kEndIndex;
    case ReadChoiceField::Count:
        break;
    }
    return kCount;
}

void CFileDataReadPage::OnAddRecords(bool bClear)
{
    qor::IDialogView& view = View();
    m_nOption = qor::GetRadioOption(view, Template(), kAll);
    READ_CHOICE choice;
    // The cast needs ReadOption's values to match the kOption constants, which are the radio
    // group's positions.
    choice.nOption = static_cast<ReadOption>(m_nOption);
    choice.strFirstCount = view.GetText(kFirstCount);
    choice.strLastCount = view.GetText(kLastCount);
    choice.strFromIndex = view.GetText(kStartIndex);
    choice.bToIndex = view.IsChecked(kToIndex);
    choice.strToIndex = view.GetText(kEndIndex);
    choice.strCount = view.GetText(kCount);

    READ_REQUEST request;
    READ_REFUSAL refusal;
    // The texts are passed on as typed, including those of disabled edits; the check is made
    // against the record count the reader holds now.
    if (!MakeReadRequest(choice, m_pSession->Reader().GetRecordCount(), request, refusal)) {
        m_prompts.ShowMessage(refusal.text, qor::MessageIcon::Error);
        view.SetFocus(EditOf(refusal.field));
        return;
    }
    // Cleared only once the choice has been accepted, so a typing mistake does not cost the user
    // the cached records.
    if (bClear) m_pSession->ClearCache();
    ReadAndShow(request);
}

// Runs one read from start to end, for the buttons and for the page's first showing. A failed read
// takes the same path as a good one up to the message, since part of the records may already be in
// the cache.
void CFileDataReadPage::ReadAndShow(const READ_REQUEST& request)
{
    qor::IDialogView& sheet = SheetView();
    // The progress window handles events during the read; with the sheet disabled, they cannot
    // start a second read on top of this one.
    sheet.EnableWindow(false);
    CDlgProgressDlg progress(View(), "", false);
    CDataLogFile& file = m_pSession->Reader();
    file.SetProgress(&progress);
    ReadResult result;
    {
        // The follower and this read never talk to the file at once.
        std::unique_lock<std::mutex> source;
        // With no follower the lock stays empty and the read starts at once. Otherwise it is
        // released at the end of this block, so the follower is not held up by the pane updates or
        // the message.
        if (m_pFollow) source = m_pFollow->TakeSource([&progress] { progress.SetProgressPos(0); });
        result = RunReadRequest(file, request);
    }
    // The reader holds a pointer to the local progress object, which must be taken back before
    // that object is destroyed.
    file.SetProgress(nullptr);
    m_pSession->NoteCacheChanged();
    sheet.EnableWindow(true);
    sheet.ActivateWindow();

    View().SetText(kFilePane, m_pSession->FileSummaryText());
    UpdateCacheInfo();
    progress.CloseProgress();
    // After the panes, so that what was read before the failure shows behind the message.
    if (result == ReadResult::Failed) m_prompts.ShowMessage(file.GetErrorText(), qor::MessageIcon::Error);
}

// Refreshes the texts alone. TakeFollowNews uses it without the dirty marks, so that the views can
// add the new rows instead of being rebuilt.
void CFileDataReadPage::UpdatePanes()
{
    View().SetText(kCachePane, m_pSession->CacheSummaryText());
    View().SetText(kRecordSet, m_pSession->GetRecordSetText());
}

void CFileDataReadPage::UpdateCacheInfo()
{
    UpdatePanes();
    m_pSession->SetDataViewDirty(true);
    m_pSession->SetGraphViewDirty(true);
}

// The check box has already changed when this runs, so its state says what the user wants now.
void CFileDataReadPage::OnFollow()
{
    qor::IDialogView& view = View();
    if (!view.IsChecked(kFollow)) {
        StopFollowing();
        return;
    }
    const std::optional<int> seconds = FollowSeconds(view.GetText(kFollowInterval));
    if (!seconds) {
        // Unchecked before the message, so that the box agrees with m_pFollow, which is still
        // null.
        view.SetCheck(kFollow, false);
        m_prompts.ShowMessage("Enter a follow interval from 1 to " + std::to_string(kMaxFollowSeconds) + " seconds.",
                              qor::MessageIcon::Error);
        view.SetFocus(kFollowInterval);
        return;
    }
    // New records are those after the last one the file held when it was last asked.
    const CDataLogFile& reader = m_pSession->Reader();
    // Counting starts at the file's record count, not at what is cached: if 10 of 500 records were
    // read, following begins after the 500th.
    m_pFollow = std::make_unique<CFollowThread>(reader, reader.GetRecordCount(), std::chrono::seconds(*seconds));
    // The thread got its interval when it was made, so the edit stays locked until following
    // stops.
    view.Enable(kFollowInterval, false);
    view.StartTimer(kFollowTimer, kFollowPollMilliseconds);
}

// Serves both the user's uncheck and an ending reported by the follower. It puts back the box, the
// timer and the interval edit, so a new start finds the page as before.
void CFileDataReadPage::StopFollowing()
{
    m_pFollow.reset();
    qor::IDialogView& view = View();
    view.StopTimer(kFollowTimer);
    view.SetCheck(kFollow, false);
    view.Enable(kFollowInterval, true);
}

void CFileDataReadPage::LookNow()
{
    if (m_pFollow) m_pFollow->LookNow();
}

void CFileDataReadPage::OnTimer(int timerId)
{
    if (timerId == kFollowTimer) TakeFollowNews();
}

void CFileDataReadPage::TakeFollowNews()
{
    // Work under a progress window may be walking the cache between the events it handles.
    if (!m_pFollow || CDlgProgressDlg::AnyAlive()) return;
    CFollowThread::News news;
    if (!m_pFollow->TakeNews(news)) return;
    CViewerSession& session = *m_pSession;
    if (news.fileInfo) {
        // The file's new details go in before the records, so the summary is up to date when the
        // panes and views follow.
        session.Reader().SetFileInfo(*news.fileInfo);
        View().SetText(kFilePane, session.FileSummaryText());
    }
    if (!news.records.Empty()) {
        // On false the views are marked for a full rebuild. The pages are notified in either case.
        if (!session.AppendFollowed(news.records)) {
            session.SetDataViewDirty(true);
            session.SetGraphViewDirty(true);
        }
        UpdatePanes();
        NotifyRecordsAppended();
    }
    // Handled last, so that records arriving together with the ending still reach the cache. The
    // news is a local object and outlives the follower that StopFollowing destroys.
    if (news.ended) {
        // Stopped before the message, whose own event loop would otherwise come back here.
        StopFollowing();
        m_prompts.ShowMessage(FollowEndedText(news, session.Reader().GetPath()), qor::MessageIcon::Error);
    }
}

// Following is left running: records that arrive later go into the emptied cache.
void CFileDataReadPage::OnClearCache()
{
    m_pSession->ClearCache();
    UpdateCacheInfo();
}
