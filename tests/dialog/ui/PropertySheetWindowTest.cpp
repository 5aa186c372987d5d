// The window pattern's sheets and new control rules on real windows: a tab control whose pages
// are made when first shown, a tab click the sheet may refuse, a sheet that grows to hold its
// largest page, Enter taken anywhere in a page, radio groups across other rows, digits-only
// and read-only multi-line edits, and a captionless window centred over its owner that closes
// on Escape.

#include "dialog/PropertySheet.h"
#include "dialog/RadioGroup.h"
#include "dialog/ui/WxDialogView.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace qor;
using namespace qorguitest;

// Runs a CPropertySheet with three journal-keeping pages, and a separate form, in real windows
// under simulated mouse and keyboard. The SheetWindow fixture adds the pages before it opens the
// window, then tests turn pages by clicks or keys and compare the sheet's index, the notebook's
// selection and the shared journal. The journal shows which pages were made and which commands
// reached them, in order. Input is handled later than it is sent, so expected changes are awaited.
// Pages and behaviours must outlive the views that call them.
constexpr int kTab = 100;
constexpr int kOther = 200;
constexpr int kGo = 201;
constexpr int kEdit = 202;

constexpr std::array kSheetRows{
    ControlRow(kTab, ControlKind::Tab, "", {7, 7, 150, 80}, style::kNone, {6, 6}),
    ControlRow(kIdOk, ControlKind::Button, "OK", {53, 92, 50, 14}, style::kHidden, {5, 5}),
    ControlRow(kIdCancel, ControlKind::Button, "Close", {107, 92, 50, 14}, style::kNone, {5, 5}),
};
// Resizable, so that the window can grow for the pages and be resized by a test.
constexpr DialogTemplate kSheet{810, "Sheet under test", 164, 113, dialog_style::kResizable, kSheetRows};

// Go is the default button and stands last, so Enter pressed in either of the other two controls
// has to travel to it.
constexpr std::array kAlphaRows{
    ControlRow(kOther, ControlKind::Button, "Other", {7, 7, 50, 14}),
    ControlRow(kEdit, ControlKind::Edit, "", {7, 27, 80, 30}, style::kMultiline | style::kReadOnly),
    ControlRow(kGo, ControlKind::Button, "Go", {7, 63, 50, 14}, style::kDefault),
};
// Larger than the sheet's tab control: the sheet has to grow.
constexpr DialogTemplate kAlpha{811, "Alpha", 260, 150, dialog_style::kEnterAnywhere, kAlphaRows};
constexpr std::array kBetaRows{
    ControlRow(kOther, ControlKind::Button, "Other", {7, 7, 50, 14}),
};
// Has no default button, in contrast to Alpha, so Enter is left to the control that has the focus.
constexpr DialogTemplate kBeta{812, "Beta", 100, 60, dialog_style::kNone, kBetaRows};
// A page that lays out its controls when the sheet resizes it: the list stretches.
constexpr int kList = 203;
constexpr std::array kGammaRows{
    ControlRow(kOther, ControlKind::Button, "Other", {7, 7, 50, 14}),
    ControlRow(kList, ControlKind::ListView, "", {7, 25, 86, 30}, style::kNone, {6, 6}),
};
constexpr DialogTemplate kGamma{813, "Gamma", 100, 60, dialog_style::kResizable, kGammaRows};

constexpr int kBar = 300;
constexpr std::array kBusyRows{
    ControlRow(kBar, ControlKind::Progress, "", {7, 7, 100, 14}),
};
// Without a caption there is no close box, which leaves Escape as the way to close it by hand.
constexpr DialogTemplate kBusy{814, "", 114, 28, dialog_style::kNoCaption | dialog_style::kCentred, kBusyRows};

using Journal = std::vector<std::string>;

// A page that writes its title with "init" or a command id into a journal shared by all pages, so
// one comparison covers which page acted and in what order. Setting refuseLeaving makes
// OnKillActive answer false, which holds the sheet on this page.
class JournalPage final : public CPropertyPage {
public:
    JournalPage(const DialogTemplate& page, Journal& journal) : CPropertyPage(page), m_journal(journal) {}
    void OnInitDialog() override { m_journal.push_back(std::string(Template().title) + " init"); }
    bool OnKillActive() override { return !refuseLeaving; }
    void OnCommand(int id) override { m_journal.push_back(std::string(Template().title) + " " + std::to_string(id)); }
    IDialogView& Sheet() const { return SheetView(); }
    bool refuseLeaving = false;

private:
    Journal& m_journal;
};

