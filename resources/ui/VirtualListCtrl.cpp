/*
 * Shows rows whose text is fetched from a callback when needed, so the control stores no cells.
 * SetSource installs callback and row count together; painting and FitColumn then ask the callback
 * for text.
 */
#include "resources/ui/VirtualListCtrl.h"

#include "resources/ui/WxText.h"

#include <algorithm>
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
    // The callback is in place before the count is set, so a row is not asked for from the old
    // source.
    m_text = std::move(text);
    SetItemCount(rowCount);
    Refresh();
}

// Finds the row with the longest text by length and measures just that one in pixels, which saves
// a measurement per row. With equal lengths the first row stays; with no rows the width comes from
// the heading, if asked for, plus the padding.
void CVirtualListCtrl::FitColumn(int column, bool withHeader)
{
    long widest = -1;
    std::size_t longest = 0;
    for (long row = 0; m_text && row < GetItemCount(); ++row)
        if (const std::size_t length = m_text(static_cast<int>(row), column).size(); widest < 0 || length > longest) {
            widest = row;
            longest = length;
        }
    int width = widest >= 0 ? GetTextExtent(OnGetItemText(widest, column)).x : 0;
    if (withHeader) {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        if (GetColumn(column, heading)) width = std::max(width, GetTextExtent(heading.GetText()).x);
    }
    SetColumnWidth(column, width + FromDIP(14));
}

wxString CVirtualListCtrl::OnGetItemText(long item, long column) const
{
    // Rows outside the current count, or a list without a source, give empty text.
    if (!m_text || item < 0 || item >= GetItemCount()) return {};
    return ToWx(m_text(static_cast<int>(item), static_cast<int>(column)));
}

}  // namespace qor::ui
