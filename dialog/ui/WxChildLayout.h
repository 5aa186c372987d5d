#pragma once
// The child-window layout on real windows: records a window's children when attached, places
// them by their anchors on every size change (in one frozen batch), keeps the window from
// shrinking below its attach-time size, and gives a top-level window a size grip. Window sizes
// are client sizes: a window manager frames a window only once it is shown.

#include "dialog/ChildLayout.h"

#include <wx/weakref.h>
#include <wx/window.h>

class CGrippie;

class CWxChildLayout {
public:
    CWxChildLayout() = default;
    ~CWxChildLayout();
    CWxChildLayout(const CWxChildLayout&) = delete;
    CWxChildLayout& operator=(const CWxChildLayout&) = delete;

    // Records the window and its children (fixed anchors) and follows its size changes from
    // now on. A page of a notebook or property sheet gets no grip and no resizable border.
    // GTK fixes whether a window may shrink when it is made, so a window that should shrink
    // must be made with wxRESIZE_BORDER (resizable templates are); here it is only added.
    void Attach(wxWindow* window);
    bool SetAnchor(wxWindow* child, std::uint8_t horizontal, std::uint8_t vertical);
    // Looks the child up by id in the attached window.
    bool SetAnchor(int id, std::uint8_t horizontal, std::uint8_t vertical);
    // Places every recorded child for the window's current size.
    void Resize();
    // The attach-time client size; wxDefaultSize when no window is attached any more.
    wxSize GetMinTrackSize() const;
    bool HasGrip() const { return m_grip.get() != nullptr; }

private:
    void OnSize(wxSizeEvent& event);

    wxWeakRef<wxWindow> m_window;
    wxWeakRef<CGrippie> m_grip;
    CChildLayout m_layout;
};
