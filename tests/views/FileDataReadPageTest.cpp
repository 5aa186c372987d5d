// The Read Data page in the viewer sheet, through the test view, reading from the emulated
// panel: the first read of the last 10 records, the refusals of the user's choice (one error
// message, the focus in the edit, nothing cleared or read), the reads they turn into, Enter,
// Clear Cache, a range read twice, the viewer kept out of reach during a read, Escape on the
// progress window stopping the read, and a panel that stops answering or goes away.

#include "datalog/ViewerSession.h"
#include "views/FileDataReadPage.h"

#include "card/CardFileAccess.h"
#include "datalog/DataLogSource.h"
#include "link/CommInterface.h"
#include "resources/ViewerTemplates.h"
#include "tests/support/CardSim.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/window/RecordingPanel.h"
#include "views/FileDataSheet.h"
#include "views/ViewerPages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace qor::read_page_ids;
using qor::sheet_ids::kTabControl;
using qortest::FakeDialogView;

// Header "Date,Time,Temp,Valve" and records of one length, 10 seconds apart from 06:35:00 on
// 8 October 2019 (a Tuesday).
std::string LogText(std::uint32_t records)
{
    std::string text = "Date,Time,Temp,Valve\n";
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint32_t seconds = 35 * 60 + i * 10;
        char line[64];
        std::snprintf(line, sizeof line, "10/08/2019,%02u:%02u:%02u,%05.1f,%u\n", 6 + seconds / 3600,
                      seconds / 60 % 60, seconds % 60, 20.0 + (i % 50) * 0.5, i % 2);
        text += line;
    }
    return text;
}

std::string Pane(std::uint32_t count, const std::string& first, const std::string& last)
{
    return "Total Records: " + std::to_string(count) + "\n\nFirst record logged at: " + first +
           "\nLast record logged at: " + last;
}

class ReadDataPage : public ::testing::Test {
protected:
    void Open(std::uint32_t records)
    {
        m_panel.Write("LOG1.CSV", LogText(records));
        ASSERT_TRUE(m_file.Open("LOG1.CSV"));
        m_sheet = std::make_unique<CFileDataSheet>("Data from LOG1.CSV", MakeViewerPages(m_session, m_prompts));
        m_view.Open(*m_sheet);
        m_page = m_view.Page(kTabControl, 0);
        ASSERT_NE(m_page, nullptr);
    }

    std::size_t Reads() const { return m_panel.FileCommands(CCardFileAccess::kFileRead).size(); }

    // The From Record Index option with a start and either an end or a count.
    void ChooseFrom(const std::string& from, bool toIndex, const std::string& value)
    {
        m_page->Click(kFromIndex);
        m_page->Click(toIndex ? kToIndex : kNumberOfRecords);
        m_page->Type(kStartIndex, from);
        m_page->Type(toIndex ? kEndIndex : kCount, value);
    }

    qortest::RecordingPanel m_panel;
    qortest::ScriptedPrompts m_prompts;
    CCommInterface m_channel{"127.0.0.1", m_panel.Port()};
    CCardFileAccess m_card{&m_channel};
    CCardDataLogSource m_source{m_card};
    CViewerSession m_session{&m_source};
    CDataLogFile& m_file = m_session.Reader();
    std::unique_ptr<CFileDataSheet> m_sheet;
    FakeDialogView m_view{qor::FileDataSheetTemplate()};
    FakeDialogView* m_page = nullptr;
};

