// The Data View page in the viewer sheet, through the test view, on logs held in memory: the
// table that the filter lets through with its columns sized from the widest candidates, the
// refresh on activation, the progress window, the sort sequence (first and second click, the
// index behind "Date & Time", a mixed column), the export compared byte for byte, and the
// export's failures (no file made, a write that fails, a rename that fails) leaving the
// target as it was.

#include "views/FileDataPage.h"

#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "resources/ViewerTemplates.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "views/FileDataSheet.h"
#include "views/ViewerPages.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {

using qor::data_view_ids::kList;
using qor::sheet_ids::kExport;
using qor::sheet_ids::kTabControl;
using qortest::FakeDialogView;

constexpr int kDataViewPage = 2;
constexpr std::size_t kLineLength = 60;

// A record line of the log: date, time and the tag fields as written, padded with blanks to
// the one length that every record of a data log has.
std::string Record(std::string_view time, std::string_view tags)
{
    std::string line = "10/08/2019,";
    line += time;
    line += ',';
    line += tags;
    line.resize(kLineLength, ' ');
    return line + "\n";
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

SYSTEMTIME Time(std::string_view time)
{
    bool milliseconds = false;
    return ParseRecordTimeFields("10/08/2019", time, milliseconds);
}

// One viewer: a log held in memory, its reader and the sheet with the test view.
struct Viewer {
    CMemoryDataLogSource source;
    CViewerSession session{&source};
    std::unique_ptr<CFileDataSheet> sheet;
    FakeDialogView view{qor::FileDataSheetTemplate()};
};

class DataViewPage : public ::testing::Test {
protected:
    // A new viewer on a log of these records, all of them cached (the Read Data page reads the
    // last 10 when it opens; the rest is read here).
    void Open(const std::vector<std::string>& records, std::string_view name = "LOG1.CSV")
    {
        m_viewer.reset();
        m_viewer = std::make_unique<Viewer>();
        std::string text = "Date,Time,Temp,Note,Level\n";
        for (const std::string& r : records) text += r;
        m_viewer->source.Content() = text;
        ASSERT_TRUE(File().Open(name));
        m_viewer->sheet = std::make_unique<CFileDataSheet>("Data from LOG1.CSV", MakeViewerPages(Session(), m_prompts));
        Sheet().Open(*m_viewer->sheet);
        File().ReadRecords(ReadMode::All, 0);
        Session().NoteCacheChanged();
        ASSERT_EQ(Session().Cache().Size(), records.size());
    }

    CDataLogFile& File() const { return m_viewer->session.Reader(); }
    CViewerSession& Session() const { return m_viewer->session; }
    FakeDialogView& Sheet() const { return m_viewer->view; }
    CFileDataPage& Page() const { return dynamic_cast<CFileDataPage&>(m_viewer->sheet->GetPage(kDataViewPage)); }

    // Makes the Data View the active page and lets its refresh run.
    FakeDialogView& ShowTable()
    {
        Sheet().ClickTab(kTabControl, kDataViewPage);
        FakeDialogView* page = Sheet().Page(kTabControl, kDataViewPage);
        EXPECT_NE(page, nullptr);
        page->RunDeferred();
        return *page;
    }

    std::vector<std::vector<std::string>> Table(FakeDialogView& page) const
    {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < page.GetRowCount(kList); ++r) rows.push_back(page.Row(kList, r));
        return rows;
    }

    std::vector<std::string> Column(FakeDialogView& page, int column) const
    {
        std::vector<std::string> texts;
        for (int r = 0; r < page.GetRowCount(kList); ++r) texts.push_back(page.GetCell(kList, r, column));
        return texts;
    }

    // Export through the sheet's button into `target`.
    void Export(const std::filesystem::path& target)
    {
        m_prompts.ChooseNext(target);
        Sheet().Click(kExport);
    }

    qortest::ScriptedPrompts m_prompts;
    qortest::TempDir m_dir;
    std::unique_ptr<Viewer> m_viewer;
};

