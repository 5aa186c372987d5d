// The real progress window: its template's look (no caption, centred lines, the bar with its
// percentage) centred over a disabled owner, a real Escape heard through the one event handled
// per position and stopping the work while a real Enter does not, and the busy animation moving
// the bar while the event loop runs.

#include "views/DlgProgressDlg.h"

#include "dialog/ui/TextProgressCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "resources/ViewerTemplates.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <array>

namespace {

using namespace qor::progress_ids;
using namespace qorguitest;

constexpr std::array kOwnerRows{
    qor::ControlRow(100, qor::ControlKind::Button, "Work", {7, 7, 50, 14}),
};
constexpr qor::DialogTemplate kOwner{900, "Progress owner", 300, 160, qor::dialog_style::kNone, kOwnerRows};

qor::ui::CTemplateDialog* ProgressWindow()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<qor::ui::CTemplateDialog*>(w); d != nullptr && d->Template().id == 1998 && d->IsShown())
            return d;
    return nullptr;
}

class ProgressWindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_view = qor::ui::OpenModelessDialog(nullptr, kOwner, m_owner);
        m_window = m_view->Window();
        ASSERT_TRUE(WaitFor([&] { return m_window->IsShownOnScreen(); }));
    }
    void TearDown() override
    {
        m_view.reset();
        Flush();
    }

    qor::CDialogBehaviour m_owner;
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    qor::ui::CTemplateDialog* m_window = nullptr;
    int m_ownerPaints = 0;
};

TEST_F(ProgressWindowOnScreen, LooksAsItsTemplateSaysOverADisabledOwner)
{
    CDlgProgressDlg progress(*m_view, "Title line", false);
    qor::ui::CTemplateDialog* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->HasFlag(wxCAPTION));
    EXPECT_EQ(window->GetClientSize(), window->ConvertDialogToPixels(wxSize(241, 65)));
    EXPECT_FALSE(m_window->IsEnabled());
    const wxRect owner = m_window->GetScreenRect();
    const wxRect own = window->GetScreenRect();
    EXPECT_NEAR(own.x + own.width / 2, owner.x + owner.width / 2, 2);
    EXPECT_NEAR(own.y + own.height / 2, owner.y + owner.height / 2, 2);
    for (int id : {kTitle, kStatus, kDetail})
        EXPECT_TRUE(window->FindWindow(id)->HasFlag(wxALIGN_CENTRE_HORIZONTAL)) << id;
    EXPECT_EQ(window->FindWindow(kTitle)->GetLabel(), "Title line");

    progress.SetProgressRange(0, 150000);
    progress.SetStatusText("Reading 75000 of 150000 records...");
    progress.SetProgressPos(75000);
    auto* bar = dynamic_cast<qor::ui::CTextProgressCtrl*>(window->FindWindow(kBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->State().Text(), "50%");
    ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
    Screenshot("progress-window");

    progress.CloseProgress();
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_TRUE(m_window->IsEnabled());
}

TEST_F(ProgressWindowOnScreen, EscapeDuringTheWorkStopsItAndEnterDoesNot)
{
    CDlgProgressDlg progress(*m_view, "", false);
    qor::ui::CTemplateDialog* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
    // Without a window manager the keyboard follows the pointer.
    wxUIActionSimulator user;
    user.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
    window->Raise();
    WaitFor([&] { return window->IsActive(); });

    // The work runs inside an event loop, as it does in the program, and looks at the stop after
    // every step.
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    progress.SetProgressRange(0, 400);
    constexpr std::uint32_t kEnterAt = 20;
    constexpr std::uint32_t kEscapeAt = 120;
    std::uint32_t stoppedAt = 0;
    for (std::uint32_t pos = 1; pos <= 400 && stoppedAt == 0; ++pos) {
        if (pos == kEnterAt) user.Char(WXK_RETURN);
        if (pos == kEscapeAt) user.Char(WXK_ESCAPE);
        progress.SetProgressPos(pos);
        if (progress.StopRequested()) stoppedAt = pos;
        wxMilliSleep(5);
    }
    // The key reaches the window through the events of the steps right after it.
    EXPECT_GE(stoppedAt, kEscapeAt);
    EXPECT_LT(stoppedAt, kEscapeAt + 40);
    ASSERT_TRUE(progress.IsOpen());
    auto* detail = dynamic_cast<wxStaticText*>(window->FindWindow(kDetail));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->GetLabel(), "Stopping...");
    progress.CloseProgress();
    EXPECT_FALSE(progress.IsOpen());
    EXPECT_TRUE(m_window->IsEnabled());
}

TEST_F(ProgressWindowOnScreen, TheBusyAnimationMovesTheBarWhileTheLoopRuns)
{
    CDlgProgressDlg progress(*m_view, "", true);
    progress.SetStatusText("Loading Graph...");
    progress.StartBusyAnimation();
    auto* bar = dynamic_cast<qor::ui::CTextProgressCtrl*>(ProgressWindow()->FindWindow(kBar));
    ASSERT_NE(bar, nullptr);
    std::vector<int> seen{bar->State().GetPos()};
    for (int i = 0; i < 30; ++i) {
        wxMilliSleep(20);
        Flush();
        if (bar->State().GetPos() != seen.back()) seen.push_back(bar->State().GetPos());
    }
    EXPECT_GE(seen.size(), 4u);
    progress.CloseProgress();
    EXPECT_FALSE(progress.IsBusy());
    EXPECT_EQ(ProgressWindow(), nullptr);
}

// The owner is disabled and goes behind the progress window: it is redrawn for that, not
// faded frame by frame while the work handles one event per step.
TEST_F(ProgressWindowOnScreen, ItsOwnerIsRedrawnForTheChangeNotFadedFrameByFrame)
{
    // The window outlives this test's body; the fixture outlives the window.
    m_window->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
        ++m_ownerPaints;
        event.Skip();
    });
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    CDlgProgressDlg progress(*m_view, "", false);
    progress.SetProgressRange(0, 100);
    for (std::uint32_t pos = 1; pos <= 100; ++pos) {
        wxMilliSleep(4);
        progress.SetProgressPos(pos);
    }
    progress.CloseProgress();
    // Seen at least once, while the work runs, and never a fade's frames.
    EXPECT_GE(m_ownerPaints, 1);
    EXPECT_LE(m_ownerPaints, 4);
}

}  // namespace
