#include "dialog/ui/TimeCtrl.h"

#include <cstdio>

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

void CTimeCtrl::GetTime(int* hour, int* minute, int* second) const
{
    const int parsed = Parse();
    const int seconds = parsed >= 0 ? parsed : m_nSeconds;
    *hour = seconds / 3600;
    *minute = seconds / 60 % 60;
    *second = seconds % 60;
}

int CTimeCtrl::Parse() const
{
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    char rest = 0;
    const std::string text = GetValue().utf8_string();
    if (std::sscanf(text.c_str(), "%2u:%2u:%2u%c", &hour, &minute, &second, &rest) != 3) return -1;
    if (hour > 23 || minute > 59 || second > 59) return -1;
    return static_cast<int>(hour * 3600 + minute * 60 + second);
}

void CTimeCtrl::ShowSeconds(int seconds)
{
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
    const int parsed = Parse();
    const int seconds = parsed >= 0 ? parsed : m_nSeconds;
    const long caret = GetInsertionPoint();
    const int unit = caret <= 2 ? 3600 : caret <= 5 ? 60 : 1;
    ShowSeconds(seconds + (key == WXK_UP ? unit : -unit));
    SetInsertionPoint(caret);
}

void CTimeCtrl::OnKillFocus(wxFocusEvent& event)
{
    const int parsed = Parse();
    ShowSeconds(parsed >= 0 ? parsed : m_nSeconds);
    event.Skip();
}

}  // namespace qor::ui
