// The Filters page in the viewer sheet, through the test view, on a log held in memory: the
// page as it first shows, the enable rules of the date controls and of a tag row, the refusals
// in the order they are checked (one message, the focus where the fault is, nothing stored),
// the limits it reads, the settings it stores and when it marks the views for rebuilding, and
// the bounds of the date range with an empty cache.

#include "views/FileDataFiltersPage.h"

#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "resources/FiltersTemplates.h"
#include "resources/ViewerTemplates.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/ScriptedPrompts.h"
#include "views/FileDataSheet.h"
#include "views/ViewerPages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using namespace qor::filters_page_ids;
using qor::GridBackground;
using qor::GridCellKind;
using qor::MessageIcon;
using qor::PickerTime;
using qor::sheet_ids::kTabControl;
using qortest::FakeDialogView;
using Page = CFileDataFiltersPage;

// The tag's real name. In the CSV header it must be quoted with its inner quotes doubled, so
// finding this text in the grid also shows that the header was unescaped.
constexpr const char* kOddTag = "Level \"L1\" <&>";

// Tags Temp, Valve (" ON" or "OFF") and a tag whose name has quotes, "<" and "&"; records 10
// seconds apart from 06:35:00 on Tuesday 8 October 2019, with `millis` as a fourth time part.
std::string LogText(std::uint32_t records, const char* millis = nullptr)
{
    // A header field that contains quotes is wrapped in quotes and has each inner one doubled, so
    // `"Level ""L1"" <&>"` reads back as the value of kOddTag.
    std::string text = "Date,Time,Temp,Valve,\"Level \"\"L1\"\" <&>\"\n";
    for (std::uint32_t i = 0; i < records; ++i) {
        // Counts seconds from 06:00:00. Record 0 is at 2100, which is 06:35:00; record 10 is at
        // 2200, which is 06:36:40; record 19 is at 2290, which is 06:38:10. The tests' date bounds
        // come from these numbers, so a changed start or step shifts them all.
        const std::uint32_t seconds = 35 * 60 + i * 10;
        char line[96];
        // Each row has fixed-width values: record 19 gives 029.5, " ON" and 057. With `millis` set
        // the time gets a fourth part, as in 06:35:00:750. A row takes about 40 characters, well
        // within the buffer.
        std::snprintf(line, sizeof line, "10/08/2019,%02u:%02u:%02u%s%s,%05.1f,%s,%03u\n", 6 + seconds / 3600,
                      seconds / 60 % 60, seconds % 60, millis != nullptr ? ":" : "", millis != nullptr ? millis : "",
                      20.0 + i * 0.5, i % 2 != 0 ? " ON" : "OFF", i * 3);
        text += line;
    }
    return text;
}

// A day in October 2019 with the time parts zero, which is also how the date pickers read back in
// the first test.
PickerTime Date(int day)
{
    return {2019, 10, day, 0, 0, 0};
}

// A time with the date parts zero, as the time pickers read back. A full moment therefore takes
// two pickers, one given Date() and one given Time().
PickerTime Time(int hour, int minute, int second)
{
    return {0, 0, 0, hour, minute, second};
}

// A moment on 8 October 2019 as the session stores it. SYSTEMTIME puts the day of the week before
// the day, so the 2 is Tuesday (Sunday is 0) and the 8 is the date. The casts are needed because
// braces refuse to narrow an int to a 16-bit field.
SYSTEMTIME At(int hour, int minute, int second)
{
    return {2019, 10, 2, 8, static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute),
            static_cast<std::uint16_t>(second), 0};
}

// The viewer on one log with the Filters page shown; tables of cases make one per case.
struct FiltersViewer {
    // 20 records: the Read Data page caches the last 10, 06:36:40 to 06:38:10.
    void Open(const std::string& log = LogText(20))
    {
        // The log's content has to be in the source before the file is opened, and the file has to
        // be open before the sheet is built and shown. Only then is tab 1 clicked, so the Filters
        // page first shows with a filled cache.
        m_source.Content() = log;
        ASSERT_TRUE(m_file.Open("LOG1.CSV"));
        m_sheet = std::make_unique<CFileDataSheet>("Data from LOG1.CSV", MakeViewerPages(m_session, m_prompts));
        m_view.Open(*m_sheet);
        m_view.ClickTab(kTabControl, 1);
        m_page = m_view.Page(kTabControl, 1);
        // The ASSERT macros need a function returning void, and they end only this function, not
        // the test that called it.
        ASSERT_NE(m_page, nullptr);
        ASSERT_EQ(m_sheet->GetActiveIndex(), 1);
    }

    // Leaves for the Read Data page; false when the page refused.
    bool Leave()
    {
        // A page that refuses keeps its tab active, so the active index tells acceptance from
        // refusal. Leaving is also what makes the page check and store its settings; until then
        // the session keeps the old filter.
        m_view.ClickTab(kTabControl, 0);
        return m_sheet->GetActiveIndex() == 0;
    }

    void Return()
    {
        m_view.ClickTab(kTabControl, 1);
        ASSERT_EQ(m_sheet->GetActiveIndex(), 1);
    }

    // Called just before the step under test, so that a flag seen afterwards was set by that step
    // and not by opening the log or by an earlier leave.
    void ClearFlags()
    {
        m_session.SetDataViewDirty(false);
        m_session.SetGraphViewDirty(false);
    }

    // True when either view is marked. A false result therefore proves that both are clear, but a
    // true one does not prove that both are set, which is why several tests also ask for each flag
    // by itself.
    bool Flags() const { return m_session.IsDataViewDirty() || m_session.IsGraphViewDirty(); }