class RecordingBehaviour final : public CDialogBehaviour {
public:
    void OnCommand(int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

wxPoint Centre(const wxRect& r)
{
    // Halves are rounded down to whole pixels, one reason why the centring checks allow a
    // difference of 2.
    return r.GetPosition() + r.GetSize() / 2;
}

class SheetWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order of adding is the order of the tabs: Alpha is 0, Beta 1 and Gamma 2.
        for (JournalPage* page : {&alpha, &beta, &gamma}) sheet.AddPage(*page);
        view = ui::OpenModelessDialog(nullptr, kSheet, sheet);
        window = view->Window();
        book = dynamic_cast<wxNotebook*>(window->FindWindow(kTab));
        ASSERT_NE(book, nullptr);
        WaitFor([&] { return window->IsShownOnScreen(); });
        window->Raise();
        Flush();
    }
    void TearDown() override
    {
        // Closes the window while the sheet and its pages, which it calls, still exist.
        view.reset();
        Flush();
    }

    // A real click on the tab of a page, found by the notebook's own hit test.
    void ClickTab(int page)
    {
        // Tries points in the upper half of the notebook, 4 pixels apart across and 3 down, until
        // one lies on the wanted tab. This needs no knowledge of the tab's size, font or theme.
        const wxSize size = book->GetSize();
        for (int y = 2; y < size.y / 2; y += 3)
            for (int x = 2; x < size.x; x += 4)
                if (book->HitTest(wxPoint(x, y)) == page) {
                    wxUIActionSimulator user;
                    // Clicks one grid step further in than the first hit, which is at the tab's
                    // upper left edge. HitTest works in the notebook's coordinates and the pointer
                    // in the screen's, hence the conversion.
                    user.MouseMove(book->ClientToScreen(wxPoint(x + 4, y + 3)));
                    user.MouseClick();
                    Flush();
                    return;
                }
        ADD_FAILURE() << "no tab for page " << page;
    }

    void PressKey(int key)
    {
        // Without a window manager the keyboard follows the pointer.
        wxUIActionSimulator user;
        // Points at the middle of the window's top edge, 4 pixels down, away from the page's
        // controls.
        user.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(window->GetSize().x / 2, 4));
        user.Char(key);
        Flush();
    }

    // The pages keep a reference to it, so it is declared before them and destroyed after them.
    Journal journal;
    JournalPage alpha{kAlpha, journal};
    JournalPage beta{kBeta, journal};
    JournalPage gamma{kGamma, journal};
    CPropertySheet sheet{kTab};
    std::unique_ptr<ui::CWxDialogView> view;
    // Both this and book belong to view and are invalid once that is reset.
    ui::CTemplateDialog* window = nullptr;
    wxNotebook* book = nullptr;
};

TEST_F(SheetWindow, PagesAreMadeWhenFirstShownAndATabClickMayBeRefused)
{
    ASSERT_EQ(book->GetPageCount(), 3u);
    EXPECT_EQ(book->GetPageText(0), "Alpha");
    EXPECT_EQ(book->GetPageText(2), "Gamma");
    EXPECT_NE(book->GetPage(0)->FindWindow(kGo), nullptr);
    // A page not yet shown exists as an empty window behind its tab; its controls come with the
    // first visit.
    EXPECT_TRUE(book->GetPage(2)->GetChildren().empty());
    EXPECT_EQ(journal, (Journal{"Alpha init"}));
    Screenshot("sheet-first-page", window);

    ClickTab(2);
    EXPECT_TRUE(WaitFor([&] { return sheet.GetActiveIndex() == 2; }));
    EXPECT_EQ(book->GetSelection(), 2);
    EXPECT_NE(book->GetPage(2)->FindWindow(kOther), nullptr);
    // Going from the first page to the third must not make the one between.
    EXPECT_TRUE(book->GetPage(1)->GetChildren().empty());

    gamma.refuseLeaving = true;
    ClickTab(0);
    // Waits for a change that must not come, so that a late page turn would be noticed. The result
    // is ignored because the two checks that follow decide.
    WaitFor([&] { return book->GetSelection() != 2; });
    EXPECT_EQ(book->GetSelection(), 2);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    // The refused click left no trace, and Beta, never shown, has no entry.
    EXPECT_EQ(journal, (Journal{"Alpha init", "Gamma init"}));
}

