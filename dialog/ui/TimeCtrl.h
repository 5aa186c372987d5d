#pragma once
// A time of day picker that always shows the 24-hour clock as "HH:mm:ss", whatever the
// locale: a text box that takes digits and colons, where Up and Down step the hours, minutes
// or seconds under the caret. A text that is no time of day goes back to the last good one
// when the box loses the focus, and reads as that meanwhile.

#include <wx/textctrl.h>

namespace qor::ui {

class CTimeCtrl final : public wxTextCtrl {
public:
    CTimeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetTime(int hour, int minute, int second);
    void GetTime(int* hour, int* minute, int* second) const;

private:
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    // The seconds of the day the text shows, or -1.
    int Parse() const;
    void ShowSeconds(int seconds);

    int m_nSeconds = 0;  // the last good time, in seconds of the day
};

}  // namespace qor::ui