TEST_F(ReadDataPage, OpensOnTheLastTenRecordsWhichASevenRecordFileHoldsAll)
{
    Open(7);
    EXPECT_EQ(m_view.PageTitles(kTabControl), (std::vector<std::string>{"Read Data", "Filters", "Data View", "Graph View"}));
    const std::string first = "Tue, Oct 08, 2019, 06:35:00";
    const std::string last = "Tue, Oct 08, 2019, 06:36:00";
    EXPECT_EQ(m_page->GetText(kFilePane), Pane(7, first, last));
    EXPECT_EQ(m_page->GetText(kCachePane), Pane(7, first, last));
    EXPECT_EQ(m_page->GetText(kRecordSet), "(1 - 7)");
    EXPECT_EQ(m_session.Cache().Size(), 7u);
    EXPECT_TRUE(m_session.IsDataViewDirty());
    EXPECT_TRUE(m_session.IsGraphViewDirty());
    EXPECT_TRUE(m_prompts.Messages().empty());

    // The controls as the page opens: Last with 10, To Record Index, the start index empty.
    EXPECT_TRUE(m_page->IsChecked(kLast));
    EXPECT_TRUE(m_page->IsChecked(kToIndex));
    for (int id : {kFirstCount, kLastCount, kCount}) EXPECT_EQ(m_page->GetText(id), "10") << id;
    EXPECT_EQ(m_page->GetText(kStartIndex), "");
    const std::vector<std::pair<int, bool>> enabled = {{kFirstCount, false}, {kLastCount, true},
                                                       {kStartIndex, false}, {kToIndex, false},
                                                       {kNumberOfRecords, false}, {kEndIndex, false},
                                                       {kCount, false}};
    for (const auto& [id, on] : enabled) EXPECT_EQ(m_page->IsEnabled(id), on) << id;
    // The filter's date range starts at the cached records' times.
    EXPECT_EQ(m_file.FormatRecordTime(m_session.GetFilter().m_dateFrom), first);
    EXPECT_EQ(m_file.FormatRecordTime(m_session.GetFilter().m_dateTo), last);
}

TEST_F(ReadDataPage, EnablesTheEditsOfTheChosenOption)
{
    Open(20);
    struct Case {
        int option;
        int sub;  // 0: leave the sub-option as it is
        std::vector<int> enabled;
    };
    const Case cases[] = {
        {kAll, 0, {}},
        {kFirst, 0, {kFirstCount}},
        {kLast, 0, {kLastCount}},
        {kFromIndex, 0, {kStartIndex, kToIndex, kNumberOfRecords, kEndIndex}},
        {kFromIndex, kNumberOfRecords, {kStartIndex, kToIndex, kNumberOfRecords, kCount}},
        {kFromIndex, kToIndex, {kStartIndex, kToIndex, kNumberOfRecords, kEndIndex}},
    };
    for (const Case& c : cases) {
        m_page->Click(c.option);
        if (c.sub != 0) m_page->Click(c.sub);
        for (int id : {kFirstCount, kLastCount, kStartIndex, kToIndex, kNumberOfRecords, kEndIndex, kCount}) {
            const bool expected = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(m_page->IsEnabled(id), expected) << c.option << "/" << c.sub << ": " << id;
        }
    }
    EXPECT_EQ(m_sheet->GetActiveIndex(), 0);
}

TEST_F(ReadDataPage, RefusesABadChoiceWithOneMessageAndChangesNothing)
{
    Open(250);
    struct Case {
        const char* what;
        int option;  // kFirst, kLast, or kFromIndex with the fields below
        std::string count;
        std::string from;
        bool toIndex;
        std::string value;
        std::string message;
        int focus;
    };
    const Case cases[] = {
        {"First 1", kFirst, "1", "", true, "", "Number of Records  must be between 2 and 250.", kFirstCount},
        {"Last empty", kLast, "", "", true, "", "Number of Records  is not specified.", kLastCount},
        {"From 300", kFromIndex, "", "300", true, "310", "From Record Index must be between 1 and 250.", kStartIndex},
        {"From empty", kFromIndex, "", "", true, "10", "From Record Index is not specified.", kStartIndex},
        {"From 5 To 6", kFromIndex, "", "5", true, "6", "To Record Index must be between 7 and 250.", kEndIndex},
        {"From 40 with -41", kFromIndex, "", "40", false, "-41", "Number of Records must be between -1 and -40",
         kCount},
        {"From 1 with -3", kFromIndex, "", "1", false, "-3", "Previous records cannot be read from the index 1.",
         kCount},
        {"1-2", kFromIndex, "", "40", false, "1-2", "Number of Records is invalid.", kCount},
        {"12a", kFromIndex, "", "40", false, "12a", "Number of Records is invalid.", kCount},
        {"empty count", kFromIndex, "", "40", false, "", "Number of Records is not specified.", kCount},
        {"From 245 with 7", kFromIndex, "", "245", false, "7", "Number of Records must be between 1 and 6.", kCount},
    };
    const std::string recordSet = m_page->GetText(kRecordSet);
    const std::string cachePane = m_page->GetText(kCachePane);
    for (const Case& c : cases) {
        m_page->Click(c.option);
        if (c.option == kFirst) m_page->Type(kFirstCount, c.count);
        if (c.option == kLast) m_page->Type(kLastCount, c.count);
        if (c.option == kFromIndex) ChooseFrom(c.from, c.toIndex, c.value);
        m_panel.ClearRequests();
        m_prompts.Clear();
        m_page->PressEnter();  // Clear Cache and Add Records
        ASSERT_EQ(m_prompts.Messages().size(), 1u) << c.what;
        EXPECT_EQ(m_prompts.Messages()[0].text, c.message) << c.what;
        EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error) << c.what;
        EXPECT_EQ(m_page->GetFocus(), c.focus) << c.what;
        EXPECT_TRUE(m_panel.Requests().empty()) << c.what;
        EXPECT_EQ(m_page->GetText(kRecordSet), recordSet) << c.what;
        EXPECT_EQ(m_page->GetText(kCachePane), cachePane) << c.what;
        EXPECT_EQ(m_session.Cache().Size(), 10u) << c.what;
    }
}

