/*
 * Draws the items of a read-only combo box, in bold where the record in m_itemData says so.
 * SetItemBold writes that record and asks for a repaint, and OnDrawItem reads it back through
 * IsItemBold.
 */
#include "dialog/ui/ComboBoxBold.h"

#include <wx/dc.h>
#include <wx/dcclient.h>

CComboBoxBold::CComboBoxBold(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, pos, size, wxArrayString(), wxCB_READONLY)
{
}

void CComboBoxBold::SetItemBold(int index, bool bold)
{
    // Creates the record on first use; the index is not checked against the item count.
    m_itemData[index].bBold = bold;
    Refresh();
}

bool CComboBoxBold::IsItemBold(int index) const
{
    const auto it = m_itemData.find(index);
    return it != m_itemData.end() && it->second.bBold;
}

void CComboBoxBold::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int /*flags*/) const
{
    // The item is -1 when the closed control is painted with nothing selected.
    if (item < 0 || static_cast<unsigned>(item) >= GetCount()) return;
    // The background and the text colour of the selected state are already set up by the base.
    wxFont font = GetFont();
    if (IsItemBold(item)) font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    wxRect area = rect;
    area.Deflate(1, 0);
    wxDCClipper clip(dc, area);
    const wxString text = GetString(static_cast<unsigned>(item));
    // Measured after SetFont, so a bold item is centred by its own height: text 14 high in an area
    // of 20 starts 3 below its top.
    const int height = dc.GetTextExtent(text).y;
    dc.DrawText(text, area.x, area.y + (area.height - height) / 2);
}
