/*
 * Moves a sheet from page to page and lets the active page veto being left. Activate makes the new
 * page at once or, for a slow page not yet made, shows it quickly and posts a deferred call that
 * makes it through OnDeferred. m_bMakePending marks the wait in between, during which the page is
 * not asked whether it may be left.
 */
#include "dialog/PropertySheet.h"

#include <cstdlib>

namespace qor {

IDialogView& CPropertyPage::SheetView() const
{
    // A page acting on its sheet before it was added is a wiring fault.
    if (m_pSheet == nullptr) std::abort();
    return m_pSheet->View();
}

void CPropertySheet::AddPage(CPropertyPage& page)
{
    page.m_pSheet = this;
    m_pages.push_back(&page);
    // Runs parallel to m_pages: the entry at an index tells whether that page has been made.
    m_made.push_back(false);
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return m_nActive < 0 ? nullptr : m_pages[static_cast<std::size_t>(m_nActive)];
}

void CPropertySheet::OnInitDialog()
{
    for (CPropertyPage* page : m_pages) View().AddPage(m_nTabId, page->Template(), *page);
    // A start page outside the sheet falls back to the first one.
    if (!m_pages.empty()) Activate(m_nStartPage >= 0 && m_nStartPage < GetPageCount() ? m_nStartPage : 0);
}

bool CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount()) return false;
    if (index == m_nActive) return true;
    if (IsActiveMade() && !GetActivePage()->OnKillActive()) return false;
    Activate(index);
    return true;
}

bool CPropertySheet::IsActiveMade() const
{
    return m_nActive >= 0 && !m_bMakePending;
}

void CPropertySheet::Activate(int index)
{
    m_nActive = index;
    // Ends a wait begun for the page being left. Its m_made entry is still false, so its next
    // showing takes the slow path again.
    m_bMakePending = false;
    const auto at = static_cast<std::size_t>(index);
    if (!m_made[at] && m_pages[at]->MakesSlowly()) {
        View().ShowPageQuickly(m_nTabId, index);
        m_bMakePending = true;
        View().PostDeferredOnceShown(kMakePageDeferred);
        return;
    }
    MakeActive();
}

void CPropertySheet::MakeActive()
{
    const auto at = static_cast<std::size_t>(m_nActive);
    View().SetActivePage(m_nTabId, m_nActive);
    m_made[at] = true;
    m_pages[at]->OnSetActive();
}

void CPropertySheet::OnDeferred(int code)
{
    // A page left meanwhile waits for its next showing.
    if (code != kMakePageDeferred || !m_bMakePending) return;
    // Cleared first, so that a second call still queued, posted for a page left before it was
    // made, finds nothing to do.
    m_bMakePending = false;
    MakeActive();
}

void CPropertySheet::OnPageSelecting(int id, int page)
{
    // SetActivePage answers true for the page that is already active, so without this test
    // OnPageChanged would report a change that did not happen.
    if (id != m_nTabId || page == m_nActive) return;
    if (SetActivePage(page)) OnPageChanged(page);
}

void CPropertySheet::OnCommand(int id)
{
    if (id == kIdOk || id == kIdCancel) {
        // Returning before the base class sees the command is what keeps the sheet open.
        if (IsActiveMade() && !GetActivePage()->OnKillActive()) return;
    }
    CDialogBehaviour::OnCommand(id);
}

}  // namespace qor