TEST_F(ReadDataPage, AcceptedChoicesReadTheirRecords)
{
    Open(250);
    struct Case {
        const char* what;
        int option;
        std::string count;
        std::string from;
        bool toIndex;
        std::string value;
        bool clear;
        std::string recordSet;
    };
    const Case cases[] = {
        {"From 5 To 7", kFromIndex, "", "5", true, "7", true, "(5 - 7)"},
        {"From 40 with -10", kFromIndex, "", "40", false, "-10", true, "(31 - 40)"},
        {"From 40 with -40", kFromIndex, "", "40", false, "-40", true, "(1 - 40)"},
        {"From 100 with 5, added", kFromIndex, "", "100", false, "5", false, "(1 - 40) & (100 - 104)"},
        {"First 2", kFirst, "2", "", true, "", true, "(1 - 2)"},
        {"Last 3, added", kLast, "3", "", true, "", false, "(1 - 2) & (248 - 250)"},
        {"All", kAll, "", "", true, "", true, "(1 - 250)"},
    };
    for (const Case& c : cases) {
        m_page->Click(c.option);
        if (c.option == kFirst) m_page->Type(kFirstCount, c.count);
        if (c.option == kLast) m_page->Type(kLastCount, c.count);
        if (c.option == kFromIndex) ChooseFrom(c.from, c.toIndex, c.value);
        if (c.clear)
            m_page->PressEnter();
        else
            m_page->Click(kAdd);
        EXPECT_TRUE(m_prompts.Messages().empty()) << c.what;
        EXPECT_EQ(m_page->GetText(kRecordSet), c.recordSet) << c.what;
    }
    EXPECT_EQ(m_page->GetText(kCachePane),
              Pane(250, "Tue, Oct 08, 2019, 06:35:00", "Tue, Oct 08, 2019, 07:16:30"));
}

TEST_F(ReadDataPage, ClearCacheEmptiesTheCachePaneAndReadsNothing)
{
    Open(30);
    const std::string filePane = m_page->GetText(kFilePane);
    m_session.SetDataViewDirty(false);
    m_session.SetGraphViewDirty(false);
    m_panel.ClearRequests();
    m_page->Click(kClearCache);
    EXPECT_TRUE(m_panel.Requests().empty());
    EXPECT_EQ(m_page->GetText(kCachePane), Pane(0, "", ""));
    EXPECT_EQ(m_page->GetText(kRecordSet), "");
    EXPECT_EQ(m_page->GetText(kFilePane), filePane);
    EXPECT_TRUE(m_session.Cache().Empty());
    EXPECT_TRUE(m_session.IsDataViewDirty());
    EXPECT_TRUE(m_session.IsGraphViewDirty());
}

