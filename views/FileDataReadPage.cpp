#include "views/FileDataReadPage.h"

#include "dialog/PromptService.h"
#include "dialog/RadioGroup.h"
#include "resources/ViewerTemplates.h"
#include "views/DlgProgressDlg.h"

using namespace qor::read_page_ids;

CFileDataReadPage::CFileDataReadPage(CViewerSession* pSession, qor::IPromptService& prompts)
    : CViewerPage(qor::ReadDataPageTemplate(), pSession), m_prompts(prompts)
{
}

void CFileDataReadPage::OnInitDialog()
{
    qor::IDialogView& view = View();
    qor::SetRadioOption(view, Template(), kAll, m_nOption);
    for (int id : {kFirstCount, kLastCount, kCount}) view.SetText(id, "10");
    view.SetCheck(kToIndex, true);
    if (!m_pSession->Location().empty()) {
        view.SetText(kLocation, m_pSession->Location());
        view.Show(kLocationLabel, true);
        view.Show(kLocation, true);
    }
    UpdateControls();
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
    default:
        break;
    }
}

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
    choice.nOption = static_cast<ReadOption>(m_nOption);
    choice.strFirstCount = view.GetText(kFirstCount);
    choice.strLastCount = view.GetText(kLastCount);
    choice.strFromIndex = view.GetText(kStartIndex);
    choice.bToIndex = view.IsChecked(kToIndex);
    choice.strToIndex = view.GetText(kEndIndex);
    choice.strCount = view.GetText(kCount);

    READ_REQUEST request;
    READ_REFUSAL refusal;
    if (!MakeReadRequest(choice, m_pSession->Reader().GetRecordCount(), request, refusal)) {
        m_prompts.ShowMessage(refusal.text, qor::MessageIcon::Error);
        view.SetFocus(EditOf(refusal.field));
        return;
    }
    if (bClear) m_pSession->ClearCache();
    ReadAndShow(request);
}

void CFileDataReadPage::ReadAndShow(const READ_REQUEST& request)
{
    qor::IDialogView& sheet = SheetView();
    sheet.EnableWindow(false);
    CDlgProgressDlg progress(View(), "", false);
    CDataLogFile& file = m_pSession->Reader();
    file.SetProgress(&progress);
    const ReadResult result = RunReadRequest(file, request);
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

void CFileDataReadPage::UpdateCacheInfo()
{
    CViewerSession& session = *m_pSession;
    View().SetText(kCachePane, session.CacheSummaryText());
    View().SetText(kRecordSet, session.GetRecordSetText());
    session.SetDataViewDirty(true);
    session.SetGraphViewDirty(true);
}

void CFileDataReadPage::OnClearCache()
{
    m_pSession->ClearCache();
    UpdateCacheInfo();
}
