// Pumping events from long work on real windows: an event that comes during the work (a timer
// here, as input would) is handled by the calls that follow, also right after a call that
// found nothing, and the drain handles everything that is due.

#include "dialog/ui/WxDialogView.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <array>

namespace {

using namespace qor;

constexpr std::array kRows{
    ControlRow(100, ControlKind::Static, "working", {7, 7, 50, 8}),
};
constexpr DialogTemplate kTemplate{920, "Work", 100, 30, dialog_style::kNone, kRows};

TEST(DispatchPending, EventsQueuedDuringWorkAreHandledByTheCallsThatFollow)
{
    CDialogBehaviour behaviour;
    auto view = ui::OpenModelessDialog(nullptr, kTemplate, behaviour);
    ASSERT_TRUE(qorguitest::WaitFor([&] { return view->Window()->IsShownOnScreen(); }));
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    view->DispatchAllPending(1000);

    int handled = 0;
    std::array<wxTimer, 4> timers;
    for (wxTimer& timer : timers) timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++handled; });

    // Work that pumps after every small step, as a read does after every 254 bytes.
    for (int expected = 1; expected <= 2; ++expected) {
        timers[static_cast<std::size_t>(expected - 1)].StartOnce(2);
        for (int step = 0; step < 4000 && handled < expected; ++step) {
            wxMicroSleep(50);
            view->DispatchPending();
        }
        EXPECT_EQ(handled, expected);
    }

    timers[2].StartOnce(1);
    timers[3].StartOnce(1);
    wxMilliSleep(20);
    view->DispatchAllPending(1000);
    EXPECT_EQ(handled, 4);
}

}  // namespace
