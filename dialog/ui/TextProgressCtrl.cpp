#include "dialog/ui/TextProgressCtrl.h"

#include "dialog/ui/WxText.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace qor::ui {

CTextProgressCtrl::CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTextProgressCtrl::OnPaint, this);
}

void CTextProgressCtrl::SetRange(int lower, int upper)
{
    const CProgressBarState before = m_state;
    m_state.SetRange(lower, upper);
    Changed(before);
}

void CTextProgressCtrl::SetPos(int pos)
{
    const CProgressBarState before = m_state;
    m_state.SetPos(pos);
    Changed(before);
}

void CTextProgressCtrl::SetStep(int step)
{
    m_state.SetStep(step);
}

void CTextProgressCtrl::StepIt()
{
    const CProgressBarState before = m_state;
    m_state.StepIt();
    Changed(before);
}

void CTextProgressCtrl::SetShowText(bool show)
{
    const CProgressBarState before = m_state;
    m_state.SetShowText(show);
    Changed(before);
}

wxSize CTextProgressCtrl::DoGetBestSize() const
{
    return FromDIP(wxSize(100, 16));
}

void CTextProgressCtrl::Changed(const CProgressBarState& before)
{
    // A transfer moves the bar after every block: repaint only when the picture changes, and
    // at once, since the run holds this thread.
    const int width = GetClientSize().x - 2;
    if (before.FilledLength(width) == m_state.FilledLength(width) && before.Text() == m_state.Text()) return;
    Refresh(false);
    Update();
}

void CTextProgressCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc, GetClientRect());
}

void CTextProgressCtrl::Draw(wxDC& dc, const wxRect& all) const
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour bar = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);

    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(all);

    const wxRect inner = wxRect(all).Deflate(1);
    wxRect filled = inner;
    filled.width = m_state.FilledLength(inner.width);
    wxRect rest = inner;
    rest.x += filled.width;
    rest.width -= filled.width;
    if (filled.width > 0) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(bar));
        dc.DrawRectangle(filled);
    }

    const std::string text = m_state.Text();
    if (text.empty()) return;
    dc.SetFont(GetFont());
    const wxString label = ToWx(text);
    const wxSize extent = dc.GetTextExtent(label);
    const wxPoint at(inner.x + (inner.width - extent.x) / 2, inner.y + (inner.height - extent.y) / 2);
    if (filled.width > 0) {
        wxDCClipper clip(dc, filled);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        dc.DrawText(label, at);
    }
    if (rest.width > 0) {
        wxDCClipper clip(dc, rest);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        dc.DrawText(label, at);
    }
}

}  // namespace qor::ui
