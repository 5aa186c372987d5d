// The real viewer sheet with pages that use its buttons: the frame (tabs, Close at the bottom
// right, the page buttons at the top right level with the tabs, a size grip), a drag of the grip
// that grows the tab control and the pages with it, and a drag below the first size refused.

#include "views/FileDataSheet.h"

#include "dialog/ui/Grippie.h"
#include "dialog/ui/WxDialogView.h"
#include "resources/ViewerTemplates.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <array>

namespace {

using namespace qor::sheet_ids;
using namespace qorguitest;

// One static text is enough for a page here, as the test looks at the frame around the pages and
// not at their contents.
constexpr std::array kPageRows{
    qor::ControlRow(100, qor::ControlKind::Static, "a page", {7, 7, 50, 8}),
};
constexpr qor::DialogTemplate kPlain{901, "Plain", 439, 245, qor::dialog_style::kNone, kPageRows};
constexpr qor::DialogTemplate kTable{902, "Table", 439, 245, qor::dialog_style::kNone, kPageRows};
constexpr qor::DialogTemplate kChart{903, "Chart", 439, 245, qor::dialog_style::kNone, kPageRows};

// A page that answers with a fixed set of buttons, which lets the test choose what the sheet shows
// without real data behind it.
class ButtonPage final : public CViewerPage {
public:
    ButtonPage(const qor::DialogTemplate& page, SHEET_BUTTONS buttons) : CViewerPage(page, nullptr), m_buttons(std::move(buttons)) {}
    SHEET_BUTTONS GetSheetButtons() const override { return m_buttons; }

private:
    SHEET_BUTTONS m_buttons;
};

// Looks through the direct children by type and gives the first grip, or nullptr if the window has
// none.
CGrippie* GripOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
        if (auto* grip = dynamic_cast<CGrippie*>(child)) return grip;
    return nullptr;
}

TEST(FileDataSheetWindow, GrowsWithItsGripButNotBelowItsFirstSize)
{
    std::vector<std::unique_ptr<CViewerPage>> pages;
    pages.push_back(std::make_unique<ButtonPage>(kPlain, SHEET_BUTTONS{}));
    pages.push_back(std::make_unique<ButtonPage>(kTable, SHEET_BUTTONS{.bPrint = false, .bGraphType = false, .strGraphType = "", .bExport = true}));
    // The only page that asks for both Print and the graph toggle. It is made the active page
    // below, so that the places of the two buttons can be measured together.
    pages.push_back(std::make_unique<ButtonPage>(
        kChart, SHEET_BUTTONS{.bPrint = true, .bGraphType = true, .strGraphType = "Bar Graph"}));
    CFileDataSheet sheet("Data from LOG1.CSV", std::move(pages));
    auto view = qor::ui::OpenModelessDialog(nullptr, qor::FileDataSheetTemplate(), sheet);
    qor::ui::CTemplateDialog* window = view->Window();
    ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
    window->Raise();
    sheet.SetActivePage(2);
    sheet.UpdateSheetButtons();
    Flush();

    auto* book = dynamic_cast<wxNotebook*>(window->FindWindow(kTabControl));
    ASSERT_NE(book, nullptr);
    wxWindow* close = window->FindWindow(qor::kIdCancel);
    wxWindow* print = window->FindWindow(kPrint);
    wxWindow* toggle = window->FindWindow(kGraphType);
    EXPECT_EQ(window->GetTitle(), "Data from LOG1.CSV");
    EXPECT_TRUE(window->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(window->HasFlag(wxMAXIMIZE_BOX));
    EXPECT_EQ(close->GetLabel(), "Close");
    EXPECT_FALSE(window->FindWindow(qor::kIdOk)->IsShown());
    // Print at the tab control's right edge, the toggle just left of it, both within the tab row.
    EXPECT_TRUE(print->IsShown());
    EXPECT_EQ(print->GetRect().GetRight(), book->GetRect().GetRight());
    // GetRight is the last pixel inside a rectangle, so right + 1 equal to the other's left means
    // that the buttons touch without a gap or an overlap.
    EXPECT_EQ(toggle->GetRect().GetRight() + 1, print->GetRect().GetLeft());
    // The page's top is known in screen coordinates and is brought into those of the window's
    // client area, in which the button's rectangle is given.
    EXPECT_LT(print->GetRect().GetTop(), book->GetPage(2)->GetScreenPosition().y - window->GetClientAreaOrigin().y -
                                              window->GetScreenPosition().y);
    CGrippie* grip = GripOf(window);
    ASSERT_NE(grip, nullptr);
    Screenshot("viewer-sheet-frame");

    const wxSize initial = window->GetSize();
    // This minimum is what the second drag runs into.
    EXPECT_EQ(window->GetMinSize(), initial);
    const wxRect bookBefore = book->GetRect();
    const wxSize pageBefore = book->GetPage(2)->GetSize();
    const wxRect closeBefore = close->GetRect();
    const wxRect printBefore = print->GetRect();
    // Drags the grip by one distance and waits for the size expected from it. The grip's place is
    // read anew at each call, because it moves with the corner of the window.
    const auto drag = [&](wxSize by, wxSize expected) {
        const wxPoint centre = grip->GetScreenRect().GetPosition() + wxSize(CGrippie::kSize, CGrippie::kSize) / 2;
        wxUIActionSimulator user;
        user.MouseMove(centre);
        user.MouseDown();
        // The grip follows the mouse only once it has captured it, so a move sent earlier would be
        // lost.
        EXPECT_TRUE(WaitFor([&] { return grip->HasCapture(); }));
        user.MouseMove(centre + by);
        // The result is not checked here: a size that never comes just ends the wait, and the
        // button is still released. The comparisons after the call report it.
        WaitFor([&] { return window->GetSize() == expected; });
        user.MouseUp();
        EXPECT_TRUE(WaitFor([&] { return !grip->HasCapture(); }));
        Flush();
    };
    const wxSize more(120, 80);
    drag(more, initial + more);
    EXPECT_EQ(window->GetSize(), initial + more);
    EXPECT_EQ(book->GetRect(), wxRect(bookBefore.GetPosition(), bookBefore.GetSize() + more));
    EXPECT_EQ(book->GetPage(2)->GetSize(), pageBefore + more);
    EXPECT_EQ(close->GetPosition(), closeBefore.GetPosition() + more);
    // Print keeps to the right edge and so moves sideways only, while Close above moves in both
    // directions.
    EXPECT_EQ(print->GetPosition(), printBefore.GetPosition() + wxSize(more.x, 0));
    Screenshot("viewer-sheet-grown");

    // From 120 by 80 above the first size, this would end 280 by 220 below it. The window has to
    // stop at the first size.
    drag(wxSize(-400, -300), initial);
    EXPECT_EQ(window->GetSize(), initial);
    // The exact rectangles from before the first drag show that growing and shrinking leave no
    // offset behind.
    EXPECT_EQ(book->GetRect(), bookBefore);
    EXPECT_EQ(close->GetRect(), closeBefore);
    // The window is let go while the sheet it refers to still exists, and Flush handles its queued
    // deletion before the sheet leaves scope.
    view.reset();
    Flush();
}

}  // namespace