// Ctrl+Tab and Ctrl+Page Down turn to the next page wherever the keyboard is, also in a list
// that takes Page Down itself; Shift+Ctrl+Tab and Ctrl+Page Up go back; both wrap round, and a
// page that refuses to be left stays.
TEST_F(SheetWindow, CtrlTabAndCtrlPageDownTurnThePagesFromAnyControl)
{
    struct Turn {
        const char* keys;
        int key;
        int modifiers;
        int page;
    };
    // The turns build on one another, starting at page 0: 1, 2, round to 0, back round to 2, then
    // 1. The test's last part relies on ending at Beta.
    const Turn turns[] = {
        {"Ctrl+Tab", WXK_TAB, wxMOD_CONTROL, 1},
        {"Ctrl+Page Down", WXK_PAGEDOWN, wxMOD_CONTROL, 2},
        {"Ctrl+Tab at the last page", WXK_TAB, wxMOD_CONTROL, 0},
        {"Shift+Ctrl+Tab at the first page", WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT, 2},
        {"Ctrl+Page Up", WXK_PAGEUP, wxMOD_CONTROL, 1},
    };
    wxUIActionSimulator user;
    for (const Turn& t : turns) {
        // The first control of the page has the keyboard: on Gamma that is its list.
        wxWindow* page = book->GetPage(static_cast<std::size_t>(book->GetSelection()));
        // Looked up anew each time, as a page's controls exist only once it has been shown.
        wxWindow* focus = page->FindWindow(sheet.GetActiveIndex() == 2 ? kList : kOther);
        ASSERT_NE(focus, nullptr) << t.keys;
        focus->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return focus->IsDescendant(wxWindow::FindFocus()) || wxWindow::FindFocus() == focus; }));
        user.MouseMove(window->GetScreenRect().GetPosition() + wxPoint(window->GetSize().x / 2, 4));
        user.Char(t.key, t.modifiers);
        EXPECT_TRUE(WaitFor([&] { return sheet.GetActiveIndex() == t.page && book->GetSelection() == t.page; }))
            << t.keys << ": page " << sheet.GetActiveIndex();
    }

    // The sheet is on page 1 after the turns, so it is Beta that has to refuse.
    beta.refuseLeaving = true;
    user.Char(WXK_TAB, wxMOD_CONTROL);
    Flush();
    // Gives a wrong page turn time to show; on the right behaviour it runs to its end without
    // success.
    WaitFor([&] { return sheet.GetActiveIndex() != 1; });
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
}

TEST_F(SheetWindow, TheSheetGrowsToHoldItsLargestPageAndKeepsThatAsItsMinimum)
{
    const wxSize page = book->GetPage(0)->GetSize();
    // Template sizes are dialog units, which depend on the font, so the page itself converts them
    // to pixels.
    const wxSize wanted = book->GetPage(0)->ConvertDialogToPixels(wxSize(kAlpha.width, kAlpha.height));
    EXPECT_GE(page.x, wanted.x);
    EXPECT_GE(page.y, wanted.y);
    // Equal sizes mean the window cannot be made smaller than the largest page needs.
    EXPECT_EQ(window->GetMinSize(), window->GetSize());
    // Close keeps its place at the bottom right corner.
    const wxRect close = window->FindWindow(kIdCancel)->GetRect();
    const wxSize client = window->GetClientSize();
    // 157 is Close's right edge in the template, 107 + 50, and 106 its lower edge, 92 + 14. The
    // gaps are thus 164 - 157 = 7 units and 113 - 106 = 7 units.
    const wxPoint templateGap = window->ConvertDialogToPixels(wxPoint(kSheet.width - 157, kSheet.height - 106));
    // GetRight is the last pixel inside the rectangle, hence the extra 1: in a client area 300
    // wide with a right edge at 289, ten pixels are free. The tolerance of 2 covers rounding
    // between units and pixels.
    EXPECT_NEAR(client.x - close.GetRight() - 1, templateGap.x, 2);
    EXPECT_NEAR(client.y - close.GetBottom() - 1, templateGap.y, 2);
    // The tab control fills the space above the buttons.
    EXPECT_LT(book->GetRect().GetBottom(), close.GetTop());
}