    // Toggles the row's check box: a second call for the same row unchecks it, and some cases rely
    // on that. The row number is also the tag's index in the stored conditions.
    void CheckTag(int row) { m_page->ClickGridCell(kGrid, row, Page::kColTag); }

    // Clicks the cell first, as a user does before editing it.
    void Pick(int row, int column, int item)
    {
        m_page->ClickGridCell(kGrid, row, column);
        m_page->PickGridChoice(kGrid, row, column, item);
    }

    void Edit(int row, int column, std::string_view text)
    {
        m_page->ClickGridCell(kGrid, row, column);
        m_page->EditGridCell(kGrid, row, column, text);
    }

    // Sets both halves of the From moment. Tests call it while the date range is on, since the
    // pickers are disabled otherwise.
    void SetFrom(const PickerTime& date, const PickerTime& time)
    {
        m_page->PickTime(kFromDate, date);
        m_page->PickTime(kFromTime, time);
    }

    // Sets both halves of the To moment. The To pickers are enabled only under "In Range" and "Out
    // of range", so a case that wants another condition picks it after this call.
    void SetTo(const PickerTime& date, const PickerTime& time)
    {
        m_page->PickTime(kToDate, date);
        m_page->PickTime(kToTime, time);
    }

    // Starts at Show/Hide and leaves the tag column out, so element 0 is grid column 1 and the
    // result has five elements: Show/Hide, DataType, Condition, Low Limit, High Limit.
    std::vector<bool> ReadOnlyCells(int row) const
    {
        std::vector<bool> cells;
        for (int column = Page::kColShowHide; column < Page::kColumnCount; ++column)
            cells.push_back(m_page->IsGridCellReadOnly(kGrid, row, column));
        return cells;
    }

    // Covers all six columns, the tag column included, so element numbers here are grid column
    // numbers, one more than in ReadOnlyCells().
    std::vector<GridBackground> Backgrounds(int row) const
    {
        std::vector<GridBackground> cells;
        for (int column = 0; column < Page::kColumnCount; ++column)
            cells.push_back(m_page->GridCellBackground(kGrid, row, column));
        return cells;
    }

    // Declaration order matters here: the session is given the source's address, m_file refers to
    // the reader inside the session, and the sheet's pages use the session and the prompts.
    // Members are destroyed in reverse, so the view goes before the sheet it shows, and the sheet
    // before the session.
    qortest::ScriptedPrompts m_prompts;
    CMemoryDataLogSource m_source;
    CViewerSession m_session{&m_source};
    CDataLogFile& m_file = m_session.Reader();
    std::unique_ptr<CFileDataSheet> m_sheet;
    FakeDialogView m_view{qor::FileDataSheetTemplate()};
    // Set by Open() to the view of the Filters page and null before that; the helpers that use it
    // need an opened viewer.
    FakeDialogView* m_page = nullptr;
};

// Inherits the viewer so that tests on a single log can use its helpers and members directly.
// Tests that need a fresh state for each case leave this one unopened and make their own
// FiltersViewer.
class FiltersPage : public ::testing::Test, public FiltersViewer {};

// W marks a cell the user can work with, M one that is locked; the short names keep the expected
// rows readable.
constexpr GridBackground W = GridBackground::Window;
constexpr GridBackground M = GridBackground::Menu;