TEST_F(ReadDataPage, ARangeReadTwiceReadsNothingTheSecondTime)
{
    Open(250);
    ChooseFrom("100", true, "180");
    m_panel.ClearRequests();
    m_page->Click(kAdd);
    // 81 records of 28 bytes in reads of 254 bytes at most, and the refresh's one record.
    EXPECT_EQ(Reads(), (81u * 28u + 253u) / 254u + 1u);
    const std::string recordSet = m_page->GetText(kRecordSet);
    EXPECT_EQ(recordSet, "(100 - 180) & (241 - 250)");

    m_panel.ClearRequests();
    m_page->Click(kAdd);
    // The refresh of the file's size and last record, nothing more.
    EXPECT_EQ(Reads(), 1u);
    EXPECT_EQ(m_page->GetText(kRecordSet), recordSet);
}

TEST_F(ReadDataPage, DuringAReadTheViewerTakesNoInputAndTheProgressWindowShowsIt)
{
    Open(250);
    m_page->Click(kAll);
    int pumps = 0;
    int sheetEnabled = 0;
    bool pageDisabled = true;
    std::string status;
    m_page->onDispatchPending = [&] {
        ++pumps;
        sheetEnabled += m_view.IsWindowEnabled() ? 1 : 0;
        pageDisabled = pageDisabled && !m_page->IsWindowEnabled();
        if (FakeDialogView* progress = m_page->Modeless()) status = progress->GetText(qor::progress_ids::kStatus);
    };
    m_page->Click(kAdd);
    EXPECT_GT(pumps, 20);
    // Only the drain as the progress window closes comes after the sheet was enabled again.
    EXPECT_EQ(sheetEnabled, 1);
    EXPECT_TRUE(pageDisabled);
    EXPECT_EQ(status, "Reading 240 of 240 records...");
    EXPECT_EQ(m_page->Modeless(), nullptr);
    EXPECT_TRUE(m_view.IsWindowEnabled());
    EXPECT_TRUE(m_page->IsWindowEnabled());
    EXPECT_GE(m_view.Activations(), 1);
    EXPECT_EQ(m_page->GetText(kRecordSet), "(1 - 250)");
}

TEST_F(ReadDataPage, EscapeStopsTheReadAfterTheChunkInFlightAndEnterDoesNothing)
{
    Open(250);
    m_page->Click(kAll);
    int pumps = 0;
    std::string detail;
    m_page->onDispatchPending = [&] {
        ++pumps;
        FakeDialogView* progress = m_page->Modeless();
        if (progress == nullptr) return;
        if (pumps == 2) progress->PressEnter();
        if (pumps == 3) progress->PressEscape();
        detail = progress->GetText(qor::progress_ids::kDetail);
    };
    m_page->PressEnter();
    // The refresh's position, two chunks of the block, and the drain as the window closes.
    EXPECT_EQ(pumps, 4);
    EXPECT_EQ(detail, "Stopping...");
    EXPECT_EQ(m_page->Modeless(), nullptr);
    // Enter is Clear Cache and Add Records; records of 28 bytes: the two chunks brought 507 bytes
    // of the block.
    EXPECT_EQ(m_page->GetText(kRecordSet), "(1 - 18)");
    EXPECT_EQ(m_page->GetText(kCachePane), Pane(18, "Tue, Oct 08, 2019, 06:35:00", "Tue, Oct 08, 2019, 06:37:50"));
    EXPECT_TRUE(m_prompts.Messages().empty());
    EXPECT_TRUE(m_view.IsWindowEnabled());
    EXPECT_TRUE(m_page->IsWindowEnabled());

    // The next read fetches what the stop left out.
    m_page->onDispatchPending = nullptr;
    m_page->Click(kAdd);
    EXPECT_EQ(m_page->GetText(kRecordSet), "(1 - 250)");
}

