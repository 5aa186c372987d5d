/*
 * Applies the anchor arithmetic of CChildLayout to live windows. Attach records the client size
 * and the children's rectangles, SetAnchor then changes how a recorded child follows, and each
 * size event runs Resize, which moves the children to the rectangles m_layout returns. To m_layout
 * a child is just a key made from its address.
 */
#include "dialog/ui/WxChildLayout.h"

#include "dialog/ui/Grippie.h"

#include <wx/bookctrl.h>
#include <wx/toplevel.h>
#include <wx/wupdlock.h>

#include <algorithm>

namespace {

CChildLayout::ChildKey KeyOf(const wxWindow* child)
{
    return reinterpret_cast<CChildLayout::ChildKey>(child);
}

}  // namespace

CWxChildLayout::~CWxChildLayout()
{
    if (m_window) m_window->Unbind(wxEVT_SIZE, &CWxChildLayout::OnSize, this);
}

void CWxChildLayout::Attach(wxWindow* window)
{
    // Attaching again moves the handler to the new window; without this the old window's size
    // events would still reach the layout.
    if (m_window) m_window->Unbind(wxEVT_SIZE, &CWxChildLayout::OnSize, this);
    m_window = window;
    m_layout.Attach({});
    if (window == nullptr) return;

    const bool isPage = window->GetParent() != nullptr && dynamic_cast<wxBookCtrlBase*>(window->GetParent()) != nullptr;
    if (!isPage) {
        if (window->IsTopLevel()) window->SetWindowStyleFlag(window->GetWindowStyleFlag() | wxRESIZE_BORDER);
        if (!m_grip) m_grip = new CGrippie(window);
    }

    // Client sizes throughout: the window manager adds its frame only once the window is
    // shown, so an outer size taken now would grow by the frame and push the controls out.
    const wxSize client = window->GetClientSize();
    m_layout.Attach({client.x, client.y});
    for (wxWindow* child : window->GetChildren()) {
        // Owned top-level windows are listed as children too, but they are placed on the screen
        // and not in the client area. The grip is moved by its own Reposition.
        if (child->IsTopLevel() || child == m_grip.get()) continue;
        const wxRect r = child->GetRect();
        m_layout.AddChild(KeyOf(child), {r.x, r.y, r.x + r.width, r.y + r.height});
    }
    if (window->IsTopLevel()) window->SetMinClientSize(client);
    window->Bind(wxEVT_SIZE, &CWxChildLayout::OnSize, this);
}

bool CWxChildLayout::SetAnchor(wxWindow* child, std::uint8_t horizontal, std::uint8_t vertical)
{
    return child != nullptr && m_layout.SetAnchor(KeyOf(child), horizontal, vertical);
}

bool CWxChildLayout::SetAnchor(int id, std::uint8_t horizontal, std::uint8_t vertical)
{
    if (!m_window) return false;
    // An id that is not found gives a null child, for which the other overload returns false.
    return SetAnchor(m_window->FindWindow(id), horizontal, vertical);
}

void CWxChildLayout::Resize()
{
    if (!m_window) return;
    const wxSize client = m_window->GetClientSize();
    const auto placements = m_layout.Resize({client.x, client.y});
    {
        // One repaint for the whole batch of moves.
        wxWindowUpdateLocker freeze(m_window.get());
        for (const CChildLayout::Placement& p : placements) {
            auto* child = reinterpret_cast<wxWindow*>(p.child);
            // A rectangle whose edges have crossed has a negative width or height, and SetSize
            // reads -1 as "use the default", so sizes stop at 0.
            child->SetSize(p.rect.left, p.rect.top, std::max(0, p.rect.Width()), std::max(0, p.rect.Height()));
        }
    }
    if (m_grip) m_grip->Reposition();
}

wxSize CWxChildLayout::GetMinTrackSize() const
{
    if (!m_window) return wxDefaultSize;
    const LayoutSize min = m_layout.GetMinTrackSize();
    return {min.width, min.height};
}

void CWxChildLayout::OnSize(wxSizeEvent& event)
{
    // Skipped so that wx's own handling of the size change runs as well.
    event.Skip();
    Resize();
}
