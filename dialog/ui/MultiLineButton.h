#pragma once
// A push button whose label wraps at word boundaries to the button's width, besides breaking
// at its own line breaks. GetLabel gives the label as set, not as wrapped.

#include <wx/button.h>

namespace qor::ui {

class CMultiLineButton final : public wxButton {
public:
    CMultiLineButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size);

    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_text; }

private:
    void Rewrap();

    wxString m_text;
    int m_wrappedFor = -1;  // the width the shown label was wrapped to
};

}  // namespace qor::ui
