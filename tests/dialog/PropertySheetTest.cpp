// Property sheets and their pages through the test view: pages made when first shown, the
// leaving hook that can keep the user on a page (and the sheet open), the sheet hearing page
// changes, Enter in a page, a page that is slow to make shown before it is made; radio groups that span other rows, read as one option.

#include "dialog/PropertySheet.h"
#include "dialog/RadioGroup.h"
#include "tests/support/FakeDialogView.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace qor;
using qortest::FakeDialogView;

constexpr int kTab = 100;
// All three pages use this id, so a click has to go through the view of the page that is meant.
constexpr int kPageButton = 200;
constexpr int kPageDefault = 201;

// OK is in the template but hidden, which decides what Enter does on a page without a default
// button. The visible Close button carries kIdCancel, so it journals as "sheet command 2".
constexpr std::array kSheetRows{
    ControlRow(kTab, ControlKind::Tab, "", {4, 4, 200, 120}),
    ControlRow(kIdOk, ControlKind::Button, "OK", {100, 130, 50, 14}, style::kHidden),
    ControlRow(kIdCancel, ControlKind::Button, "Close", {154, 130, 50, 14}),
};
constexpr DialogTemplate kSheet{800, "Sheet", 208, 148, dialog_style::kResizable, kSheetRows};

constexpr std::array kDefaultPageRows{
    ControlRow(kPageButton, ControlKind::Button, "Other", {7, 7, 50, 14}),
    ControlRow(kPageDefault, ControlKind::Button, "Go", {7, 27, 50, 14}, style::kDefault),
};
// The one page with a default button; Beta and Gamma share rows that have none.
constexpr DialogTemplate kAlpha{801, "Alpha", 190, 100, dialog_style::kEnterAnywhere, kDefaultPageRows};
constexpr std::array kPlainPageRows{
    ControlRow(kPageButton, ControlKind::Button, "Other", {7, 7, 50, 14}),
};
constexpr DialogTemplate kBeta{802, "Beta", 190, 100, dialog_style::kNone, kPlainPageRows};
constexpr DialogTemplate kGamma{803, "Gamma", 190, 100, dialog_style::kNone, kPlainPageRows};

// What happened to the pages and the sheet, in order.
using Journal = std::vector<std::string>;

// Writes each call it receives to the shared journal under its template's title, as in "Alpha
// init", so one list shows the order of events across pages and sheet. It keeps a reference, so
// the journal must outlive the page.
class JournalPage final : public CPropertyPage {
public:
    JournalPage(const DialogTemplate& page, Journal& journal) : CPropertyPage(page), m_journal(journal) {}

    void OnInitDialog() override { Note("init"); }
    void OnSetActive() override { Note("active"); }
    // The answer decides whether the page may be left, by another tab or by closing the sheet; the
    // note is written either way, so a refusal can be seen.
    bool OnKillActive() override
    {
        Note(refuseLeaving ? "refuse" : "leave");
        return !refuseLeaving;
    }
    void OnCommand(int id) override { Note("command " + std::to_string(id)); }
    // A page that answers true is shown first and made later by a deferred call, which the tests
    // trigger with RunDeferred().
    bool MakesSlowly() const override { return slow; }
    void DisableSheet() { SheetView().EnableWindow(false); }

    // Tests set these directly: slow before the page is first shown, refuseLeaving also while the
    // sheet is open.
    bool refuseLeaving = false;
    bool slow = false;

private:
    void Note(const std::string& what) { m_journal.push_back(std::string(Template().title) + " " + what); }
    Journal& m_journal;
};

class JournalSheet final : public CPropertySheet {
public:
    explicit JournalSheet(Journal& journal, int startPage = 0) : CPropertySheet(kTab, startPage), m_journal(journal) {}
    void OnCommand(int id) override
    {
        m_journal.push_back("sheet command " + std::to_string(id));
        // The base class still has to handle the command. The note comes first, so "sheet command
        // 2" stands before the "Alpha leave" that closing brings about.
        CPropertySheet::OnCommand(id);
    }

protected:
    void OnPageChanged(int index) override { m_journal.push_back("sheet changed " + std::to_string(index)); }

private:
    Journal& m_journal;
};