TEST_F(DataViewPage, ShowsTheCachedRecordsTheFilterLetsThroughWithColumnsSizedFromTheWidestTexts)
{
    Open({Record("06:35:28", "12,plain,5"), Record("06:35:38", "  9.5 ,\"a,b\",7"), Record("06:35:48", "100,x,W"),
          Record("06:35:58", "7,\"say \"\"hi\"\"\",3")});
    FakeDialogView& page = ShowTable();

    EXPECT_EQ(Sheet().PageTitles(kTabControl), (std::vector<std::string>{"Read Data", "Filters", "Data View", "Graph View"}));
    EXPECT_EQ(page.ColumnTitles(kList), (std::vector<std::string>{"#", "Date & Time", "Temp", "Note", "Level"}));
    // Blanks around a value are not shown.
    EXPECT_EQ(Table(page), (std::vector<std::vector<std::string>>{
                               {"1", "Tue, Oct 08, 2019, 06:35:28", "12", "plain", "5"},
                               {"2", "Tue, Oct 08, 2019, 06:35:38", "9.5", "a,b", "7"},
                               {"3", "Tue, Oct 08, 2019, 06:35:48", "100", "x", "W"},
                               {"4", "Tue, Oct 08, 2019, 06:35:58", "7", "say \"hi\"", "3"},
                           }));
    EXPECT_FALSE(Session().IsDataViewDirty());
    EXPECT_TRUE(Sheet().IsShown(kExport));

    // Each column is measured on few texts that include its widest one. Times differ in width
    // by their day and month names only: one record of each pair stands for the others.
    EXPECT_EQ(page.ColumnFitTexts(kList, 1), std::vector<std::string>{"Tue, Oct 08, 2019, 06:35:28"});
    const std::vector<std::string> widest = {"4", "Tue, Oct 08, 2019, 06:35:28", "100", "say \"hi\"", "W"};
    for (int column = 0; column < 5; ++column) {
        const std::vector<std::string> texts = page.ColumnFitTexts(kList, column);
        EXPECT_NE(std::find(texts.begin(), texts.end(), widest[static_cast<std::size_t>(column)]), texts.end())
            << column;
        EXPECT_LE(texts.size(), 8u) << column;
    }

    // A filter that hides the records of Level 7 shows after the next activation only.
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_conditions.push_back({2, false, TagCondition::kNumeric, kConditionEqual, 7, 0});
    Session().SetFilter(filter);
    Session().SetDataViewDirty(true);
    page.RunDeferred();
    EXPECT_EQ(page.GetRowCount(kList), 4);
    Sheet().ClickTab(kTabControl, 0);
    ShowTable();
    EXPECT_EQ(Column(page, 0), (std::vector<std::string>{"1", "3", "4"}));

    // An activation without a change keeps the table as it is, sorted order included; a
    // cancelled export does nothing.
    m_prompts.ChooseNext(std::nullopt);
    Sheet().Click(kExport);
    page.ClickColumn(kList, 0);
    page.ClickColumn(kList, 0);
    Sheet().ClickTab(kTabControl, 0);
    ShowTable();
    EXPECT_EQ(Column(page, 0), (std::vector<std::string>{"4", "3", "1"}));
    EXPECT_TRUE(m_prompts.Messages().empty());
}

// Records a second apart from midnight, each with its number as its temperature.
std::vector<std::string> SecondsApart(int count)
{
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", i / 3600, i / 60 % 60, i % 60);
        records.push_back(Record(time, std::to_string(i) + ",n,1"));
    }
    return records;
}

TEST_F(DataViewPage, LoadsWithTheProgressWindowOverADisabledSheetAndAnEmptyCacheWithout)
{
    Open(SecondsApart(10000));
    Sheet().ClickTab(kTabControl, kDataViewPage);
    FakeDialogView& page = *Sheet().Page(kTabControl, kDataViewPage);
    std::vector<std::string> statuses;
    bool sheetDisabled = true;
    page.onDispatchPending = [&] {
        if (FakeDialogView* progress = page.Modeless()) statuses.push_back(progress->GetText(qor::progress_ids::kStatus));
        sheetDisabled = sheetDisabled && !Sheet().IsWindowEnabled();
    };
    page.RunDeferred();
    EXPECT_EQ(page.GetRowCount(kList), 10000);
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.front(), "Data View - Loading 1 of 10000 records...");
    EXPECT_TRUE(sheetDisabled);
    EXPECT_EQ(page.Modeless(), nullptr);
    EXPECT_TRUE(Sheet().IsWindowEnabled());

    // Cleared: the table empties and no progress window shows.
    Session().ClearCache();
    Session().SetDataViewDirty(true);
    statuses.clear();
    bool pumped = false;
    page.onDispatchPending = [&] { pumped = true; };
    Sheet().ClickTab(kTabControl, 0);
    ShowTable();
    EXPECT_EQ(page.GetRowCount(kList), 0);
    EXPECT_FALSE(pumped);
    EXPECT_FALSE(Session().IsDataViewDirty());
}

