/*
 * Draws a progress bar with an optional percentage and limits how often it repaints. The setters
 * that can alter the picture update m_state and then call Changed, which compares the picture the
 * bar should show with the one last painted and does nothing, paints at once or starts a one-shot
 * timer. PaintNow forces a paint, and OnPaint records in m_painted what was drawn, which the next
 * comparison relies on.
 */
#include "dialog/ui/TextProgressCtrl.h"

#include "dialog/ui/WxText.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace qor::ui {

CTextProgressCtrl::CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style; without it wx would also erase the
    // background before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_colours = Colours::OfSystem();
    Bind(wxEVT_PAINT, &CTextProgressCtrl::OnPaint, this);
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        m_colours = Colours::OfSystem();
        Refresh(false);
        event.Skip();
    });
    m_paintLater.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PaintNow(); });
}

void CTextProgressCtrl::SetRange(int lower, int upper)
{
    m_state.SetRange(lower, upper);
    Changed();
}

void CTextProgressCtrl::SetPos(int pos)
{
    m_state.SetPos(pos);
    Changed();
}

void CTextProgressCtrl::SetStep(int step)
{
    m_state.SetStep(step);
}

void CTextProgressCtrl::StepIt()
{
    m_state.StepIt();
    Changed();
}

void CTextProgressCtrl::SetShowText(bool show)
{
    m_state.SetShowText(show);
    Changed();
}

wxSize CTextProgressCtrl::DoGetBestSize() const
{
    return FromDIP(wxSize(100, 16));
}

CTextProgressCtrl::Colours CTextProgressCtrl::Colours::OfSystem()
{
    return {wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT),
            wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT),
            wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)};
}

CTextProgressCtrl::Picture CTextProgressCtrl::Current(int width) const
{
    // The width less 2 matches the one-pixel border that Draw takes off each side: a control 100
    // pixels wide has 98 to fill.
    return {m_state.FilledLength(width - 2), m_state.IsTextShown() ? m_state.Percent() : -1};
}

void CTextProgressCtrl::Changed()
{
    // Equal pictures need no paint, and a waiting one is cancelled because the bar is back to what
    // was last drawn.
    if (Current(GetClientSize().x) == m_painted) {
        if (m_paintLater.IsRunning()) m_paintLater.Stop();
        return;
    }
    const auto since = std::chrono::steady_clock::now() - m_paintedAt;
    // The remaining wait is rounded up so that the timer is not set short of the interval: 30.4 ms
    // after a paint it waits 70 ms, not 69.
    if (since >= kPaintInterval)
        PaintNow();
    else if (!m_paintLater.IsRunning())
        m_paintLater.StartOnce(
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(kPaintInterval - since).count()));
}

void CTextProgressCtrl::PaintNow()
{
    if (m_paintLater.IsRunning()) m_paintLater.Stop();
    m_paintedAt = std::chrono::steady_clock::now();
    // At once: the work that moves the bar usually holds this thread.
    Refresh(false);
    Update();
}

void CTextProgressCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect area = GetClientRect();
    Draw(dc, area);
    m_painted = Current(area.width);
}

void CTextProgressCtrl::Draw(wxDC& dc, const wxRect& all) const
{
    dc.SetPen(wxPen(m_colours.border));
    dc.SetBrush(wxBrush(m_colours.face));
    dc.DrawRectangle(all);

    const wxRect inner = wxRect(all).Deflate(1);
    wxRect filled = inner;
    filled.width = m_state.FilledLength(inner.width);
    wxRect rest = inner;
    rest.x += filled.width;
    rest.width -= filled.width;
    if (filled.width > 0) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_colours.bar));
        dc.DrawRectangle(filled);
    }

    const std::string text = m_state.Text();
    if (text.empty()) return;
    dc.SetFont(GetFont());
    const wxString label = ToWx(text);
    const wxSize extent = dc.GetTextExtent(label);
    const wxPoint at(inner.x + (inner.width - extent.x) / 2, inner.y + (inner.height - extent.y) / 2);
    // The label is drawn twice at one position, each time clipped to one part, so a digit lying
    // across the edge changes colour partway through.
    if (filled.width > 0) {
        wxDCClipper clip(dc, filled);
        dc.SetTextForeground(m_colours.barText);
        dc.DrawText(label, at);
    }
    if (rest.width > 0) {
        wxDCClipper clip(dc, rest);
        dc.SetTextForeground(m_colours.text);
        dc.DrawText(label, at);
    }
}

}  // namespace qor::ui