class PropertySheet : public ::testing::Test {
protected:
    PropertySheet()
    {
        // The order of adding gives the tab indices: Alpha 0, Beta 1, Gamma 2.
        for (JournalPage* page : {&alpha, &beta, &gamma}) sheet.AddPage(*page);
    }

    // Declared first because the pages and the sheet refer to it, and the pages come before the
    // sheet that is given them; destruction then runs the other way.
    Journal journal;
    JournalPage alpha{kAlpha, journal};
    JournalPage beta{kBeta, journal};
    JournalPage gamma{kGamma, journal};
    JournalSheet sheet{journal};
    // Not opened here, so a test can still change its pages before Open().
    FakeDialogView view{kSheet};
};

TEST_F(PropertySheet, OpensOnItsStartPageAndMakesTheOthersWhenFirstShown)
{
    view.Open(sheet);
    EXPECT_EQ(view.PageTitles(kTab), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(journal, (Journal{"Alpha init", "Alpha active"}));
    EXPECT_EQ(view.GetActivePage(kTab), 0);
    EXPECT_NE(view.Page(kTab, 0), nullptr);
    EXPECT_EQ(view.Page(kTab, 1), nullptr);
    EXPECT_EQ(view.Page(kTab, 2), nullptr);

    journal.clear();
    view.ClickTab(kTab, 2);
    view.ClickTab(kTab, 0);
    view.ClickTab(kTab, 0);  // the page shown already: nothing
    view.ClickTab(kTab, 2);
    // Gamma has "init" on its first showing and just "active" on its second. The sheet hears of a
    // change after the new page is active.
    EXPECT_EQ(journal, (Journal{"Alpha leave", "Gamma init", "Gamma active", "sheet changed 2",  //
                                "Gamma leave", "Alpha active", "sheet changed 0",                //
                                "Alpha leave", "Gamma active", "sheet changed 2"}));
    EXPECT_EQ(view.Page(kTab, 1), nullptr);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(view.GetActivePage(kTab), 2);
}

TEST_F(PropertySheet, ASlowPageShowsWithTheSheetsStateForItAndIsMadeOnceShownUnlessLeftBefore)
{
    beta.slow = true;
    gamma.slow = true;
    view.Open(sheet);
    journal.clear();

    // The tab and the sheet's index move at once, and the sheet hears of the change, while the
    // page itself does not exist yet.
    view.ClickTab(kTab, 2);
    EXPECT_EQ(journal, (Journal{"Alpha leave", "sheet changed 2"}));
    EXPECT_EQ(view.GetActivePage(kTab), 2);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    EXPECT_EQ(view.Page(kTab, 2), nullptr);

    // Left before it was made: it hears nothing, and the deferred call makes nothing.
    journal.clear();
    view.ClickTab(kTab, 0);
    view.RunDeferred();
    // There is no "Gamma leave", because Gamma was never active.
    EXPECT_EQ(journal, (Journal{"Alpha active", "sheet changed 0"}));
    EXPECT_EQ(view.Page(kTab, 2), nullptr);

    journal.clear();
    view.ClickTab(kTab, 2);
    view.ClickTab(kTab, 1);  // from one page waiting to another
    view.RunDeferred();
    // Going from Gamma to Beta adds no page entries, since neither is made yet. The deferred work
    // then makes just the page that is showing, so "Beta init" follows "sheet changed 1", the
    // reverse of the order for a quick page.
    EXPECT_EQ(journal, (Journal{"Alpha leave", "sheet changed 2", "sheet changed 1", "Beta init", "Beta active"}));
    EXPECT_EQ(view.Page(kTab, 2), nullptr);
    ASSERT_NE(view.Page(kTab, 1), nullptr);
    EXPECT_EQ(view.GetActivePage(kTab), 1);

    // Made once, it shows at once.
    journal.clear();
    view.ClickTab(kTab, 0);
    view.ClickTab(kTab, 1);
    // Beta still answers that it is slow, but that matters just for the first making; now "Beta
    // active" comes before the sheet's entry again.
    EXPECT_EQ(journal, (Journal{"Beta leave", "Alpha active", "sheet changed 0",  //
                                "Alpha leave", "Beta active", "sheet changed 1"}));

    // Closed while one waits: it is not asked whether it may be left.
    view.ClickTab(kTab, 2);
    journal.clear();
    view.Click(kIdCancel);
    view.RunDeferred();
    // Gamma was showing but unmade, so the journal has no "Gamma leave", and the deferred call
    // after closing adds nothing.
    EXPECT_EQ(journal, (Journal{"sheet command 2"}));
    EXPECT_EQ(view.EndResult(), kIdCancel);
}

TEST_F(PropertySheet, StartsOnAnotherPageWhenAsked)
{
    // A second sheet and view on the fixture's own pages and journal; the fixture's sheet stays
    // unopened here. The start index 1 picks Beta, and Alpha is not made.
    JournalSheet second(journal, 1);
    second.AddPage(alpha);
    second.AddPage(beta);
    FakeDialogView other(kSheet);
    other.Open(second);
    EXPECT_EQ(journal, (Journal{"Beta init", "Beta active"}));
    EXPECT_EQ(other.GetActivePage(kTab), 1);
    EXPECT_EQ(other.Page(kTab, 0), nullptr);
}

TEST_F(PropertySheet, APageThatRefusesToBeLeftKeepsTheUserOnItAndTheSheetOpen)
{
    view.Open(sheet);
    alpha.refuseLeaving = true;
    journal.clear();

    // Five ways to leave the page: one by changing tabs, four by closing the sheet. Each one has
    // to ask OnKillActive first.
    const std::vector<std::pair<const char*, std::function<void()>>> attempts = {
        {"tab", [&] { view.ClickTab(kTab, 1); }},
        {"Close", [&] { view.Click(kIdCancel); }},
        {"Escape", [&] { view.PressEscape(); }},
        {"Escape in the page", [&] { view.Page(kTab, 0)->PressEscape(); }},
        {"close box", [&] { view.CloseBox(); }},
    };
    for (const auto& [what, attempt] : attempts) {
        journal.clear();
        attempt();
        EXPECT_TRUE(view.IsOpen()) << what;
        EXPECT_EQ(sheet.GetActiveIndex(), 0) << what;
        // Just the last entry is compared, because some ways journal more before it: the Close
        // button first writes "sheet command 2".
        EXPECT_EQ(journal.back(), "Alpha refuse") << what;
    }
    EXPECT_EQ(view.Page(kTab, 1), nullptr);

    alpha.refuseLeaving = false;
    journal.clear();
    view.Click(kIdCancel);
    // The same button works once the page agrees, and the page is asked just once.
    EXPECT_EQ(journal, (Journal{"sheet command 2", "Alpha leave"}));
    EXPECT_EQ(view.EndResult(), kIdCancel);
}

TEST_F(PropertySheet, EnterGoesToThePageWithADefaultButtonElseToTheSheet)
{
    view.Open(sheet);
    journal.clear();
    view.Page(kTab, 0)->PressEnter();
    // The command goes to the page that holds the default button, and the sheet gets none.
    EXPECT_EQ(journal, (Journal{"Alpha command 201"}));

    view.ClickTab(kTab, 1);
    // Drops the entries of the tab change, so that an empty journal below proves that Enter sent
    // no command.
    journal.clear();
    // Beta has no default button; the sheet's is OK, hidden, so Enter does nothing.
    view.Page(kTab, 1)->PressEnter();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(view.IsOpen());
}

TEST_F(PropertySheet, APageReachesItsSheetWindowAndADisabledSheetTakesNoInputInItsPages)
{
    view.Open(sheet);
    alpha.DisableSheet();
    EXPECT_FALSE(view.IsWindowEnabled());
    // The page's own state stays enabled; the click below is refused because the sheet around it
    // is disabled.
    EXPECT_TRUE(view.Page(kTab, 0)->IsWindowEnabled());
    // Passes if the click raises exactly one non-fatal failure whose message contains "disabled";
    // the fake view reports such input as a test failure.
    EXPECT_NONFATAL_FAILURE(view.Page(kTab, 0)->Click(kPageButton), "disabled");
    EXPECT_NONFATAL_FAILURE(view.ClickTab(kTab, 1), "disabled");
}

// ---- radio groups ------------------------------------------------------------------------

constexpr std::array kRadioRows{
    ControlRow(1, ControlKind::Radio, "All", {0, 0, 10, 10}),
    ControlRow(2, ControlKind::Radio, "First", {0, 0, 10, 10}),
    ControlRow(20, ControlKind::Edit, "", {0, 0, 10, 10}, style::kNumber),
    ControlRow(3, ControlKind::Radio, "Last", {0, 0, 10, 10}),
    ControlRow(kIdStatic, ControlKind::GroupBox, "", {0, 0, 10, 10}),
    ControlRow(4, ControlKind::Radio, "From", {0, 0, 10, 10}),
    ControlRow(21, ControlKind::Static, "", {0, 0, 10, 10}),
    ControlRow(5, ControlKind::Radio, "To", {0, 0, 10, 10}, style::kGroup),
    ControlRow(22, ControlKind::Edit, "", {0, 0, 10, 10}),
    ControlRow(6, ControlKind::Radio, "Count", {0, 0, 10, 10}),
};
// Just radio 5 has kGroup. The first group therefore runs from the top through 1, 2, 3 and 4, past
// the edit, group box and static rows, and 5 and 6 form the second.
constexpr DialogTemplate kRadios{804, "Radios", 100, 100, dialog_style::kNone, kRadioRows};

TEST(RadioGroup, AGroupRunsToTheNextRadioThatStartsOneWhateverStandsBetween)
{
    struct Case {
        int id;
        std::vector<int> group;
    };
    // Any member's id finds the whole group, not just the first one's. The edit row 20 and the
    // absent id 99 give an empty list.
    const Case cases[] = {
        {1, {1, 2, 3, 4}}, {3, {1, 2, 3, 4}}, {4, {1, 2, 3, 4}}, {5, {5, 6}}, {6, {5, 6}}, {20, {}}, {99, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(RadioGroupIds(kRadios, c.id), c.group) << c.id;
}

TEST(RadioGroup, ReadAndSetAsTheIndexOfTheCheckedButton)
{
    CDialogBehaviour nothing;
    FakeDialogView view(kRadios);
    view.Open(nothing);
    // -1 means that no button of the group is checked, as when the dialog has just opened.
    EXPECT_EQ(GetRadioOption(view, kRadios, 1), -1);

    // The option counts radios within the group, not ids or rows: index 2 of {1, 2, 3, 4} is id 3,
    // and index 0 of {5, 6} is id 5.
    SetRadioOption(view, kRadios, 1, 2);
    SetRadioOption(view, kRadios, 5, 0);
    EXPECT_TRUE(view.IsChecked(3));
    EXPECT_EQ(GetRadioOption(view, kRadios, 1), 2);
    EXPECT_EQ(GetRadioOption(view, kRadios, 5), 0);

    // The user's click moves one group only.
    view.Click(4);
    EXPECT_EQ(GetRadioOption(view, kRadios, 1), 3);
    EXPECT_FALSE(view.IsChecked(3));
    EXPECT_TRUE(view.IsChecked(5));
    view.Click(6);
    EXPECT_EQ(GetRadioOption(view, kRadios, 5), 1);
    EXPECT_EQ(GetRadioOption(view, kRadios, 1), 3);

    // An index outside the group changes nothing.
    SetRadioOption(view, kRadios, 1, 4);
    // -1 is what reading gives for a group with nothing checked, but setting it does not clear the
    // group.
    SetRadioOption(view, kRadios, 1, -1);
    EXPECT_EQ(GetRadioOption(view, kRadios, 1), 3);
}

}  // namespace