TEST_F(FiltersPage, FirstShowsTheCountsTheDateRangeOfTheCacheAndOneUncheckedRowPerTag)
{
    Open();
    // Second of the viewer's tabs, whatever pages follow.
    const std::vector<std::string> titles = m_view.PageTitles(kTabControl);
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], "Read Data");
    EXPECT_EQ(titles[1], "Filters");
    EXPECT_EQ(m_page->GetText(kFilePane), "Total Records: 20\n\nFirst record logged at: Tue, Oct 08, 2019, 06:35:00\n"
                                          "Last record logged at: Tue, Oct 08, 2019, 06:38:10");
    EXPECT_EQ(m_page->GetText(kCachePane), "Total Records: 10\n\nFirst record logged at: Tue, Oct 08, 2019, 06:36:40\n"
                                           "Last record logged at: Tue, Oct 08, 2019, 06:38:10");
    // Record numbers count from 1: the cache holds the last 10 of 20 records, so it starts at
    // number 11.
    EXPECT_EQ(m_page->GetText(kRecordSet), "(11 - 20)");
    // The doubled ampersand is how a Windows control caption shows a single one; one alone would
    // underline the next letter.
    EXPECT_EQ(m_page->GetText(kFilter), "Filter Cache Data for Data && Graph View");

    // The pickers start at the ends of the cache, not of the file: From is 06:36:40 although the
    // file begins at 06:35:00. Turning the date range on without touching them is therefore
    // accepted.
    EXPECT_EQ(m_page->GetPickerTime(kFromDate), Date(8));
    EXPECT_EQ(m_page->GetPickerTime(kFromTime), Time(6, 36, 40));
    EXPECT_EQ(m_page->GetPickerTime(kToDate), Date(8));
    EXPECT_EQ(m_page->GetPickerTime(kToTime), Time(6, 38, 10));
    std::vector<std::string> conditions;
    for (int i = 0; i < m_page->GetItemCount(kCondition); ++i) conditions.push_back(m_page->GetItemText(kCondition, i));
    // The position in this list is the condition number used throughout the tests, 4 being "In
    // Range". The last text is spelled "Out of range" here and "Out Of Range" in the grid, and
    // both are compared exactly.
    EXPECT_EQ(conditions, (std::vector<std::string>{"=", "!=", ">", "<", "In Range", "Out of range"}));
    EXPECT_EQ(m_page->GetSelection(kCondition), 4);
    EXPECT_TRUE(m_page->IsChecked(kShow));
    EXPECT_FALSE(m_page->IsChecked(kHide));
    EXPECT_FALSE(m_page->IsChecked(kFilter));
    EXPECT_FALSE(m_page->IsChecked(kDateRange));
    EXPECT_TRUE(m_page->IsEnabled(kFilter));
    // Until the filter box is checked, it is the one control of these that can be used.
    for (int id : {kDateRange, kShow, kHide, kCondition, kFromDate, kFromTime, kToDate, kToTime, kGrid})
        EXPECT_FALSE(m_page->IsEnabled(id)) << id;

    EXPECT_EQ(m_page->GridColumnTitles(kGrid),
              (std::vector<std::string>{"Tags", "Show/Hide", "DataType", "Condition", "Low Limit", "High Limit"}));
    EXPECT_EQ(m_page->GridColumnWidths(kGrid), (std::vector<int>{220, 70, 70, 100, 65, 65}));
    ASSERT_EQ(m_page->GetGridRowCount(kGrid), 3);
    const std::vector<std::string> tags = {"Temp", "Valve", kOddTag};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(m_page->GridCellKindAt(kGrid, row, 0), GridCellKind::Check);
        EXPECT_EQ(m_page->GetGridCellText(kGrid, row, 0), tags[row]);
        EXPECT_FALSE(m_page->IsGridCellChecked(kGrid, row, 0));
        EXPECT_EQ(m_page->GridCellChoices(kGrid, row, 1), (std::vector<std::string>{"Show", "Hide"}));
        EXPECT_EQ(m_page->GridCellChoices(kGrid, row, 2), (std::vector<std::string>{"Numeric", "Discrete"}));
        EXPECT_EQ(m_page->GridCellChoices(kGrid, row, 3),
                  (std::vector<std::string>{"=", "!=", ">", "<", "In Range", "Out Of Range"}));
        const std::vector<std::string> texts = {"Show", "Numeric", "=", "0", "0"};
        // Columns 1 to 3 offer choices and 4 and 5 take text. The expected texts leave out the tag
        // column, hence the shift by one: column 3 is compared with texts[2], "=".
        for (int column = 1; column <= 5; ++column) {
            EXPECT_EQ(m_page->GridCellKindAt(kGrid, row, column), column <= 3 ? GridCellKind::Choice : GridCellKind::Text);
            EXPECT_EQ(m_page->GetGridCellText(kGrid, row, column), texts[column - 1]);
        }
        EXPECT_EQ(ReadOnlyCells(row), std::vector<bool>(5, true));
        EXPECT_EQ(Backgrounds(row), std::vector<GridBackground>(6, M));
    }
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(FiltersPage, EnablesTheDateControlsByBothCheckBoxesAndTheCondition)
{
    Open();
    struct Case {
        bool filter;
        bool dateRange;
        int condition;
        std::vector<int> enabled;
    };
    // The controls that need only both check boxes. The To pickers are added per case, because
    // they also need a condition with two ends.
    const std::vector<int> dateControls = {kShow, kHide, kCondition, kFromDate, kFromTime};
    // Takes the first list by value and appends to that copy, so dateControls stays the same for
    // every case.
    const auto with = [&](std::vector<int> ids, std::vector<int> more) {
        ids.insert(ids.end(), more.begin(), more.end());
        return ids;
    };
    const Case cases[] = {
        {true, false, 4, {kDateRange, kGrid}},
        {true, true, 4, with(with(dateControls, {kDateRange, kGrid}), {kToDate, kToTime})},
        {true, true, 5, with(with(dateControls, {kDateRange, kGrid}), {kToDate, kToTime})},
        {true, true, 0, with(dateControls, {kDateRange, kGrid})},
        {true, true, 1, with(dateControls, {kDateRange, kGrid})},
        {true, true, 2, with(dateControls, {kDateRange, kGrid})},
        {true, true, 3, with(dateControls, {kDateRange, kGrid})},
        // The date range stays checked while the filter goes off: nothing but the filter is usable.
        {false, true, 4, {}},
        {false, false, 4, {}},
    };
    for (const Case& c : cases) {
        // One page serves all cases, so each starts from the state the last one left. The filter
        // goes on first because the date range box and the condition are disabled without it, and
        // goes off last. For {false, true, 4}, which follows condition 3, item 4 is picked while
        // the list is still enabled, and only then is the filter unchecked.
        if (!m_page->IsChecked(kFilter)) m_page->Click(kFilter);
        if (m_page->IsChecked(kDateRange) != c.dateRange) m_page->Click(kDateRange);
        if (c.dateRange && m_page->GetSelection(kCondition) != c.condition) m_page->PickItem(kCondition, c.condition);
        if (!c.filter) m_page->Click(kFilter);
        for (int id : {kDateRange, kGrid, kShow, kHide, kCondition, kFromDate, kFromTime, kToDate, kToTime}) {
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(m_page->IsEnabled(id), expected) << c.filter << c.dateRange << c.condition << ": " << id;
        }
        // With the filter on, the tag names are white and the cells no one may change stay in
        // the menu colour; with it off, every cell is.
        const std::vector<GridBackground> expected =
            c.filter ? std::vector<GridBackground>{W, M, M, M, M, M} : std::vector<GridBackground>(6, M);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(Backgrounds(row), expected) << c.filter << " row " << row;
    }
}

