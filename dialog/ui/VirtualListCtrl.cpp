/*
 * Supplies a virtual wxListCtrl with text from a callback instead of stored rows. SetSource
 * installs the callback together with the row count, and the cell readers check both before
 * calling it, so an empty source or a row out of range gives empty text.
 */
#include "dialog/ui/VirtualListCtrl.h"

#include "dialog/ui/WxText.h"

#include <algorithm>
#include <unordered_map>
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

void CVirtualListCtrl::FitColumn(int column, bool withHeader)
{
    // A string's width can differ from the sum of its characters' widths, for instance through
    // kerning, so the sums only serve to pick one candidate row.
    std::unordered_map<wxUniChar::value_type, int> charWidths;
    long widestRow = -1;
    int widest = 0;
    for (long row = 0; m_text && row < GetItemCount(); ++row) {
        int estimate = 0;
        for (const wxUniChar c : OnGetItemText(row, column)) {
            auto [it, added] = charWidths.try_emplace(c.GetValue(), 0);
            if (added) it->second = GetTextExtent(wxString(c)).x;
            estimate += it->second;
        }
        // The first row is taken even when its estimate is 0, so widestRow stays -1 only when no
        // row was read.
        if (widestRow < 0 || estimate > widest) {
            widestRow = row;
            widest = estimate;
        }
    }
    if (widestRow >= 0) widest = std::max(widest, GetTextExtent(OnGetItemText(widestRow, column)).x);
    if (withHeader) {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        if (GetColumn(column, heading)) widest = std::max(widest, GetTextExtent(heading.GetText()).x);
    }
    SetColumnWidth(column, widest + FromDIP(14));
}

std::string CVirtualListCtrl::CellText(int row, int column) const
{
    if (!m_text || row < 0 || row >= GetItemCount()) return {};
    return m_text(row, column);
}

wxString CVirtualListCtrl::OnGetItemText(long item, long column) const
{
    if (!m_text || item < 0 || item >= GetItemCount()) return {};
    return ToWx(m_text(static_cast<int>(item), static_cast<int>(column)));
}

}  // namespace qor::ui