TEST_F(ReadDataPage, APanelThatStopsAnsweringLeavesTheViewerUsableAndTruthful)
{
    Open(250);
    m_panel.FailFileCommand(CCardFileAccess::kFileRead, 1);
    m_page->Click(kAll);
    m_page->Click(kAdd);
    // The panel's reason is told; the records that came stay; the panes say what the cache holds.
    const std::string text = m_prompts.OnlyMessage();
    EXPECT_TRUE(text.starts_with("Unable to read file LOG1.CSV\nIncorrect Communication Packet  (Checksum Error).")) << text;
    EXPECT_EQ(m_page->GetText(kRecordSet), "(241 - 250)");
    EXPECT_EQ(m_page->GetText(kCachePane),
              Pane(10, "Tue, Oct 08, 2019, 07:15:00", "Tue, Oct 08, 2019, 07:16:30"));
    EXPECT_TRUE(m_view.IsWindowEnabled());
    m_page->Click(kClearCache);
    EXPECT_EQ(m_page->GetText(kRecordSet), "");
    m_view.Click(qor::kIdCancel);
    EXPECT_EQ(m_view.EndResult(), qor::kIdCancel);
}

TEST(ReadDataPageWithoutPanel, APanelThatGoesAwayDuringAReadIsReportedOnceAndTheViewerStaysUsable)
{
    qortest::CardSim sim;
    sim.Write("LOG1.CSV", LogText(250));
    qortest::ScriptedPrompts prompts;
    // A wait of a second leaves the answers ample time on a loaded machine and keeps the silent
    // part short.
    CCommInterface channel("127.0.0.1", sim.Port(), qortest::QuickTransport(std::chrono::seconds(1)));
    CCardFileAccess card(&channel);
    CCardDataLogSource source(card);
    CViewerSession session(&source);
    CDataLogFile& file = session.Reader();
    ASSERT_TRUE(file.Open("LOG1.CSV"));
    CFileDataSheet sheet("Data from LOG1.CSV", MakeViewerPages(session, prompts));
    FakeDialogView view(qor::FileDataSheetTemplate());
    view.Open(sheet);
    FakeDialogView* page = view.Page(kTabControl, 0);
    ASSERT_NE(page, nullptr);

    // The panel falls silent in the middle of the block.
    int pumps = 0;
    page->onDispatchPending = [&] {
        if (++pumps == 4) sim.Server().SetFaults({.mute = true});
    };
    page->Click(kAll);
    page->Click(kAdd);
    // One message with the link's own reason; what came before stays and the panes show it.
    ASSERT_EQ(prompts.Messages().size(), 1u);
    const std::string timeOut = "Unable to read file LOG1.CSV\nIncorrect Communication Packet  (Time Out Error).";
    EXPECT_TRUE(prompts.Messages()[0].text.starts_with(timeOut)) << prompts.Messages()[0].text;
    EXPECT_EQ(prompts.Messages()[0].icon, qor::MessageIcon::Error);
    // Records of 28 bytes: the two answers vouched for by a later one brought 507 bytes.
    EXPECT_EQ(page->GetText(kRecordSet), "(1 - 18) & (241 - 250)");
    EXPECT_EQ(page->GetText(kCachePane), Pane(28, "Tue, Oct 08, 2019, 06:35:00", "Tue, Oct 08, 2019, 07:16:30"));
    EXPECT_TRUE(view.IsWindowEnabled());
    EXPECT_TRUE(page->IsWindowEnabled());

    // Each later read that fails says so once more, without asking the silent panel again and
    // again; the viewer still clears and closes.
    page->onDispatchPending = nullptr;
    page->PressEnter();
    ASSERT_EQ(prompts.Messages().size(), 2u);
    EXPECT_TRUE(prompts.Messages()[1].text.starts_with(timeOut)) << prompts.Messages()[1].text;
    page->Click(kClearCache);
    EXPECT_EQ(page->GetText(kRecordSet), "");
    view.Click(qor::kIdCancel);
    EXPECT_EQ(view.EndResult(), qor::kIdCancel);
}

}  // namespace

namespace {

class FollowingReadDataPage : public ReadDataPage {
protected:
    CFileDataReadPage& Behaviour() const { return dynamic_cast<CFileDataReadPage&>(m_sheet->GetPage(0)); }

