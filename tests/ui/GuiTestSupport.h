#pragma once
// Helpers shared by the GUI tests, which run with wx started but no main loop.

#include <gtest/gtest.h>

#include <wx/utils.h>
#include <wx/window.h>

#include <optional>
#include <string>

namespace qorguitest {

// Handles the events that are waiting, a few rounds, as a main loop would.
void Flush();

// Handles events until the condition holds or two seconds have passed; simulated input goes
// through the display server and arrives a little later.
template <class Condition>
bool WaitFor(Condition condition)
{
    for (int i = 0; i < 200 && !condition(); ++i) {
        wxMilliSleep(10);
        Flush();
    }
    return condition();
}

// Presses a button the way a click does: its command event, from the button.
void Press(wxWindow* dialog, int id);

// The screen as it is now, saved as screenshots/NAME.png beside the test program, for a person
// to look at. A window given is repainted first, which also works from inside a run.
void Screenshot(const std::string& name, wxWindow* repaint = nullptr);

// Whether every pixel of the rectangle (screen coordinates) is white on the display itself, as
// a person sees it, whatever the windows believe they have painted; empty when the display
// cannot be read.
std::optional<bool> ScreenIsWhite(const wxRect& rect);

// The difference between the lightest and the darkest pixel of the rectangle on the display,
// each as the mean of its red, green and blue (0 to 255): a control's text, even greyed, stands
// out from its background, a control painted without it does not. Empty when the display cannot
// be read.
std::optional<int> ScreenContrast(const wxRect& rect);

// A window manager (openbox) on the test's display while it lives, so that windows get frames
// and title bars as on a desktop. Started() is false when it did not come up.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool Started() const { return m_started; }

private:
    int m_pid = -1;
    bool m_started = false;
};

template <class T>
T* Control(wxWindow* dialog, int id)
{
    auto* control = dynamic_cast<T*>(dialog->FindWindow(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

}  // namespace qorguitest