TEST_F(FiltersPage, ARowsEditableCellsFollowItsCheckBoxDataTypeAndCondition)
{
    Open();
    m_page->Click(kFilter);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<bool> readOnly;  // Show/Hide, DataType, Condition, Low, High
        const char* condition;
    };
    // The steps run in order on row 0 and build on each other. Going discrete replaces "Out Of
    // Range" by "=" and locks the condition; going back to numeric unlocks it but leaves "=".
    // Unchecking the row locks every cell yet keeps its condition text. High Limit is open only
    // under the two range conditions.
    const Step steps[] = {
        {"a click on an unchecked row's cell", [&] { m_page->ClickGridCell(kGrid, 0, 4); },
         {true, true, true, true, true}, "="},
        {"checked, numeric, \"=\"", [&] { CheckTag(0); }, {false, false, false, false, true}, "="},
        {"\"In Range\"", [&] { Pick(0, 3, 4); }, {false, false, false, false, false}, "In Range"},
        {"\">\"", [&] { Pick(0, 3, 2); }, {false, false, false, false, true}, ">"},
        {"\"Out Of Range\"", [&] { Pick(0, 3, 5); }, {false, false, false, false, false}, "Out Of Range"},
        {"discrete", [&] { Pick(0, 2, 1); }, {false, false, true, false, true}, "="},
        {"a click elsewhere in the discrete row", [&] { m_page->ClickGridCell(kGrid, 0, 4); },
         {false, false, true, false, true}, "="},
        {"numeric again", [&] { Pick(0, 2, 0); }, {false, false, false, false, true}, "="},
        {"\"Out Of Range\" again", [&] { Pick(0, 3, 5); }, {false, false, false, false, false}, "Out Of Range"},
        {"unchecked", [&] { CheckTag(0); }, {true, true, true, true, true}, "Out Of Range"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(ReadOnlyCells(0), step.readOnly) << step.what;
        EXPECT_EQ(m_page->GetGridCellText(kGrid, 0, 3), step.condition) << step.what;
        // An editable cell is white, one the user cannot change is in the menu colour.
        std::vector<GridBackground> backgrounds = {W};
        for (bool locked : step.readOnly) backgrounds.push_back(locked ? M : W);
        EXPECT_EQ(Backgrounds(0), backgrounds) << step.what;
        // The other rows are left alone.
        EXPECT_EQ(ReadOnlyCells(1), std::vector<bool>(5, true)) << step.what;
    }
}