TEST_F(SheetWindow, AResizablePageLaysOutItsControlsInTheSizeTheSheetGivesIt)
{
    ClickTab(2);
    ASSERT_TRUE(WaitFor([&] { return sheet.GetActiveIndex() == 2; }));
    wxWindow* page = book->GetPage(2);
    wxWindow* list = page->FindWindow(kList);
    wxWindow* other = page->FindWindow(kOther);
    ASSERT_NE(list, nullptr);
    // Made at the template's size, then given the (larger) page: the list fills what it gained.
    const wxSize gained = page->GetSize() - page->ConvertDialogToPixels(wxSize(kGamma.width, kGamma.height));
    EXPECT_GT(gained.x, 0);
    // The list's place as kGammaRows gives it, before any stretching.
    const wxRect drawn(page->ConvertDialogToPixels(wxPoint(7, 25)), page->ConvertDialogToPixels(wxSize(86, 30)));
    // The upper left corner stays and the whole gain goes into the size: a page 100 pixels wider
    // makes the list 100 pixels wider.
    EXPECT_EQ(list->GetRect(), wxRect(drawn.GetPosition(), drawn.GetSize() + gained));
    EXPECT_EQ(other->GetPosition(), page->ConvertDialogToPixels(wxPoint(7, 7)));

    const wxSize before = list->GetSize();
    const wxSize pageBefore = page->GetSize();
    // The window's 60 by 40 pixels must reach the page and then the list undiminished, while the
    // button keeps its place.
    window->SetSize(window->GetSize() + wxSize(60, 40));
    ASSERT_TRUE(WaitFor([&] { return page->GetSize() != pageBefore; }));
    EXPECT_EQ(page->GetSize(), pageBefore + wxSize(60, 40));
    EXPECT_EQ(list->GetSize(), before + wxSize(60, 40));
    EXPECT_EQ(other->GetPosition(), page->ConvertDialogToPixels(wxPoint(7, 7)));
}

TEST_F(SheetWindow, EnterAnywhereInAPageWithADefaultButtonPressesIt)
{
    auto* other = dynamic_cast<wxButton*>(book->GetPage(0)->FindWindow(kOther));
    auto* box = dynamic_cast<wxTextCtrl*>(book->GetPage(0)->FindWindow(kEdit));
    ASSERT_NE(other, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsMultiLine());
    EXPECT_FALSE(box->IsEditable());
    // The two controls that would otherwise use Enter themselves: a focused button by pressing
    // itself, a multi-line edit by taking it as text.
    for (wxWindow* focus : std::vector<wxWindow*>{other, box}) {
        journal.clear();
        focus->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == focus; }));
        PressKey(WXK_RETURN);
        EXPECT_TRUE(WaitFor([&] { return !journal.empty(); }));
        // 201 is kGo. An entry "Alpha 200" would mean that the focused button was pressed instead.
        EXPECT_EQ(journal, (Journal{"Alpha 201"}));
    }

    // A page without one leaves Enter to the focused button.
    ClickTab(1);
    ASSERT_TRUE(WaitFor([&] { return sheet.GetActiveIndex() == 1; }));
    wxWindow* button = book->GetPage(1)->FindWindow(kOther);
    button->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == button; }));
    // The first visit to Beta has written "Beta init", which would end the wait below before Enter
    // had any effect.
    journal.clear();
    PressKey(WXK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !journal.empty(); }));
    EXPECT_EQ(journal, (Journal{"Beta 200"}));
}

TEST_F(SheetWindow, ACaptionlessWindowCentresOverItsOwnerPageAndClosesOnEscape)
{
    // Declared before busyView, so that the behaviour outlives the window using it.
    RecordingBehaviour busy;
    IDialogView* page = view->PageView(kTab, 0);
    ASSERT_NE(page, nullptr);
    // The sheet is disabled as it would be during long work; the busy window opened from its page
    // must stay enabled all the same.
    alpha.Sheet().EnableWindow(false);
    auto busyView = page->OpenModeless(kBusy, busy);
    auto* busyWindow = dynamic_cast<ui::CWxDialogView*>(busyView.get())->Window();
    ASSERT_NE(busyWindow, nullptr);
    EXPECT_FALSE(busyWindow->HasFlag(wxCAPTION));
    EXPECT_TRUE(busyWindow->IsEnabled());
    // The owner is the page and not the whole sheet window, whose centre lies elsewhere because of
    // the tabs and the buttons.
    const wxPoint owner = Centre(book->GetPage(0)->GetScreenRect());
    const wxPoint centre = Centre(busyWindow->GetScreenRect());
    EXPECT_NEAR(centre.x, owner.x, 2);
    EXPECT_NEAR(centre.y, owner.y, 2);
    ASSERT_TRUE(WaitFor([&] { return busyWindow->IsShownOnScreen(); }));
    Screenshot("sheet-busy-window");

    wxUIActionSimulator user;
    // Puts the pointer over the window first, since without a window manager the keyboard follows
    // it.
    user.MouseMove(centre);
    busyWindow->Raise();
    busyWindow->SetFocus();
    // Only gives activation time to happen. The result is ignored, as without a window manager the
    // window may never count as active; the command below decides.
    WaitFor([&] { return busyWindow->IsActive(); });
    user.Char(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !busy.commands.empty(); }));
    EXPECT_EQ(busy.commands, std::vector<int>{kIdCancel});
    // The busy window goes before the sheet is enabled again, so the sheet is not usable while the
    // other is still open.
    busyView.reset();
    alpha.Sheet().EnableWindow(true);
}