TEST_F(DataViewPage, EscapeStopsTheLoadShowingWhatItHadAndTheNextActivationLoadsAgain)
{
    Open(SecondsApart(10000));
    Sheet().ClickTab(kTabControl, kDataViewPage);
    FakeDialogView& page = *Sheet().Page(kTabControl, kDataViewPage);
    int pumps = 0;
    page.onDispatchPending = [&] {
        FakeDialogView* progress = page.Modeless();
        if (++pumps == 2 && progress != nullptr) progress->PressEscape();
    };
    page.RunDeferred();
    // Reports come at the start and then every kProgressStep records; the second one stops the load.
    EXPECT_EQ(page.GetRowCount(kList), static_cast<int>(CViewerSession::kProgressStep));
    EXPECT_EQ(page.GetCell(kList, 0, 0), "1");
    EXPECT_TRUE(Session().IsDataViewDirty());
    EXPECT_EQ(page.Modeless(), nullptr);
    EXPECT_TRUE(Sheet().IsWindowEnabled());

    page.onDispatchPending = nullptr;
    Sheet().ClickTab(kTabControl, 0);
    ShowTable();
    EXPECT_EQ(page.GetRowCount(kList), 10000);
    EXPECT_FALSE(Session().IsDataViewDirty());
}

TEST_F(DataViewPage, EveryClickReversesTheOneDirectionAndDateAndTimeSortsByIndex)
{
    // Times out of index order, so that sorting by time text would differ from the index.
    Open({Record("06:35:30", "12,beta,5"), Record("06:35:10", "9,Alpha,7"), Record("06:35:20", "100,gamma,007"),
          Record("06:35:00", "012,ALPHA,-5")});
    FakeDialogView& page = ShowTable();
    struct Click {
        int column;
        std::vector<std::string> indices;  // the "#" column after the click
        bool shownAscending;               // what the header shows: the order, not the flag
    };
    const Click clicks[] = {
        {2, {"2", "1", "4", "3"}, true},   // digits upwards: 9, 12, 012 (equal, kept in order), 100
        {2, {"3", "1", "4", "2"}, false},  // the second click reverses: 100, 12, 012, 9
        {3, {"3", "1", "4", "2"}, false},  // text downwards: gamma, beta, then ALPHA and Alpha as they stand
        {3, {"4", "2", "1", "3"}, true},   // upwards: the tie, beta, gamma
        {1, {"1", "2", "3", "4"}, true},   // "Date & Time" sorts by index, as a number
        {1, {"4", "3", "2", "1"}, false},
        {0, {"1", "2", "3", "4"}, true},
    };
    EXPECT_EQ(page.SortIndicator(kList), FakeDialogView::SortMark{});
    bool numbersAscending = false;
    for (const Click& c : clicks) {
        page.ClickColumn(kList, c.column);
        numbersAscending = !numbersAscending;
        EXPECT_EQ(Page().m_bNumbersAscending, numbersAscending) << c.column;
        EXPECT_EQ(Page().m_nSortColumn, c.column);
        EXPECT_EQ(Column(page, 0), c.indices)
            << "column " << c.column << (numbersAscending ? ", numbers ascending" : ", numbers descending");
        EXPECT_EQ(page.SortIndicator(kList), (FakeDialogView::SortMark{c.column, c.shownAscending})) << c.column;
    }
    // The time column follows its records.
    EXPECT_EQ(page.GetCell(kList, 0, 1), "Tue, Oct 08, 2019, 06:35:30");

    // A rebuild shows the cache order, and no header claims an order.
    Session().SetDataViewDirty(true);
    Sheet().ClickTab(kTabControl, 0);
    ShowTable();
    EXPECT_EQ(Column(page, 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(page.SortIndicator(kList), FakeDialogView::SortMark{});
}

TEST_F(DataViewPage, TheFirstClickSortsDigitsUpAndTextDownAndOneDecimalMakesItsComparisonsText)
{
    struct Case {
        std::vector<std::string> temps;
        std::vector<std::string> first;   // Temp after the first click
        std::vector<std::string> second;  // after the second
        bool firstShownAscending = true;  // the header after the first click: numbers only go up
    };
    const Case cases[] = {
        {{"12", "9", "100"}, {"9", "12", "100"}, {"100", "12", "9"}},
        {{"b", "C", "a"}, {"C", "b", "a"}, {"a", "b", "C"}, false},
        // 12.5 compares as text with both: "9" > "12.5" > "12", so text downwards gives 9, 12.5, 12.
        {{"12", "12.5", "9"}, {"9", "12.5", "12"}, {"12", "12.5", "9"}, false},
        // Numbers of any length compare as numbers.
        {{"123456789012345678901234567890", "99999999999999999999", "5"},
         {"5", "99999999999999999999", "123456789012345678901234567890"},
         {"123456789012345678901234567890", "99999999999999999999", "5"}},
        // Around 64 bits: 2^64 - 1 behind a leading zero, 2^64, and the largest 19 digits.
        {{"18446744073709551616", "018446744073709551615", "9999999999999999999"},
         {"9999999999999999999", "018446744073709551615", "18446744073709551616"},
         {"18446744073709551616", "018446744073709551615", "9999999999999999999"}},
        // -5 and 1.5 are text; text sorts downwards on the first click.
        {{"-5", "1.5", "3"}, {"3", "1.5", "-5"}, {"-5", "1.5", "3"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> records;
        for (std::size_t i = 0; i < c.temps.size(); ++i)
            records.push_back(Record("06:35:0" + std::to_string(i), c.temps[i] + ",n,1"));
        Open(records);
        FakeDialogView& page = ShowTable();
        page.ClickColumn(kList, 2);
        EXPECT_EQ(Column(page, 2), c.first) << c.temps.front();
        EXPECT_EQ(page.SortIndicator(kList), (FakeDialogView::SortMark{2, c.firstShownAscending})) << c.temps.front();
        page.ClickColumn(kList, 3);  // any column reverses; Note is all "n"
        page.ClickColumn(kList, 2);
        EXPECT_EQ(Column(page, 2), c.first) << c.temps.front();
        page.ClickColumn(kList, 2);
        EXPECT_EQ(Column(page, 2), c.second) << c.temps.front();
        EXPECT_EQ(page.SortIndicator(kList), (FakeDialogView::SortMark{2, !c.firstShownAscending})) << c.temps.front();
    }
}

TEST_F(DataViewPage, AComparisonThatIsNoOrderingStillShowsEveryRowOnceAndTheSelectionFollowsItsRecord)
{
    // 012 and 12 are equal as numbers, but 05x lies between them as text.
    std::vector<std::string> records;
    for (int i = 0; i < 300; ++i) {
        const char* temps[] = {"012", "12", "05x", "7", "7.5", "abc"};
        records.push_back(Record("06:" + std::to_string(10 + i / 60) + ":" + std::to_string(10 + i % 50),
                                 std::string(temps[i % 6]) + ",n,1"));
    }
    Open(records);
    FakeDialogView& page = ShowTable();
    page.ClickRow(kList, 42);
    const std::vector<std::string> selected = page.Row(kList, 42);
    for (int click = 0; click < 3; ++click) {
        page.ClickColumn(kList, 2);
        std::vector<std::string> indices = Column(page, 0);
        std::sort(indices.begin(), indices.end());
        std::vector<std::string> expected;
        for (int i = 1; i <= 300; ++i) expected.push_back(std::to_string(i));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(indices, expected) << click;
        ASSERT_EQ(page.SelectedRows(kList).size(), 1u);
        EXPECT_EQ(page.Row(kList, page.SelectedRows(kList).front()), selected) << click;
    }
}

TEST_F(DataViewPage, FewerThanTwoRowsDoNotSort)
{
    Open({Record("06:35:00", "1,n,1"), Record("06:35:10", "2,n,1")});
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_conditions.push_back({0, true, TagCondition::kNumeric, kConditionEqual, 2, 0});
    Session().SetFilter(filter);
    FakeDialogView& page = ShowTable();
    ASSERT_EQ(page.GetRowCount(kList), 1);
    page.ClickColumn(kList, 2);
    EXPECT_FALSE(Page().m_bNumbersAscending);
    EXPECT_EQ(Page().m_nSortColumn, 0);
}

struct ExportCase {
    const char* what;
    std::string name;
    bool filterOn;
    bool dateRange;
    std::vector<TagCondition> conditions;
    bool clearCache;
    std::string expected;  // after the FileName line
};

TEST_F(DataViewPage, ExportsTheTableAsShownWithTheFileNameAndTheFilterSettings)
{
    const std::string header = "\r\n\r\n\"#\",\"Date & Time\",\"Temp\",\"Note\",\"Level\"\r\n";
    const std::string row1 = "\"1\",\"Tue, Oct 08, 2019, 06:35:28\",\"12\",\"plain\",\"5\"\r\n";
    const std::string row2 = "\"2\",\"Tue, Oct 08, 2019, 06:35:38\",\"9.5\",\"say \"\"hi\"\", ok\",\"7\"\r\n";
    const std::string row3 = "\"3\",\"Tue, Oct 08, 2019, 06:35:48\",\"x\xE9y\",\"a,b\",\"1\"\r\n";
    const std::string heading = "Filters,Show/Hide,DataType,Condition,Low Limit,High Limit\r\n";
    const std::vector<ExportCase> cases = {
        {"filter off", "LOG1.CSV", false, true, {{0, true, TagCondition::kNumeric, kConditionGreater, 1, 2}}, false,
         header + row1 + row2 + row3},
        {"filter off, no rows", "LOG1.CSV", false, false, {}, true, ""},
        {"filter on, nothing set", "LOG1.CSV", true, false, {}, false, header + row1 + row2 + row3},
        {"filter on, nothing set, no rows", "LOG1.CSV", true, false, {}, true, ""},
        {"a quote in the file name", "A\"B.CSV", false, false, {}, true, ""},
        {"date range and conditions",
         "LOG1.CSV",
         true,
         true,
         {{0, true, TagCondition::kNumeric, kConditionInRange, 9, 12.5}, {2, false, TagCondition::kDiscrete, kConditionEqual, 1, 0}},
         false,
         heading + "DateRange,hide,Data,Out of Range,\"Tue, Oct 08, 2019, 06:35:30\",\"Tue, Oct 08, 2019, 06:35:40\"\r\n" +
             "\"Temp\",\"Show\",\"Numeric\",\"In the range\",\"9.000000\",\"12.500000\"\r\n" +
             "\"Level\",\"Hide\",\"Discrete\",\"=\",\"1.000000\",\"0.000000\"\r\n" + header + row2},
        {"conditions, every row hidden",
         "LOG1.CSV",
         true,
         false,
         {{1, true, TagCondition::kNumeric, kConditionLess, -0.5, 0}},
         false,
         heading + "\"Note\",\"Show\",\"Numeric\",\"<\",\"-0.500000\",\"0.000000\"\r\n"},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A Latin-1 byte in a value, a comma and quotes: written back byte for byte, quoted.
        Open({Record("06:35:28", "12,plain,5"), Record("06:35:38", "9.5,\"say \"\"hi\"\", ok\",7"),
              Record("06:35:48", "x\xE9y,\"a,b\",1")},
             c.name);
        CRecordFilter filter;
        filter.m_bEnabled = c.filterOn;
        filter.m_bDateRange = c.dateRange;
        filter.m_bShow = false;
        filter.m_nCondition = kConditionOutOfRange;
        filter.m_dateFrom = Time("06:35:30");
        filter.m_dateTo = Time("06:35:40");
        filter.m_conditions = c.conditions;
        Session().SetFilter(filter);
        if (c.clearCache) Session().ClearCache();
        ShowTable();
        const std::filesystem::path target = m_dir / "out.csv";
        qortest::WriteBytes(target, "an older export that is longer than some of the new ones, to be replaced whole");
        Export(target);
        std::string fileName = c.name;
        for (std::size_t at = fileName.find('"'); at != std::string::npos; at = fileName.find('"', at + 2))
            fileName.insert(at, 1, '"');
        EXPECT_EQ(qortest::ReadBytes(target), "FileName:," + fileName + "\r\n" + c.expected);
        EXPECT_TRUE(m_prompts.Messages().empty());
        EXPECT_EQ(FolderNames(m_dir.Path()), std::vector<std::string>{"out.csv"});
    }
}

TEST_F(DataViewPage, TheExportAsksForACsvFileUnderTheLogsNameAndFollowsTheShownOrder)
{
    Open({Record("06:35:28", "3,n,5"), Record("06:35:38", "1,n,7"), Record("06:35:48", "2,n,1")});
    FakeDialogView& page = ShowTable();
    page.ClickColumn(kList, 2);
    page.ClickColumn(kList, 2);
    // Typed without an extension: the default one is added.
    Export(m_dir / "sorted");
    EXPECT_EQ(m_prompts.ChooserTitles(), std::vector<std::string>{"Save Data View in CSV format"});
    EXPECT_EQ(m_prompts.ChooserFileNames(), std::vector<std::string>{"LOG1.CSV"});
    EXPECT_EQ(m_prompts.ChooserFilters(), std::vector<std::string>{"CSV Files (*.csv)|*.csv"});
    const std::string text = qortest::ReadBytes(m_dir / "sorted.csv");
    std::vector<std::string> firstCells;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) firstCells.push_back(line.substr(0, line.find(',')));
    EXPECT_EQ(firstCells, (std::vector<std::string>{"FileName:", "\r", "\r", "\"#\"", "\"1\"", "\"3\"", "\"2\""}));

    // A completed name that exists is asked about; No keeps it.
    qortest::WriteBytes(m_dir / "kept.csv", "mine");
    m_prompts.AnswerNext(qor::MessageResult::No);
    Export(m_dir / "kept");
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_EQ(m_prompts.Messages()[0].text, "kept.csv already exists.\nDo you want to replace it?");
    EXPECT_EQ(qortest::ReadBytes(m_dir / "kept.csv"), "mine");
}

TEST_F(DataViewPage, AnExportThatCannotBeMadeOrWrittenWholeLeavesTheTargetAsItWasAndSaysWhy)
{
    std::vector<std::string> records;
    for (int i = 0; i < 2000; ++i) records.push_back(Record("06:35:00", std::to_string(i) + ",n,1"));
    Open(records);
    ShowTable();
    const std::filesystem::path target = m_dir / "out.csv";
    qortest::WriteBytes(target, "yesterday's export");

    // No folder to create it in.
    Export(m_dir / "missing" / "out.csv");
    EXPECT_EQ(m_prompts.OnlyMessage(), "Unable to create/open the csv file.\n" + (m_dir / "missing" / "out.csv").string() +
                                           ": " + std::strerror(ENOENT));
    EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error);

    // The disk fills up: no file may grow beyond 4 KiB.
    m_prompts.Clear();
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    Export(target);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(m_prompts.OnlyMessage(), "Unable to write the csv file " + target.string() + ": " +
                                           std::strerror(EFBIG) + "\nThe file was left as it was.");
    EXPECT_EQ(qortest::ReadBytes(target), "yesterday's export");
    EXPECT_EQ(FolderNames(m_dir.Path()), std::vector<std::string>{"out.csv"});

    // The target is a folder: the complete file cannot take its place.
    m_prompts.Clear();
    std::filesystem::create_directory(m_dir / "folder.csv");
    Export(m_dir / "folder.csv");
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_TRUE(m_prompts.Messages()[0].text.starts_with("Unable to write the csv file " + (m_dir / "folder.csv").string() + ": "))
        << m_prompts.Messages()[0].text;
    EXPECT_EQ(FolderNames(m_dir.Path()), (std::vector<std::string>{"folder.csv", "out.csv"}));
    EXPECT_TRUE(std::filesystem::is_empty(m_dir / "folder.csv"));

    // With room again, the same export replaces the old file.
    m_prompts.Clear();
    Export(target);
    EXPECT_TRUE(m_prompts.Messages().empty());
    EXPECT_TRUE(qortest::ReadBytes(target).starts_with("FileName:,LOG1.CSV\r\n\r\n\r\n\"#\","));
    EXPECT_GT(std::filesystem::file_size(target), 4096u);
}

}  // namespace

namespace {

// Records a follower brought, as the session takes them.
CFollowedRecords FollowedLines(std::uint32_t first, const std::vector<std::string>& lines)
{
    CFollowedRecords records;
    for (std::size_t i = 0; i < lines.size(); ++i) records.Add(first + static_cast<std::uint32_t>(i), lines[i]);
    return records;
}

std::vector<std::string> Temps(std::initializer_list<int> temps)
{
    std::vector<std::string> lines;
    int second = 0;
    for (const int t : temps) lines.push_back(Record("06:36:" + std::to_string(10 + second++), std::to_string(t) + ",n,1"));
    return lines;
}

}  // namespace

TEST_F(DataViewPage, FollowedRowsJoinAtTheEndOrInTheirSortedPlaceAndTheViewAndSelectionStay)
{
    const std::vector<std::string> eight = Temps({10, 30, 20, 50, 40, 70, 60, 80});
    struct Case {
        const char* what;
        bool sortByTemp;
        int top;       // the first row in view before, -1 for the end
        int selected;  // before
        std::vector<std::string> indices;
        int topAfter;
        int selectedAfter;
    };
    const Case cases[] = {
        {"cache order, at the end", false, -1, 1, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, 8, 1},
        {"cache order, away from the end", false, 2, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, 2, 3},
        // Ascending by Temp: 10 20 30 40 50 60 70 80, then 25, 90 and 5 go in their places;
        // record 2 (30) was the first in view and record 4 (50) was selected.
        {"sorted, away from the end", true, 2, 4, {"11", "1", "3", "9", "2", "5", "4", "7", "6", "8", "10"}, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(eight);
        FakeDialogView& page = ShowTable();
        page.SetVisibleRowCount(kList, 3);
        if (c.sortByTemp) page.ClickColumn(kList, 2);
        if (c.top < 0)
            page.EnsureRowVisible(kList, 7);
        else
            page.ScrollRowToTop(kList, c.top);
        page.ClickRow(kList, c.selected);

        ASSERT_EQ(Session().AppendFollowed(FollowedLines(9, Temps({25, 90, 5}))), std::optional<std::size_t>(3));
        Page().OnRecordsAppended(true);
        EXPECT_EQ(Column(page, 0), c.indices);
        EXPECT_EQ(page.GetTopRow(kList), c.topAfter);
        EXPECT_EQ(page.GetNextSelectedRow(kList, -1), c.selectedAfter);
        EXPECT_EQ(page.GetNextSelectedRow(kList, c.selectedAfter), -1);
        EXPECT_EQ(page.SortIndicator(kList).column, c.sortByTemp ? 2 : -1);
    }

    // Records that come while another page shows join the table when it shows again, in the
    // sort in force, without a rebuild; a wider text widens its column.
    Sheet().ClickTab(kTabControl, 0);
    ASSERT_EQ(Session().AppendFollowed(FollowedLines(12, {Record("06:37:00", "45,a longer note than any,1")})),
              std::optional<std::size_t>(1));
    Page().OnRecordsAppended(false);
    FakeDialogView& page = ShowTable();
    EXPECT_EQ(Column(page, 0), (std::vector<std::string>{"11", "1", "3", "9", "2", "5", "12", "4", "7", "6", "8", "10"}));
    EXPECT_EQ(page.SortIndicator(kList).column, 2);
    EXPECT_EQ(page.ColumnFitTexts(kList, 3).back(), "a longer note than any");
}
