#include "dialog/ui/Grippie.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

CGrippie::CGrippie(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(kSize, kSize), wxBORDER_NONE | wxCLIP_SIBLINGS)
{
    SetCursor(wxCursor(wxCURSOR_SIZENWSE));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CGrippie::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CGrippie::OnLeftDown, this);
    // A press soon after the last one arrives as a double click; it starts a drag all the same.
    Bind(wxEVT_LEFT_DCLICK, &CGrippie::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CGrippie::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CGrippie::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CGrippie::OnCaptureLost, this);
    Reposition();
}

void CGrippie::Reposition()
{
    const wxSize client = GetParent()->GetClientSize();
    SetSize(client.x - kSize, client.y - kSize, kSize, kSize);
    Show();
    Raise();
}

void CGrippie::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    // Three diagonal ridges, each a shadow line under a light one.
    const wxPen shadow(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    const wxPen light(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    for (int offset = 2; offset < kSize; offset += 4) {
        dc.SetPen(shadow);
        dc.DrawLine(offset, kSize, kSize, offset);
        dc.SetPen(light);
        dc.DrawLine(offset + 1, kSize, kSize, offset + 1);
    }
}

// Positions are taken from the pointer on the screen: the grip itself moves while it is dragged.
void CGrippie::OnLeftDown(wxMouseEvent&)
{
    wxWindow* top = wxGetTopLevelParent(this);
    if (top == nullptr) return;
    m_dragStart = wxGetMousePosition();
    m_startSize = top->GetSize();
    CaptureMouse();
}

void CGrippie::OnMotion(wxMouseEvent& event)
{
    if (!HasCapture() || !event.LeftIsDown()) return;
    wxWindow* top = wxGetTopLevelParent(this);
    const wxPoint now = wxGetMousePosition();
    const wxSize min = top->GetMinSize();
    wxSize size = m_startSize + wxSize(now.x - m_dragStart.x, now.y - m_dragStart.y);
    size.x = std::max(size.x, min.x);
    size.y = std::max(size.y, min.y);
    top->SetSize(size);
}

void CGrippie::OnLeftUp(wxMouseEvent&)
{
    if (HasCapture()) ReleaseMouse();
}

void CGrippie::OnCaptureLost(wxMouseCaptureLostEvent&) {}