    // The log as a panel changes it, each in one step that a look may meet at any moment:
    // records appended, or the file cut to fewer.
    void AppendRecordsUpTo(std::uint32_t records) const
    {
        const std::string text = LogText(records);
        const std::filesystem::path path = m_panel.Path("LOG1.CSV");
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
        std::ofstream(path, std::ios::binary | std::ios::app) << text.substr(size);
    }
    void CutTo(std::uint32_t records) const
    {
        std::filesystem::resize_file(m_panel.Path("LOG1.CSV"), LogText(records).size());
    }

    // Has the follower look now, then lets the page's timer take what it found until `done`,
    // for ten seconds at most.
    template <class Done>
    void LookUntil(Done done)
    {
        Behaviour().LookNow();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && Behaviour().IsFollowing() && std::chrono::steady_clock::now() < until) {
            m_page->FireTimer(CFileDataReadPage::kFollowTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

}  // namespace

TEST_F(FollowingReadDataPage, AnIntervalOutsideOneToThreeThousandSixHundredSecondsIsRefused)
{
    Open(7);
    EXPECT_EQ(m_page->GetText(kFollowInterval), "5");
    EXPECT_FALSE(m_page->IsChecked(kFollow));
    for (const char* interval : {"", "0", "3601", "0000", "99999999999"}) {
        m_prompts.Clear();
        m_page->Type(kFollowInterval, interval);
        m_page->Click(kFollow);
        ASSERT_EQ(m_prompts.Messages().size(), 1u) << interval;
        EXPECT_EQ(m_prompts.Messages()[0].text, "Enter a follow interval from 1 to 3600 seconds.");
        EXPECT_EQ(m_page->GetFocus(), kFollowInterval) << interval;
        EXPECT_FALSE(m_page->IsChecked(kFollow)) << interval;
        EXPECT_FALSE(Behaviour().IsFollowing()) << interval;
    }
    m_page->Type(kFollowInterval, " 3600 ");
    m_page->Click(kFollow);
    EXPECT_TRUE(Behaviour().IsFollowing());
    EXPECT_FALSE(m_page->IsEnabled(kFollowInterval));
    m_page->Click(kFollow);
    EXPECT_FALSE(Behaviour().IsFollowing());
    EXPECT_TRUE(m_page->IsEnabled(kFollowInterval));
}

TEST_F(FollowingReadDataPage, NewRecordsJoinTheCacheAndPanesAndAShorterFileStopsItWithOneMessage)
{
    Open(7);
    m_page->Click(kFollow);
    ASSERT_TRUE(Behaviour().IsFollowing());
    AppendRecordsUpTo(9);
    LookUntil([this] { return m_session.Cache().Size() == 9; });
    EXPECT_EQ(m_page->GetText(kRecordSet), "(1 - 9)");
    const std::string last = "Tue, Oct 08, 2019, 06:36:20";
    EXPECT_EQ(m_page->GetText(kFilePane), Pane(9, "Tue, Oct 08, 2019, 06:35:00", last));
    EXPECT_EQ(m_page->GetText(kCachePane), Pane(9, "Tue, Oct 08, 2019, 06:35:00", last));

    // A read of the user's own meanwhile; following goes on after it.
    m_page->Click(kClearCache);
    m_page->Click(kFirst);
    m_page->Type(kFirstCount, "2");
    m_page->Click(kAdd);
    EXPECT_EQ(m_page->GetText(kRecordSet), "(1 - 2)");
    AppendRecordsUpTo(10);
    LookUntil([this] { return m_session.Cache().Size() == 3; });
    EXPECT_EQ(m_page->GetText(kRecordSet), "(1 - 2) & (10)");
    EXPECT_TRUE(m_prompts.Messages().empty());

    CutTo(6);
    LookUntil([this] { return !m_prompts.Messages().empty(); });
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_EQ(m_prompts.Messages()[0].text,
              "LOG1.CSV got shorter: it holds 6 records, and record 10 was read.\n\nFollowing new records stopped. "
              "The records read stay in the cache.");
    EXPECT_FALSE(m_page->IsChecked(kFollow));
    EXPECT_TRUE(m_page->IsEnabled(kFollowInterval));
    EXPECT_FALSE(Behaviour().IsFollowing());
    EXPECT_EQ(m_page->GetText(kRecordSet), "(1 - 2) & (10)");
}
