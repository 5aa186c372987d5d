/*
 * Checks on real wx windows how CWxChildLayout moves and stretches anchored children, and when it
 * adds a CGrippie for resizing. The dialog gets its size before Attach, because the client size at
 * that moment becomes the minimum and later growth is measured from it. The grip itself is reached
 * through GripOf, which searches the window's children.
 */
#include "dialog/ui/Grippie.h"
#include "dialog/ui/WxChildLayout.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

using namespace qorguitest;

namespace {

// Searches direct children only and returns the first grip, or null when there is none, which is
// the answer the notebook test wants.
CGrippie* GripOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* grip = dynamic_cast<CGrippie*>(child)) return grip;
    return nullptr;
}

}  // namespace

TEST(WxChildLayout, ControlsFollowTheirAnchorsWhenTheDialogIsResized)
{
    wxDialog dialog(nullptr, wxID_ANY, "layout", wxDefaultPosition, wxSize(400, 300));
    auto* stretch = new wxButton(&dialog, 101, "stretch", wxPoint(10, 10), wxSize(100, 50));
    auto* move = new wxButton(&dialog, 102, "move", wxPoint(200, 100), wxSize(80, 30));
    auto* fixed = new wxButton(&dialog, 103, "fixed", wxPoint(10, 200), wxSize(80, 30));
    dialog.Show();
    Flush();
    const wxSize initial = dialog.GetClientSize();

    CWxChildLayout layout;
    layout.Attach(&dialog);
    EXPECT_TRUE(layout.SetAnchor(101, 6, 6));
    EXPECT_TRUE(layout.SetAnchor(move, 5, 5));
    EXPECT_FALSE(layout.SetAnchor(999, 6, 6));
    EXPECT_TRUE(layout.HasGrip());
    EXPECT_EQ(layout.GetMinTrackSize(), initial);
    EXPECT_EQ(dialog.GetMinClientSize(), initial);

    // The client grows by 100 by 50. The button anchored 6, 6 takes this as size, 100x50 becoming
    // 200x100; the one anchored 5, 5 takes it as movement, (200, 100) becoming (300, 150); the one
    // without an anchor stays.
    dialog.SetClientSize(initial + wxSize(100, 50));
    Flush();
    layout.Resize();
    EXPECT_EQ(stretch->GetRect(), wxRect(10, 10, 200, 100));
    EXPECT_EQ(move->GetRect(), wxRect(300, 150, 80, 30));
    EXPECT_EQ(fixed->GetRect(), wxRect(10, 200, 80, 30));

    CGrippie* grip = GripOf(&dialog);
    ASSERT_NE(grip, nullptr);
    const wxSize client = dialog.GetClientSize();
    EXPECT_EQ(grip->GetRect(), wxRect(client.x - CGrippie::kSize, client.y - CGrippie::kSize, CGrippie::kSize,
                                      CGrippie::kSize));
    EXPECT_TRUE(grip->IsShown());
    dialog.Hide();
}

TEST(WxChildLayout, DraggingTheGripResizesTheWindowButNotBelowItsMinimum)
{
    wxDialog dialog(nullptr, wxID_ANY, "grip", wxPoint(100, 100), wxSize(300, 200),
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    new wxButton(&dialog, wxID_ANY, "a control", wxPoint(10, 10));
    dialog.Show();
    Flush();
    CWxChildLayout layout;
    layout.Attach(&dialog);
    CGrippie* grip = GripOf(&dialog);
    ASSERT_NE(grip, nullptr);
    const wxSize initial = dialog.GetSize();

    // Drags the grip by the given distance and returns the window's size once it is there.
    const auto drag = [&](wxSize by, wxSize expected) {
        // Worked out anew for each drag, because the grip moves with the corner.
        const wxPoint centre = grip->GetScreenRect().GetPosition() + wxSize(CGrippie::kSize, CGrippie::kSize) / 2;
        wxUIActionSimulator user;
        user.MouseMove(centre);
        user.MouseDown();
        // The press must have been handled before the pointer moves on, or the move would not
        // count as a drag.
        EXPECT_TRUE(WaitFor([&] { return grip->HasCapture(); }));
        user.MouseMove(centre + by);
        // The outcome is not checked here: on a timeout the caller's comparison shows the size
        // actually reached.
        WaitFor([&] { return dialog.GetSize() == expected; });
        user.MouseUp();
        EXPECT_TRUE(WaitFor([&] { return !grip->HasCapture(); }));
        return dialog.GetSize();
    };
    EXPECT_EQ(drag(wxSize(60, 40), initial + wxSize(60, 40)), initial + wxSize(60, 40));
    // Drags add up: 60 - 30 leaves 30 and 40 - 20 leaves 20 over the initial size. The next one
    // would end 170 below it in width, so the minimum stops it.
    EXPECT_EQ(drag(wxSize(-30, -20), initial + wxSize(30, 20)), initial + wxSize(30, 20));
    EXPECT_EQ(drag(wxSize(-200, -200), initial), initial);
    dialog.Hide();
}

TEST(WxChildLayout, APageOfANotebookGetsNoGrip)
{
    wxDialog dialog(nullptr, wxID_ANY, "sheet", wxDefaultPosition, wxSize(400, 300));
    auto* book = new wxNotebook(&dialog, wxID_ANY);
    auto* page = new wxPanel(book);
    new wxButton(page, 201, "on the page", wxPoint(5, 5));
    book->AddPage(page, "Page");

    CWxChildLayout pageLayout;
    pageLayout.Attach(page);
    EXPECT_FALSE(pageLayout.HasGrip());
    EXPECT_EQ(GripOf(page), nullptr);
    EXPECT_TRUE(pageLayout.SetAnchor(201, 6, 6));

    CWxChildLayout dialogLayout;
    dialogLayout.Attach(&dialog);
    EXPECT_TRUE(dialogLayout.HasGrip());
    // The dialog was created with the default style, which has no resize border, so attaching must
    // have added the flag.
    EXPECT_TRUE(dialog.HasFlag(wxRESIZE_BORDER));
}
