#include "views/FileDataReadPage.h"

#include "dialog/PromptService.h"
#include "dialog/RadioGroup.h"
#include "resources/ViewerTemplates.h"
#include "views/DlgProgressDlg.h"

#include <cstdio>

using namespace qor::read_page_ids;

namespace {

// The text of both panes.
std::string PaneText(std::size_t count, const std::string& first, const std::string& last)
{
    char text[512];
    std::snprintf(text, sizeof text, "Total Records: %zu\n\nFirst record logged at: %s\nLast record logged at: %s", count,
                  first.c_str(), last.c_str());
    return text;
}

}  // namespace

CFileDataReadPage::CFileDataReadPage(CDataLogFile* pDataLogFile, qor::IPromptService& prompts)
    : CViewerPage(qor::ReadDataPageTemplate(), pDataLogFile), m_prompts(prompts)
{
}

void CFileDataReadPage::OnInitDialog()
{
    qor::IDialogView& view = View();
    qor::SetRadioOption(view, Template(), kAll, m_nOption);
    for (int id : {kFirstCount, kLastCount, kCount}) view.SetText(id, "10");
    view.SetCheck(kToIndex, true);
    UpdateControls();
    ReadAndShow({ReadMode::Last, 0, std::nullopt});
    m_pDataLogFile->ResetFilterDateRange();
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
    if (!MakeReadRequest(choice, m_pDataLogFile->GetRecordCount(), request, refusal)) {
        m_prompts.ShowMessage(refusal.text, qor::MessageIcon::Error);
        view.SetFocus(EditOf(refusal.field));
        return;
    }
    if (bClear) m_pDataLogFile->ClearCache();
    ReadAndShow(request);
}

void CFileDataReadPage::ReadAndShow(const READ_REQUEST& request)
{
    qor::IDialogView& sheet = SheetView();
    sheet.EnableWindow(false);
    CDlgProgressDlg progress(View(), "", false);
    m_pDataLogFile->SetProgress(&progress);
    const ReadResult result = RunReadRequest(*m_pDataLogFile, request);
    m_pDataLogFile->SetProgress(nullptr);
    sheet.EnableWindow(true);
    sheet.ActivateWindow();

    CDataLogFile& file = *m_pDataLogFile;
    View().SetText(kFilePane, PaneText(file.GetRecordCount(), file.FormatRecordTime(file.GetFirstRecordTime()),
                                       file.FormatRecordTime(file.GetLastRecordTime())));
    UpdateCacheInfo();
    progress.CloseProgress();
    // After the panes, so that what was read before the failure shows behind the message.
    if (result == ReadResult::Failed) m_prompts.ShowMessage(file.GetErrorText(), qor::MessageIcon::Error);
}

void CFileDataReadPage::UpdateCacheInfo()
{
    CDataLogFile& file = *m_pDataLogFile;
    const CRecordCache& cache = file.Cache();
    std::string first;
    std::string last;
    if (!cache.Empty()) {
        first = file.FormatRecordTime(file.ParseRecordTime(cache.Front()));
        last = file.FormatRecordTime(file.ParseRecordTime(cache.Back()));
    }
    View().SetText(kCachePane, PaneText(cache.Size(), first, last));
    View().SetText(kRecordSet, file.GetRecordSetText());
    file.SetDataViewDirty(true);
    file.SetGraphViewDirty(true);
}

void CFileDataReadPage::OnClearCache()
{
    m_pDataLogFile->ClearCache();
    UpdateCacheInfo();
}
