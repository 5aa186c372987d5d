#pragma once
// The size grip in a resizable window's bottom-right corner: drawn by us, it shows the
// diagonal sizing cursor and resizes its top-level window when dragged.

#include <wx/window.h>

class CGrippie final : public wxWindow {
public:
    static constexpr int kSize = 11;

    explicit CGrippie(wxWindow* parent);

    // Back to the parent's client bottom-right corner, shown.
    void Reposition();

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxPoint m_dragStart;
    wxSize m_startSize;
};
