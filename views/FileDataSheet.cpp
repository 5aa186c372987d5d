/*
 * Connects the pages with the sheet around them. A page change or a graph type command refreshes
 * the sheet's buttons from the active page, and a page that took in new records has the sheet tell
 * all pages.
 */
#include "views/FileDataSheet.h"

#include "resources/ViewerTemplates.h"

using namespace qor::sheet_ids;

CFileDataSheet::CFileDataSheet(std::string strTitle, std::vector<std::unique_ptr<CViewerPage>> pages)
    : CPropertySheet(kTabControl), m_strTitle(std::move(strTitle)), m_pages(std::move(pages))
{
    // Walks the member, since the parameter has been moved from.
    for (const auto& page : m_pages) {
        AddPage(*page);
        // Every page hears of the records, the sender included, and learns whether it is the one
        // showing. The sheet owns the pages, so the captured pointer lasts as long as they do.
        page->SetAppendedNotifier([this] {
            const CViewerPage* active = ActiveViewerPage();
            for (const auto& each : m_pages) each->OnRecordsAppended(each.get() == active);
        });
    }
}

void CFileDataSheet::OnInitDialog()
{
    View().SetTitle(m_strTitle);
    CPropertySheet::OnInitDialog();
    View().Show(qor::kIdOk, false);
    View().SetText(qor::kIdCancel, "Close");
}

CViewerPage* CFileDataSheet::ActiveViewerPage() const
{
    const int active = GetActiveIndex();
    // A negative index means no page is active; callers must expect null.
    return active < 0 ? nullptr : m_pages[static_cast<std::size_t>(active)].get();
}

void CFileDataSheet::OnPageChanged(int /*index*/)
{
    UpdateSheetButtons();
}

void CFileDataSheet::UpdateSheetButtons()
{
    const CViewerPage* page = ActiveViewerPage();
    const SHEET_BUTTONS buttons = page != nullptr ? page->GetSheetButtons() : SHEET_BUTTONS{};
    View().Show(kPrint, buttons.bPrint);
    View().Show(kGraphType, buttons.bGraphType);
    View().Show(kExport, buttons.bExport);
    if (buttons.bGraphType) View().SetText(kGraphType, buttons.strGraphType);
}

void CFileDataSheet::OnCommand(int id)
{
    if (id == kPrint || id == kGraphType || id == kExport) {
        if (CViewerPage* page = ActiveViewerPage()) page->OnSheetCommand(id);
        // The command can change the button's own label, so it is fetched again.
        if (id == kGraphType) UpdateSheetButtons();
        return;
    }
    CPropertySheet::OnCommand(id);
}
