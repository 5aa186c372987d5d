/*
 * Draws a progress bar with an optional percentage in its middle. The setters keep the position
 * inside the range and ask for a repaint; OnPaint then derives both the filled width and the text
 * from Percent, so the two agree.
 */
#include "resources/ui/TextProgressCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

namespace qor::ui {

CTextProgressCtrl::CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE)
{
    // wxAutoBufferedPaintDC requires this style: OnPaint covers the whole area itself, and no
    // background is erased before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTextProgressCtrl::OnPaint, this);
}

void CTextProgressCtrl::SetRange(int low, int high)
{
    m_low = low;
    // An upper end below the lower one is raised to it. This gives an empty range and keeps the
    // bounds in the order std::clamp demands.
    m_high = std::max(low, high);
    m_pos = std::clamp(m_pos, m_low, m_high);
    Refresh();
}

void CTextProgressCtrl::SetPos(int pos)
{
    m_pos = std::clamp(pos, m_low, m_high);
    Refresh();
}

void CTextProgressCtrl::SetShowText(bool show)
{
    m_showText = show;
    Refresh();
}

int CTextProgressCtrl::Percent() const
{
    // An empty range counts as 0 percent and would otherwise divide by zero.
    if (m_high == m_low) return 0;
    // The product is formed in long long, since 30,000,000 * 100 exceeds an int. The result is
    // cut, not rounded: 2 of 3 gives 66.
    return static_cast<int>(static_cast<long long>(m_pos - m_low) * 100 / (m_high - m_low));
}

wxString CTextProgressCtrl::GetBarText() const
{
    return m_showText ? wxString::Format("%d%%", Percent()) : wxString();
}

wxSize CTextProgressCtrl::DoGetBestSize() const
{
    return FromDIP(wxSize(100, 16));
}

void CTextProgressCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect all = GetClientRect();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(all);

    wxRect done = all;
    done.Deflate(1);
    // With 148 pixels inside the border, 42 percent fills 148 * 42 / 100 = 62.
    done.width = done.width * Percent() / 100;
    if (done.width > 0) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(done);
    }

    const wxString text = GetBarText();
    if (text.empty()) return;
    dc.SetFont(GetFont());
    const wxSize extent = dc.GetTextExtent(text);
    const wxPoint at(all.x + (all.width - extent.x) / 2, all.y + (all.height - extent.y) / 2);
    // The part of the text over the filled bar takes the highlight's text colour.
    {
        // The same text is drawn twice at the same place, each time clipped to one side of the
        // bar's end, so a digit on the edge changes colour midway.
        wxDCClipper clip(dc, wxRect(done.GetRight() + 1, all.y, all.width, all.height));
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        dc.DrawText(text, at);
    }
    if (done.width > 0) {
        wxDCClipper clip(dc, done);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        dc.DrawText(text, at);
    }
}

}  // namespace qor::ui
