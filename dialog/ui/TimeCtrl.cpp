/*
 * Edits a time of day as text and keeps the last valid value in m_nSeconds. Parse reads the text
 * without changing anything, while ShowSeconds is the one place that stores the value and rewrites
 * the text, reached from SetTime, the arrow keys and the loss of focus.
 */
#include "dialog/ui/TimeCtrl.h"

#include "dialog/TimeOfDayText.h"

namespace qor::ui {

namespace {

constexpr int kDay = 24 * 3600;

}  // namespace

CTimeCtrl::CTimeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, id, "00:00:00", pos, size, wxTE_PROCESS_ENTER)
{
    SetMaxLength(8);
    Bind(wxEVT_CHAR, &CTimeCtrl::OnChar, this);
    Bind(wxEVT_KEY_DOWN, &CTimeCtrl::OnKeyDown, this);
    Bind(wxEVT_KILL_FOCUS, &CTimeCtrl::OnKillFocus, this);
}

void CTimeCtrl::SetTime(int hour, int minute, int second)
{
    ShowSeconds(hour * 3600 + minute * 60 + second);
}

bool CTimeCtrl::GetTime(int* hour, int* minute, int* second) const
{
    const std::optional<int> seconds = Parse();
    if (!seconds) return false;
    *hour = *seconds / 3600;
    *minute = *seconds / 60 % 60;
    *second = *seconds % 60;
    return true;
}

std::optional<int> CTimeCtrl::Parse() const
{
    const std::optional<PickerTime> time = ParseTimeOfDay(GetValue().utf8_string());
    if (!time) return std::nullopt;
    return time->hour * 3600 + time->minute * 60 + time->second;
}

void CTimeCtrl::ShowSeconds(int seconds)
{
    // The second remainder brings negative values into the day too: one second below midnight, -1,
    // becomes 86399 and shows as 23:59:59.
    m_nSeconds = ((seconds % kDay) + kDay) % kDay;
    ChangeValue(wxString::Format("%02d:%02d:%02d", m_nSeconds / 3600, m_nSeconds / 60 % 60, m_nSeconds % 60));
}

void CTimeCtrl::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Editing and moving keys pass; of the printable ones only digits and the colon.
    if (key < WXK_SPACE || key == WXK_DELETE || key > WXK_START || (key >= '0' && key <= '9') || key == ':')
        event.Skip();
}

void CTimeCtrl::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key != WXK_UP && key != WXK_DOWN) {
        event.Skip();
        return;
    }
    const int seconds = Parse().value_or(m_nSeconds);
    const long caret = GetInsertionPoint();
    // In HH:mm:ss the caret positions 0 to 2 touch the hours, 3 to 5 the minutes and later ones
    // the seconds.
    const int unit = caret <= 2 ? 3600 : caret <= 5 ? 60 : 1;
    ShowSeconds(seconds + (key == WXK_UP ? unit : -unit));
    // Rewriting the text can move the caret, so it is put back for the next key press to step the
    // same unit.
    SetInsertionPoint(caret);
}

void CTimeCtrl::OnKillFocus(wxFocusEvent& event)
{
    // A time typed short ("6:5:0") shows in full; any other text stays for the window to refuse.
    if (const std::optional<int> seconds = Parse()) ShowSeconds(*seconds);
    event.Skip();
}

}  // namespace qor::ui