TEST_F(FiltersPage, RefusesTheFirstFaultInCheckOrderWithOneMessageAndStoresNothing)
{
    struct Case {
        const char* what;
        std::function<void(FiltersViewer&)> set;
        std::string message;
        MessageIcon icon;
        int focus;
        std::pair<int, int> cell;  // the grid's focus cell for a row's fault
    };
    const std::string fromMessage = "From date should be between cache start and end date.";
    const std::string toMessage = "To date should be between cache start and end date.";
    const std::string orderMessage = "To date should not be earlier than from date.";
    const std::string fromTimeMessage = "From time is not valid.";
    const std::string toTimeMessage = "To time is not valid.";
    const std::string lowMessage = "Low limit is not valid";
    const std::string discreteMessage = "Value should be 0 or 1 for Discrete Datatype";
    const std::string highMessage = "High limit is not valid.";
    const std::string rangeMessage = "High value should be greater than Low value for the tag ";
    // The box has to be clicked before the condition is picked, since the list is disabled while
    // the date range is off.
    const auto dateRange = [](FiltersViewer& t, int condition) {
        t.m_page->Click(kDateRange);
        t.m_page->PickItem(kCondition, condition);
    };
    // Makes a case whose only fault is row 0's low limit. The text is captured by value because
    // the returned function runs long after this call has ended.
    const auto lowOf = [](std::string text) {
        return [text](FiltersViewer& t) {
            t.CheckTag(0);
            t.Edit(0, 4, text);
        };
    };
    // The cases pin the order of the checks: times that cannot be read, then From and To against
    // the cache, then To against From, then the rows from the top, low limit before high. A case
    // with two faults expects the message of the earlier check. The cell {-1, -1} is a filler for
    // date faults and is not compared.
    const Case cases[] = {
        {"From a second before the first cached record",
         [&](FiltersViewer& t) {
             dateRange(t, 2);
             t.SetFrom(Date(8), Time(6, 36, 39));
         },
         fromMessage, MessageIcon::Warning, kFromDate, {-1, -1}},
        {"From a second after the last cached record",
         [&](FiltersViewer& t) {
             dateRange(t, 0);
             t.SetFrom(Date(8), Time(6, 38, 11));
         },
         fromMessage, MessageIcon::Warning, kFromDate, {-1, -1}},
        {"From a day early, with a bad limit too",
         [&](FiltersViewer& t) {
             // Two faults at once: the date is reported, so the date checks come before the rows.
             dateRange(t, 4);
             t.SetFrom(Date(7), Time(6, 37, 0));
             lowOf("abc")(t);
         },
         fromMessage, MessageIcon::Warning, kFromDate, {-1, -1}},
        {"From time unreadable",
         [&](FiltersViewer& t) {
             dateRange(t, 2);
             t.m_page->TypeTime(kFromTime, "000000");
         },
         fromTimeMessage, MessageIcon::Warning, kFromTime, {-1, -1}},
        {"From time unreadable, with a From date outside the cache too",
         [&](FiltersViewer& t) {
             // Both the From time and the From date are wrong. The time is reported, because
             // without a readable time there is no moment to compare with the cache.
             dateRange(t, 4);
             t.m_page->PickTime(kFromDate, Date(7));
             t.m_page->TypeTime(kFromTime, "24:00:00");
         },
         fromTimeMessage, MessageIcon::Warning, kFromTime, {-1, -1}},
        {"To time unreadable",
         [&](FiltersViewer& t) {
             dateRange(t, 4);
             t.m_page->TypeTime(kToTime, "06:37");
         },
         toTimeMessage, MessageIcon::Warning, kToTime, {-1, -1}},
        {"To time emptied, with a To date outside the cache too",
         [&](FiltersViewer& t) {
             dateRange(t, 5);
             t.m_page->PickTime(kToDate, Date(9));
             t.m_page->TypeTime(kToTime, "");
         },
         toTimeMessage, MessageIcon::Warning, kToTime, {-1, -1}},
        {"To after the last cached record",
         [&](FiltersViewer& t) {
             dateRange(t, 4);
             t.SetTo(Date(8), Time(6, 38, 11));
         },
         toMessage, MessageIcon::Warning, kToDate, {-1, -1}},
        {"To outside and earlier than From",
         [&](FiltersViewer& t) {
             // 06:30:00 is before the cache's start at 06:36:40 and also before From; the cache
             // bound is checked first, so its message is the one shown.
             dateRange(t, 5);
             t.SetTo(Date(8), Time(6, 30, 0));
         },
         toMessage, MessageIcon::Warning, kToDate, {-1, -1}},
        {"To earlier than From",
         [&](FiltersViewer& t) {
             // Both moments lie inside the cache, one second apart in the wrong order, so only the
             // order check can refuse them. The focus goes to the To date.
             dateRange(t, 5);
             t.SetFrom(Date(8), Time(6, 37, 30));
             t.SetTo(Date(8), Time(6, 37, 29));
         },
         orderMessage, MessageIcon::Warning, kToDate, {-1, -1}},
        {"Low limit abc", lowOf("abc"), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit 1,5", lowOf("1,5"), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit 12abc", lowOf("12abc"), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit empty", lowOf(""), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit a blank", lowOf(" "), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit a point alone", lowOf("."), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit with an empty exponent", lowOf("1e"), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit with a blank after it", lowOf("2 "), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit of two signs", lowOf("+-1"), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit hexadecimal", lowOf("0x10"), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit infinity", lowOf("inf"), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit beyond a double", lowOf("1e999"), lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"Low limit and high limit both bad",
         [](FiltersViewer& t) {
             // "In Range" is picked so that the high limit is read too; under "=" it would be
             // ignored and the case would not prove which limit is checked first.
             t.CheckTag(0);
             t.Pick(0, 3, 4);
             t.Edit(0, 4, "x");
             t.Edit(0, 5, "y");
         },
         lowMessage, MessageIcon::None, kGrid, {0, 4}},
        {"discrete low limit 2",
         [](FiltersViewer& t) {
             t.CheckTag(1);
             t.Pick(1, 2, 1);
             t.Edit(1, 4, "2");
         },
         discreteMessage, MessageIcon::Error, kGrid, {1, 4}},
        {"discrete low limit 1.5",
         [](FiltersViewer& t) {
             t.CheckTag(1);
             t.Pick(1, 2, 1);
             t.Edit(1, 4, "1.5");
         },
         discreteMessage, MessageIcon::Error, kGrid, {1, 4}},
        {"high limit not a number",
         [](FiltersViewer& t) {
             t.CheckTag(0);
             t.Pick(0, 3, 4);
             t.Edit(0, 5, "ten");
         },
         highMessage, MessageIcon::None, kGrid, {0, 5}},
        {"high below low, in range",
         [](FiltersViewer& t) {
             // Both limits are readable numbers, so only their order is at fault; 3 and 3 are
             // accepted in the next test. The focus goes to the high limit.
             t.CheckTag(0);
             t.Pick(0, 3, 4);
             t.Edit(0, 4, "5");
             t.Edit(0, 5, "4.99");
         },
         rangeMessage + "Temp", MessageIcon::Error, kGrid, {0, 5}},
        {"high below low, out of range, named with quotes and markup",
         [](FiltersViewer& t) {
             // The high limit must not be below the low one under "Out Of Range" either. The
             // message has to carry the tag's name unchanged, with no escaping of its quotes, "<"
             // or "&".
             t.CheckTag(2);
             t.Pick(2, 3, 5);
             t.Edit(2, 4, "-1");
             t.Edit(2, 5, "-2");
         },
         rangeMessage + kOddTag, MessageIcon::Error, kGrid, {2, 5}},
        {"a good row above a bad one",
         [](FiltersViewer& t) {
             // Rows 1 and 2 are both bad, and the fault is placed at row 1: the valid 21 above
             // does not end the check, and the first bad row does.
             t.CheckTag(0);
             t.Edit(0, 4, "21");
             t.CheckTag(1);
             t.Edit(1, 4, "on");
             t.CheckTag(2);
             t.Edit(2, 4, "zz");
         },
         lowMessage, MessageIcon::None, kGrid, {1, 4}},
        {"an edit not yet finished",
         [](FiltersViewer& t) {
             // The cell is still being edited when the tab is clicked. Its stored text is the
             // valid "0", so a refusal shows that the unfinished text is what gets checked.
             t.CheckTag(0);
             t.m_page->StartGridEdit(kGrid, 0, 4, "1..2");
         },
         lowMessage, MessageIcon::None, kGrid, {0, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new viewer for each case, so that check boxes, limits and messages from one case
        // cannot reach the next.
        FiltersViewer t;
        t.Open();
        t.m_page->Click(kFilter);
        c.set(t);
        // Cleared after the case has set its controls, so the single message and any flag below
        // can only come from the attempt to leave.
        t.m_prompts.Clear();
        t.ClearFlags();
        // A copy, not a reference: a reference to the session's own filter would always compare
        // equal to itself.
        const CRecordFilter before = t.m_session.GetFilter();

        EXPECT_FALSE(t.Leave());
        // ASSERT, because the next lines read element 0, which does not exist when no message was
        // shown.
        ASSERT_EQ(t.m_prompts.Messages().size(), 1u);
        EXPECT_EQ(t.m_prompts.Messages()[0].text, c.message);
        EXPECT_EQ(t.m_prompts.Messages()[0].icon, c.icon);
        EXPECT_EQ(t.m_page->GetFocus(), c.focus);
        if (c.focus == kGrid) {
            EXPECT_EQ(t.m_page->GridSelectedRow(kGrid), c.cell.first);
            EXPECT_EQ(t.m_page->GridFocusCell(kGrid), c.cell);
        }
        EXPECT_EQ(t.m_session.GetFilter(), before);
        EXPECT_EQ(t.m_session.GetFilter().m_bEnabled, false);
        EXPECT_FALSE(t.Flags());

        // Closing the viewer is refused alike.
        t.m_view.PressEscape();
        EXPECT_TRUE(t.m_view.IsOpen());
        // The messages were not cleared after the first refusal, so the second attempt brings the
        // count to two.
        EXPECT_EQ(t.m_prompts.Messages().size(), 2u);
    }
}

TEST_F(FiltersPage, AcceptsWhatTheChecksAllow)
{
    struct Case {
        const char* what;
        std::function<void(FiltersViewer&)> set;
    };
    const Case cases[] = {
        {"From and To at the cached ends, in range",
         [](FiltersViewer& t) {
             // Both ends of the cache are allowed values: the bounds are inclusive, and one second
             // further out is refused in the test above.
             t.m_page->Click(kDateRange);
             t.SetFrom(Date(8), Time(6, 36, 40));
             t.SetTo(Date(8), Time(6, 38, 10));
         }},
        {"To equal to From",
         [](FiltersViewer& t) {
             t.m_page->Click(kDateRange);
             t.SetFrom(Date(8), Time(6, 37, 0));
             t.SetTo(Date(8), Time(6, 37, 0));
         }},
        {"To outside the cache under a condition that has no To",
         [](FiltersViewer& t) {
             // To is set while "In Range" still enables its pickers, then "<" is chosen, which
             // makes the page ignore To altogether.
             t.m_page->Click(kDateRange);
             t.SetTo(Date(9), Time(0, 0, 0));
             t.m_page->PickItem(kCondition, 3);
         }},
        {"From outside the cache while the date range is off",
         [](FiltersViewer& t) {
             // The date range is turned on to reach the pickers and off again, so the early From
             // is left in place but not checked.
             t.m_page->Click(kDateRange);
             t.SetFrom(Date(1), Time(0, 0, 0));
             t.m_page->Click(kDateRange);
         }},
        {"times typed with single digits",
         [](FiltersViewer& t) {
             // Read as 06:37:00 and 06:38:01, both inside the cache.
             t.m_page->Click(kDateRange);
             t.m_page->TypeTime(kFromTime, "6:37:0");
             t.m_page->TypeTime(kToTime, "6:38:1");
         }},
        {"an unreadable To time under a condition that has no To",
         [](FiltersViewer& t) {
             t.m_page->Click(kDateRange);
             t.m_page->TypeTime(kToTime, "000000");
             t.m_page->PickItem(kCondition, 2);
         }},
        {"an unreadable From time while the date range is off",
         [](FiltersViewer& t) {
             t.m_page->Click(kDateRange);
             t.m_page->TypeTime(kFromTime, "000000");
             t.m_page->Click(kDateRange);
         }},
        {"high limit 0 under \"=\"", [](FiltersViewer& t) { t.CheckTag(0); }},
        {"high equal to low in range",
         [](FiltersViewer& t) {
             t.CheckTag(0);
             t.Pick(0, 3, 4);
             t.Edit(0, 4, "3");
             t.Edit(0, 5, "3");
         }},
        {"a high limit left bad when the row became discrete",
         [](FiltersViewer& t) {
             // Going discrete sets the condition to "=", which has no high limit, so the bad text
             // left in that cell is not read.
             t.CheckTag(0);
             t.Pick(0, 3, 4);
             t.Edit(0, 5, "bad");
             t.Pick(0, 2, 1);
         }},
        {"discrete -1 and 0.5",
         [](FiltersViewer& t) {
             // Negative and fractional values pass for a discrete row here, while 1.5 and 2 are
             // refused in the test above.
             t.CheckTag(1);
             t.Pick(1, 2, 1);
             t.Edit(1, 4, "-1");
             t.CheckTag(2);
             t.Pick(2, 2, 1);
             t.Edit(2, 4, "0.5");
         }},
        {"a bad limit in an unchecked row",
         [](FiltersViewer& t) {
             // The row has to be checked for its cell to take the text; the second CheckTag()
             // unchecks it again, and unchecked rows are skipped.
             t.CheckTag(0);
             t.Edit(0, 4, "bad");
             t.CheckTag(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FiltersViewer t;
        t.Open();
        t.m_page->Click(kFilter);
        c.set(t);
        EXPECT_TRUE(t.Leave());
        // The streamed text is evaluated only when the expectation fails, so element 0 exists
        // whenever it is read.
        EXPECT_TRUE(t.m_prompts.Messages().empty()) << t.m_prompts.Messages()[0].text;
        EXPECT_TRUE(t.m_session.GetFilter().m_bEnabled);
    }
}

TEST_F(FiltersPage, ReadsLimitsAsWholeNumbers)
{
    struct Case {
        const char* text;
        double value;
    };
    // Blanks and tabs are allowed before the number but not after it, as "2 " is refused above. A
    // sign, a point at either end and an exponent of either case are taken, so -1E-2 is -0.01.
    // Leading zeros do not make it octal: 007 is 7.
    const Case cases[] = {{"1e3", 1000}, {" 2", 2}, {"\t 7", 7}, {"-0.5", -0.5}, {"1.", 1},
                          {".5", 0.5},   {"+4", 4}, {"-1E-2", -0.01}, {"007", 7}, {"2.5e+1", 25}};
    Open();
    m_page->Click(kFilter);
    CheckTag(0);
    for (const Case& c : cases) {
        Edit(0, 4, c.text);
        EXPECT_TRUE(Leave()) << c.text;
        // ASSERT, because the next line reads the first condition, and there is none if the row
        // was not stored.
        ASSERT_EQ(m_session.GetFilter().m_conditions.size(), 1u);
        EXPECT_DOUBLE_EQ(m_session.GetFilter().m_conditions[0].m_dLow, c.value) << c.text;
        Return();
    }
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(FiltersPage, StoresTheDateConditionAndOneConditionPerCheckedRowInTagOrder)
{
    Open();
    ClearFlags();
    m_page->Click(kFilter);
    m_page->Click(kDateRange);
    m_page->Click(kHide);
    // Item 5 is stored as kConditionOutOfRange. It is one of the two conditions that enable the To
    // pickers, so it is picked before SetTo().
    m_page->PickItem(kCondition, 5);
    SetFrom(Date(8), Time(6, 37, 0));
    SetTo(Date(8), Time(6, 37, 30));
    // Tag 2: shown between 10 and 40; tag 1: hidden while on; tag 0 left unchecked.
    CheckTag(2);
    // Row 2 is set up before row 1, so the order of the stored conditions must come from the tags
    // and not from the clicks.
    Pick(2, 3, 4);
    Edit(2, 4, "10");
    Edit(2, 5, "40");
    CheckTag(1);
    Pick(1, 1, 1);
    Pick(1, 3, 2);  // a condition the discrete type then replaces
    Pick(1, 2, 1);
    Edit(1, 4, "1");
    ASSERT_TRUE(Leave());

    CRecordFilter expected;
    expected.m_bEnabled = true;
    expected.m_bDateRange = true;
    expected.m_bShow = false;
    expected.m_nCondition = kConditionOutOfRange;
    expected.m_dateFrom = At(6, 37, 0);
    expected.m_dateTo = At(6, 37, 30);
    // Each entry is the tag's index, show or hide, the type, the condition, then the low and high
    // limits. Tag 1 was given ">" but is stored with "=", which the discrete type forces, and its
    // untouched high limit stays 0. Tag 0 is unchecked and has no entry.
    expected.m_conditions = {
        {1, false, TagCondition::kDiscrete, kConditionEqual, 1, 0},
        {2, true, TagCondition::kNumeric, kConditionInRange, 10, 40},
    };
    const CRecordFilter& stored = m_session.GetFilter();
    EXPECT_EQ(stored, expected);
    // Equality skips nothing that matters here: the day of the week is that of the date.
    EXPECT_EQ(stored.m_dateFrom.wDayOfWeek, 2);
    EXPECT_EQ(stored.m_dateTo.wMilliseconds, 0);
    EXPECT_TRUE(m_session.IsDataViewDirty());
    EXPECT_TRUE(m_session.IsGraphViewDirty());
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(FiltersPage, MarksTheViewsOnlyWhenTheSettingsChange)
{
    Open();
    ClearFlags();
    // The defaults, twice.
    EXPECT_TRUE(Leave());
    // Leaving stores each time, but settings equal to the stored ones must not mark the views, or
    // each visit to the page would cost a rebuild.
    EXPECT_FALSE(Flags());
    Return();
    EXPECT_TRUE(Leave());
    EXPECT_FALSE(Flags());

    Return();
    m_page->Click(kFilter);
    CheckTag(0);
    EXPECT_TRUE(Leave());
    EXPECT_TRUE(m_session.IsDataViewDirty());
    EXPECT_TRUE(m_session.IsGraphViewDirty());
    ClearFlags();
    // The page keeps its controls between visits, so the same filter is stored a second time and
    // nothing is marked.
    Return();
    EXPECT_TRUE(Leave());
    EXPECT_FALSE(Flags());

    // The dates count only while the date range is on.
    Return();
    // From moves to 06:37:00 and the date range goes off again before leaving, so the filter picks
    // the same records as before and nothing is marked.
    m_page->Click(kDateRange);
    SetFrom(Date(8), Time(6, 37, 0));
    m_page->Click(kDateRange);
    EXPECT_TRUE(Leave());
    EXPECT_FALSE(Flags());
    Return();
    // Turning the date range on is a change by itself, and the 06:37:00 set earlier now takes
    // effect.
    m_page->Click(kDateRange);
    EXPECT_TRUE(Leave());
    EXPECT_TRUE(Flags());
    ClearFlags();

    // A changed limit.
    Return();
    // Row 0 is still checked from before, so its cell takes the text. The limit goes from 0 to 3,
    // enough to mark both views.
    Edit(0, 4, "3");
    EXPECT_TRUE(Leave());
    EXPECT_TRUE(m_session.IsDataViewDirty());
    EXPECT_TRUE(m_session.IsGraphViewDirty());
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(FiltersPage, UncheckedFilterStoresFilteringOffWhateverTheOtherControlsSay)
{
    Open();
    m_page->Click(kFilter);
    m_page->Click(kDateRange);
    m_page->Click(kHide);
    CheckTag(0);
    Edit(0, 4, "21");
    ASSERT_TRUE(Leave());
    ASSERT_TRUE(m_session.GetFilter().m_bEnabled);
    ClearFlags();

    Return();
    // A bad limit and a From before the cache would each be refused with the filter on. They are
    // entered first, because the controls are disabled once it is off.
    Edit(0, 4, "not a number");
    SetFrom(Date(1), Time(0, 0, 0));
    m_page->Click(kFilter);
    EXPECT_TRUE(Leave());
    const CRecordFilter& stored = m_session.GetFilter();
    EXPECT_FALSE(stored.m_bEnabled);
    // The date range box and Hide are still set on the page, yet the stored filter has the
    // defaults: no date range, show, "In Range" and no conditions.
    EXPECT_FALSE(stored.m_bDateRange);
    EXPECT_TRUE(stored.m_bShow);
    EXPECT_EQ(stored.m_nCondition, kConditionInRange);
    EXPECT_TRUE(stored.m_conditions.empty());
    // The date is the exception: From is stored as the picker has it, 1 October 2019 at midnight,
    // also a Tuesday, although it lies outside the cache.
    EXPECT_EQ(stored.m_dateFrom, (SYSTEMTIME{2019, 10, 2, 1, 0, 0, 0, 0}));
    EXPECT_TRUE(m_session.IsDataViewDirty());
    EXPECT_TRUE(m_session.IsGraphViewDirty());
    EXPECT_TRUE(m_prompts.Messages().empty());
    // Filtering off shows every cached record.
    for (const CRecordView record : m_session.Cache()) EXPECT_FALSE(m_session.IsRecordFilteredOut(record));
}

TEST_F(FiltersPage, ClosingTheViewerStoresTheSettings)
{
    Open();
    m_page->Click(kFilter);
    CheckTag(0);
    // Cancel does not discard the page's changes: closing by it stores them just as leaving for
    // another tab does.
    m_view.Click(qor::kIdCancel);
    EXPECT_FALSE(m_view.IsOpen());
    EXPECT_TRUE(m_session.GetFilter().m_bEnabled);
    EXPECT_EQ(m_session.GetFilter().m_conditions.size(), 1u);
}

TEST_F(FiltersPage, WithAnEmptyCacheTheFilesFirstAndLastRecordsBoundTheDates)
{
    Open();
    ASSERT_TRUE(Leave());
    // The cache is cleared from the Read Data page, so the test has to leave first and come back
    // for the Filters page to show the new counts.
    m_view.Page(kTabControl, 0)->Click(qor::read_page_ids::kClearCache);
    Return();
    EXPECT_EQ(m_page->GetText(kCachePane), "Total Records: 0\n\nFirst record logged at: \nLast record logged at: ");
    EXPECT_EQ(m_page->GetText(kRecordSet), "");
    m_page->Click(kFilter);
    m_page->Click(kDateRange);
    struct Case {
        PickerTime from;
        PickerTime to;
        const char* message;  // nullptr: accepted
    };
    // With no cached records the file's ends are the bounds, 06:35:00 to 06:38:10. The first case
    // would be refused with the cache filled, as that began at 06:36:40. The messages still speak
    // of the cache.
    const Case cases[] = {
        {Time(6, 35, 0), Time(6, 38, 10), nullptr},
        {Time(6, 34, 59), Time(6, 38, 10), "From date should be between cache start and end date."},
        {Time(6, 35, 0), Time(6, 38, 11), "To date should be between cache start and end date."},
    };
    for (const Case& c : cases) {
        m_prompts.Clear();
        SetFrom(Date(8), c.from);
        SetTo(Date(8), c.to);
        const bool left = Leave();
        EXPECT_EQ(left, c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_EQ(m_prompts.OnlyMessage(), c.message);
        }
        // After a refusal the Filters page is still showing, so only an accepted case has to come
        // back to it.
        if (left) Return();
    }
}

TEST_F(FiltersPage, BoundsOfRecordsWithMillisecondsAreTheirWholeSeconds)
{
    // Cached from 06:36:40.750 to 06:38:10.750: a From at 06:36:40 is within, and so is a To
    // at 06:38:10; a second later is not.
    Open(LogText(20, "750"));
    m_page->Click(kFilter);
    m_page->Click(kDateRange);
    SetFrom(Date(8), Time(6, 36, 40));
    SetTo(Date(8), Time(6, 38, 10));
    EXPECT_TRUE(Leave());
    EXPECT_TRUE(m_prompts.Messages().empty());
    Return();
    // From keeps its accepted value, so To alone is at fault. Rounding 06:38:10.750 up would let
    // this pass.
    SetTo(Date(8), Time(6, 38, 11));
    EXPECT_FALSE(Leave());
    EXPECT_EQ(m_prompts.OnlyMessage(), "To date should be between cache start and end date.");
}

}  // namespace
