// The progress window through the test view: its owner disabled exactly while it is open, one
// pending event handled per position, Escape and the close box asking the work to stop while
// Enter does nothing, and the busy animation that leaves the bar to itself and has stopped
// before the window goes.

#include "views/DlgProgressDlg.h"

#include "resources/ViewerTemplates.h"
#include "tests/support/FakeDialogView.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace qor::progress_ids;
using qortest::FakeDialogView;

constexpr std::array kOwnerRows{
    qor::ControlRow(100, qor::ControlKind::Button, "Work", {7, 7, 50, 14}),
};
constexpr qor::DialogTemplate kOwner{900, "Owner", 100, 40, qor::dialog_style::kNone, kOwnerRows};

class ProgressWindow : public ::testing::Test {
protected:
    ProgressWindow()
    {
        owner.Open(ownerBehaviour);
        owner.onDispatchPending = [this] { ++dispatched; };
    }

    qor::CDialogBehaviour ownerBehaviour;
    FakeDialogView owner{kOwner};
    int dispatched = 0;
};

TEST_F(ProgressWindow, ShowsItsLinesAndBarOverADisabledOwnerUntilClosed)
{
    {
        CDlgProgressDlg progress(owner, "Reading", false);
        FakeDialogView* window = owner.Modeless();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->Template().id, 1998);
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_EQ(window->GetText(kTitle), "Reading");
        EXPECT_EQ(window->GetText(kStatus), "");
        EXPECT_EQ(window->GetText(kDetail), "");
        EXPECT_TRUE(window->Progress(kBar).IsTextShown());

        progress.SetProgressRange(0, 250);
        progress.SetStatusText("Reading 1 of 250 records...");
        EXPECT_EQ(window->Progress(kBar).GetUpper(), 250);
        EXPECT_EQ(window->Progress(kBar).GetPos(), 0);
        for (std::uint32_t pos : {50u, 125u, 250u}) progress.SetProgressPos(pos);
        EXPECT_EQ(window->Progress(kBar).GetPos(), 250);
        EXPECT_EQ(window->Progress(kBar).Text(), "100%");
        EXPECT_EQ(window->GetText(kStatus), "Reading 1 of 250 records...");
        // One pending event per position, none for the other calls.
        EXPECT_EQ(dispatched, 3);

        // A new range (the next read) shows its first status at once, within the interval
        // that holds back the statuses of one read.
        progress.SetProgressRange(0, 150000);
        progress.SetStatusText("Reading 1 of 150000 records...");
        EXPECT_EQ(window->GetText(kStatus), "Reading 1 of 150000 records...");
        EXPECT_FALSE(owner.IsWindowEnabled());

        progress.CloseProgress();
        EXPECT_TRUE(owner.IsWindowEnabled());
        EXPECT_EQ(owner.Modeless(), nullptr);
    }
    // The destructor's close changes nothing more.
    EXPECT_TRUE(owner.IsWindowEnabled());

    CDlgProgressDlg plain(owner, "", true);
    EXPECT_FALSE(owner.Modeless()->Progress(kBar).IsTextShown());
}

TEST_F(ProgressWindow, EscapeOrTheCloseBoxAsksTheWorkToStopAndEnterDoesNothing)
{
    for (const bool closeBox : {false, true}) {
        CDlgProgressDlg progress(owner, "", false);
        progress.SetProgressRange(0, 100);
        int stops = 0;
        progress.SetStopHandler([&] { ++stops; });
        dispatched = 0;
        owner.onDispatchPending = [&] {
            ++dispatched;
            if (dispatched == 1) owner.Modeless()->PressEnter();
            if (dispatched == 2 && closeBox) owner.Modeless()->CloseBox();
            if (dispatched == 2 && !closeBox) owner.Modeless()->PressEscape();
            if (dispatched == 3) owner.Modeless()->PressEscape();
        };
        std::uint32_t pos = 1;
        progress.SetProgressPos(pos);
        EXPECT_FALSE(progress.StopRequested()) << "Enter";
        while (!progress.StopRequested() && pos < 100) progress.SetProgressPos(++pos);
        EXPECT_EQ(pos, 2u) << closeBox;
        // The window stays, saying so, until the work closes it; a second Escape changes nothing.
        progress.SetProgressPos(++pos);
        ASSERT_TRUE(progress.IsOpen());
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_EQ(owner.Modeless()->GetText(kDetail), "Stopping...");
        EXPECT_EQ(stops, 1);
        progress.CloseProgress();
        EXPECT_EQ(owner.Modeless(), nullptr);
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
}

TEST_F(ProgressWindow, TheBusyAnimationStepsTheBarAloneAndHasStoppedBeforeTheWindowGoes)
{
    CDlgProgressDlg progress(owner, "", false);
    progress.SetStatusText("Loading Graph...");
    progress.StartBusyAnimation();
    FakeDialogView* window = owner.Modeless();
    ASSERT_NE(window, nullptr);
    const int period = window->TimerPeriod(CDlgProgressDlg::kBusyTimer);
    EXPECT_GT(period, 0);
    window->FireTimer(CDlgProgressDlg::kBusyTimer);
    window->FireTimer(CDlgProgressDlg::kBusyTimer);
    EXPECT_EQ(window->Progress(kBar).GetPos(), 2);

    // A second start changes nothing; the progress calls leave the bar alone.
    progress.StartBusyAnimation();
    progress.SetProgressRange(0, 10);
    progress.SetProgressPos(7);
    EXPECT_EQ(window->Progress(kBar).GetPos(), 2);
    EXPECT_EQ(window->Progress(kBar).GetUpper(), 100);
    EXPECT_EQ(dispatched, 0);
    // Round and round.
    for (int i = 0; i < 99; ++i) window->FireTimer(CDlgProgressDlg::kBusyTimer);
    EXPECT_EQ(window->Progress(kBar).GetPos(), 0);
    EXPECT_EQ(window->GetText(kStatus), "Loading Graph...");

    // While the queue is drained on closing, the window is still there and its animation over.
    int timerWhileDraining = -1;
    owner.onDispatchPending = [&] {
        if (owner.Modeless() != nullptr) timerWhileDraining = owner.Modeless()->TimerPeriod(CDlgProgressDlg::kBusyTimer);
    };
    progress.CloseProgress();
    EXPECT_EQ(timerWhileDraining, 0);
    EXPECT_FALSE(progress.IsBusy());
    EXPECT_EQ(owner.Modeless(), nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

}  // namespace
