#pragma once
// A progress bar that draws its position within its range and, once SetShowText(true) is
// called, its percentage centred on the bar: in the highlight's text colour over the filled
// part and in the window's text colour over the rest.

#include "dialog/ProgressBarState.h"

#include <wx/control.h>

class wxDC;

namespace qor::ui {

class CTextProgressCtrl final : public wxControl {
public:
    CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetRange(int lower, int upper);
    void SetPos(int pos);
    void SetStep(int step);
    void StepIt();
    void SetShowText(bool show);
    const CProgressBarState& State() const { return m_state; }
    // Draws the bar as it looks into `area` of any device context.
    void Draw(wxDC& dc, const wxRect& area) const;

    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void Changed(const CProgressBarState& before);

    CProgressBarState m_state;
};

}  // namespace qor::ui
