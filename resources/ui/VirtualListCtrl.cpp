#include "resources/ui/VirtualListCtrl.h"

#include "resources/ui/WxText.h"

#include <utility>

namespace qor::ui {

CVirtualListCtrl::CVirtualListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_VIRTUAL)
{
}

void CVirtualListCtrl::SetSource(int rowCount, IDialogView::RowTextSource text)
{
    // Emptying first drops the selection and the focus, which a new count alone would keep.
    DeleteAllItems();
    m_text = std::move(text);
    SetItemCount(rowCount);
    Refresh();
}

wxString CVirtualListCtrl::OnGetItemText(long item, long column) const
{
    if (!m_text || item < 0 || item >= GetItemCount()) return {};
    return ToWx(m_text(static_cast<int>(item), static_cast<int>(column)));
}

}  // namespace qor::ui