// ---- control rules -----------------------------------------------------------------------

constexpr int kDigits = 400;
constexpr int kNotes = 401;
constexpr int kDefault = 402;
// A group begins at a radio button with kGroup and runs to the next one: ids 1 and 2, then 3 and
// 4. The edits stand among these rows on purpose, as kDigits between 1 and 2 must not split the
// first group.
constexpr std::array kFormRows{
    ControlRow(1, ControlKind::Radio, "All", {7, 7, 40, 10}, style::kGroup),
    ControlRow(kDigits, ControlKind::Edit, "", {50, 7, 40, 14}, style::kNumber),
    ControlRow(2, ControlKind::Radio, "First", {7, 22, 40, 10}),
    ControlRow(3, ControlKind::Radio, "To", {7, 37, 40, 10}, style::kGroup),
    ControlRow(4, ControlKind::Radio, "Count", {7, 52, 40, 10}),
    ControlRow(kNotes, ControlKind::Edit, "", {50, 37, 80, 30}, style::kMultiline | style::kReadOnly),
    ControlRow(kDefault, ControlKind::Button, "Default", {50, 72, 50, 14}, style::kDefault),
};
constexpr DialogTemplate kForm{815, "Form under test", 140, 92, dialog_style::kNone, kFormRows};

// Sets two radio groups from code, clicks one for real, then types into the digits edit and
// presses Enter in the read-only box. The commands recorded on the way show that one action
// reaches the behaviour once and that setting options from code sends none.
TEST(FormWindow, RadioGroupsSpanOtherRowsAndEditsKeepTheirRules)
{
    RecordingBehaviour behaviour;
    auto view = ui::OpenModelessDialog(nullptr, kForm, behaviour);
    ui::CTemplateDialog* window = view->Window();
    ASSERT_TRUE(WaitFor([&] { return window->IsShownOnScreen(); }));
    window->Raise();
    Flush();

    // A group is named by its first id and the option counts from 0, so this selects "First" (id
    // 2) and the next call "Count" (id 4).
    SetRadioOption(*view, kForm, 1, 1);
    SetRadioOption(*view, kForm, 3, 1);
    EXPECT_EQ(GetRadioOption(*view, kForm, 1), 1);
    EXPECT_EQ(GetRadioOption(*view, kForm, 3), 1);
    // A real click on All moves its own group only.
    wxUIActionSimulator user;
    auto* all = dynamic_cast<wxRadioButton*>(window->FindWindow(1));
    // Aims 6 pixels in from the left at half height, where the button's mark is, since the control
    // may be wider than its label.
    user.MouseMove(all->GetScreenPosition() + wxPoint(6, all->GetSize().y / 2));
    user.MouseClick();
    EXPECT_TRUE(WaitFor([&] { return !behaviour.commands.empty(); }));
    // Just the click's own command: neither the options set before nor the button that was
    // switched off has added one.
    EXPECT_EQ(behaviour.commands, std::vector<int>{1});
    EXPECT_EQ(GetRadioOption(*view, kForm, 1), 0);
    EXPECT_EQ(GetRadioOption(*view, kForm, 3), 1);

    // Digits only.
    auto* digits = dynamic_cast<wxTextCtrl*>(window->FindWindow(kDigits));
    digits->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == digits; }));
    // The letter and the minus sign are dropped one by one, and the digits on both sides of them
    // remain: "12".
    user.Text("1a-2");
    // The keys arrive singly, so this waits for two characters before the text is compared.
    WaitFor([&] { return digits->GetValue().size() >= 2; });
    EXPECT_EQ(view->GetText(kDigits), "12");

    // Enter in a read-only multi-line box goes to the default button.
    auto* notes = dynamic_cast<wxTextCtrl*>(window->FindWindow(kNotes));
    view->SetText(kNotes, "(1 - 3)\n(7)");
    notes->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == notes; }));
    behaviour.commands.clear();
    user.Char(WXK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !behaviour.commands.empty(); }));
    EXPECT_EQ(behaviour.commands, std::vector<int>{kDefault});
    // The text is unchanged, so Enter did not also put a line break into the box.
    EXPECT_EQ(view->GetText(kNotes), "(1 - 3)\n(7)");
    // Closes the window before behaviour, which it calls, goes out of scope.
    view.reset();
    Flush();
}

}  // namespace
