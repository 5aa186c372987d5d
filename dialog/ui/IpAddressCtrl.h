#pragma once
// An IPv4 address field: four number boxes of 0 to 255 between dots. Typing a dot or a
// third digit moves on to the next box; Backspace in an empty box moves back.

#include "dialog/DialogView.h"

#include <wx/panel.h>

#include <array>

class wxTextCtrl;

namespace qor::ui {

class CIpAddressCtrl final : public wxPanel {
public:
    CIpAddressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetAddress(const IpAddress& address);
    // Blank boxes read as 0.
    IpAddress GetAddress() const;
    void ClearAddress();
    // The four boxes, for tests that type into them.
    wxTextCtrl* Field(int index) const { return m_fields[static_cast<std::size_t>(index)]; }

    bool Enable(bool enable = true) override;
    void SetFocus() override;
    bool AcceptsFocus() const override { return false; }

private:
    void OnChar(wxKeyEvent& event, int index);
    void OnText(int index);
    void OnFieldLeft(wxFocusEvent& event, int index);

    std::array<wxTextCtrl*, 4> m_fields{};
};

}  // namespace qor::ui
