// The viewer sheet through the test view: its title and frame, and the page's own buttons
// following the active page (which buttons it uses, the graph type's text, their clicks).
// The pages here are test pages that use the buttons as a table or a chart page would.

#include "views/FileDataSheet.h"

#include "resources/ViewerTemplates.h"
#include "tests/support/FakeDialogView.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace qor::sheet_ids;
using qortest::FakeDialogView;

// The three pages share this one row and their size and style. They differ only in id and title,
// and the titles are what the tabs are expected to show.
constexpr std::array kPageRows{
    qor::ControlRow(100, qor::ControlKind::Static, "", {7, 7, 50, 8}),
};
constexpr qor::DialogTemplate kPlain{901, "Plain", 439, 245, qor::dialog_style::kNone, kPageRows};
constexpr qor::DialogTemplate kTable{902, "Table", 439, 245, qor::dialog_style::kNone, kPageRows};
constexpr qor::DialogTemplate kChart{903, "Chart", 439, 245, qor::dialog_style::kNone, kPageRows};

// Answers the sheet from a stored set of buttons and notes each command it gets. The pages of a
// sheet all write to one list owned by the fixture, so clicks on different pages stay in the order
// they were made.
class ButtonPage final : public CViewerPage {
public:
    ButtonPage(const qor::DialogTemplate& page, SHEET_BUTTONS buttons, std::vector<int>& commands)
        : CViewerPage(page, nullptr), m_buttons(std::move(buttons)), m_commands(commands)
    {
    }
    SHEET_BUTTONS GetSheetButtons() const override { return m_buttons; }
    void OnSheetCommand(int id) override
    {
        m_commands.push_back(id);
        // Flips the text on each click: "Bar Graph" becomes "Line Graph" and then "Bar Graph"
        // again. Only the page's own copy changes here, so the button shows the new text only if
        // the sheet asks GetSheetButtons again after the command.
        if (id == kGraphType) m_buttons.strGraphType = m_buttons.strGraphType == "Bar Graph" ? "Line Graph" : "Bar Graph";
    }

private:
    SHEET_BUTTONS m_buttons;
    std::vector<int>& m_commands;
};

class FileDataSheet : public ::testing::Test {
protected:
    FileDataSheet()
    {
        std::vector<std::unique_ptr<CViewerPage>> pages;
        pages.push_back(std::make_unique<ButtonPage>(kPlain, SHEET_BUTTONS{}, commands));
        pages.push_back(std::make_unique<ButtonPage>(kTable, SHEET_BUTTONS{.bPrint = false, .bGraphType = false, .strGraphType = "", .bExport = true}, commands));
        // bExport is not named here and so keeps its default; the tests expect Export hidden on
        // this page.
        pages.push_back(std::make_unique<ButtonPage>(
            kChart, SHEET_BUTTONS{.bPrint = true, .bGraphType = true, .strGraphType = "Bar Graph"}, commands));
        sheet = std::make_unique<CFileDataSheet>("Data from LOG1.CSV", std::move(pages));
        view.Open(*sheet);
    }

    // The order of these members matters. The pages in the sheet hold a reference to the list and
    // the view has the sheet open, so the view goes first, then the sheet, then the list.
    std::vector<int> commands;
    std::unique_ptr<CFileDataSheet> sheet;
    FakeDialogView view{qor::FileDataSheetTemplate()};
};

TEST_F(FileDataSheet, OpensOnTheFirstPageWithOkHiddenCloseAndNoPageButtons)
{
    EXPECT_EQ(view.GetTitle(), "Data from LOG1.CSV");
    EXPECT_EQ(view.PageTitles(kTabControl), (std::vector<std::string>{"Plain", "Table", "Chart"}));
    EXPECT_EQ(view.GetActivePage(kTabControl), 0);
    EXPECT_FALSE(view.IsShown(qor::kIdOk));
    EXPECT_EQ(view.GetText(qor::kIdCancel), "Close");
    for (int id : {kPrint, kGraphType, kExport}) EXPECT_FALSE(view.IsShown(id)) << id;
    // The template has no Help button at all, unlike OK, which is there but hidden.
    EXPECT_EQ(view.Template().Find(qor::kIdHelp), nullptr);

    view.Click(qor::kIdCancel);
    EXPECT_EQ(view.EndResult(), qor::kIdCancel);
}

TEST_F(FileDataSheet, ThePageButtonsFollowTheActivePage)
{
    struct Case {
        int page;
        bool print, graphType, exportTable;
    };
    // One sheet goes through these pages in turn, so each row also tests what the page before left
    // behind: page 0 after page 2 must hide Print and the graph type again, and the second visit
    // to page 2 must bring them back.
    const Case cases[] = {
        {1, false, false, true}, {2, true, true, false}, {0, false, false, false}, {2, true, true, false},
    };
    for (const Case& c : cases) {
        view.ClickTab(kTabControl, c.page);
        EXPECT_EQ(view.IsShown(kPrint), c.print) << c.page;
        EXPECT_EQ(view.IsShown(kGraphType), c.graphType) << c.page;
        EXPECT_EQ(view.IsShown(kExport), c.exportTable) << c.page;
    }
    EXPECT_EQ(view.GetText(kGraphType), "Bar Graph");
}

TEST_F(FileDataSheet, ClicksReachTheActivePageAndTheGraphTypeTextFollows)
{
    view.ClickTab(kTabControl, 2);
    view.Click(kGraphType);
    EXPECT_EQ(view.GetText(kGraphType), "Line Graph");
    view.Click(kPrint);
    view.Click(kGraphType);
    EXPECT_EQ(view.GetText(kGraphType), "Bar Graph");
    view.ClickTab(kTabControl, 1);
    view.Click(kExport);
    // The first three come from the chart page and the last from the table page. The graph type
    // appears twice because both of its clicks are noted.
    EXPECT_EQ(commands, (std::vector<int>{kGraphType, kPrint, kGraphType, kExport}));
    EXPECT_TRUE(view.IsOpen());
}

}  // namespace
