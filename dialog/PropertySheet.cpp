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
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return m_nActive < 0 ? nullptr : m_pages[static_cast<std::size_t>(m_nActive)];
}

void CPropertySheet::OnInitDialog()
{
    for (CPropertyPage* page : m_pages) View().AddPage(m_nTabId, page->Template(), *page);
    if (!m_pages.empty()) Activate(m_nStartPage >= 0 && m_nStartPage < GetPageCount() ? m_nStartPage : 0);
}

bool CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount()) return false;
    if (index == m_nActive) return true;
    if (CPropertyPage* active = GetActivePage(); active != nullptr && !active->OnKillActive()) return false;
    Activate(index);
    return true;
}

void CPropertySheet::Activate(int index)
{
    m_nActive = index;
    View().SetActivePage(m_nTabId, index);
    m_pages[static_cast<std::size_t>(index)]->OnSetActive();
}

void CPropertySheet::OnPageSelecting(int id, int page)
{
    if (id != m_nTabId || page == m_nActive) return;
    if (SetActivePage(page)) OnPageChanged(page);
}

void CPropertySheet::OnCommand(int id)
{
    if (id == kIdOk || id == kIdCancel) {
        if (CPropertyPage* active = GetActivePage(); active != nullptr && !active->OnKillActive()) return;
    }
    CDialogBehaviour::OnCommand(id);
}

}  // namespace qor
