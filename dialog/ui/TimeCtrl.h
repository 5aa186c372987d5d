#pragma once
// A time of day picker that always shows the 24-hour clock as "HH:mm:ss", whatever the
// locale: a text box that takes digits and colons, where Up and Down step the hours, minutes
// or seconds under the caret (from the last good time while the text is none). A text that is
// no time of day stays as typed and reads as none, so that the window can refuse it rather than
// go on with a time the user no longer sees.

#include <wx/textctrl.h>

#include <optional>

namespace qor::ui {

class CTimeCtrl final : public wxTextCtrl {
public:
    CTimeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    void SetTime(int hour, int minute, int second);
    // False, with nothing set, while the text is no time of day.
    bool GetTime(int* hour, int* minute, int* second) const;

private:
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    // The seconds of the day the text shows.
    std::optional<int> Parse() const;
    void ShowSeconds(int seconds);

    int m_nSeconds = 0;  // the last good time, in seconds of the day
};

}  // namespace qor::ui
