#pragma once
// A progress bar that can write its percentage over the bar.

#include <wx/control.h>

namespace qor::ui {

class CTextProgressCtrl final : public wxControl {
public:
    CTextProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetRange(int low, int high);
    void SetPos(int pos);
    int GetPos() const { return m_pos; }
    void SetShowText(bool show);
    // The text drawn over the bar ("42%"), or empty when the text is off.
    wxString GetBarText() const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    int Percent() const;

    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
    bool m_showText = false;
};

}  // namespace qor::ui
