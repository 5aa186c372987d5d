// The viewing session: the record-set text and the views' flags follow the cache and the
// filter, the date range resets to the cached ends, and the shown records are made by one
// pass per change, which a stop leaves to be made again.

#include "datalog/ViewerSession.h"
#include "tests/datalog/LogFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using logtest::FakeLogSource;
using logtest::LogText;

struct Session {
    explicit Session(std::string content) : source(std::move(content)), session(&source)
    {
        // An ASSERT macro returns from its function and cannot be used in a constructor, so a
        // failed open is reported and the test goes on.
        EXPECT_TRUE(session.Reader().Open("LOG.CSV"));
    }
    void Read(ReadMode mode, std::uint32_t count, std::uint32_t index = 0)
    {
        // The count has to be set before the read that uses it. With ReadMode::All the tests pass
        // 0 and still get the whole log.
        session.Reader().SetReadCount(count);
        session.Reader().ReadRecords(mode, index);
        // The read goes straight to the reader, so the session has to be told; this is what makes
        // the next update build the shown records again.
        session.NoteCacheChanged();
    }
    // The shown records, as the views see them.
    std::vector<std::uint32_t> Shown()
    {
        std::vector<std::uint32_t> visited;
        // The first callback is the progress report, where true means go on; the second receives
        // the shown records one by one. The visits must match ShownRecords() in content and order.
        EXPECT_TRUE(session.UpdateShownRecords(
            [](std::size_t, std::size_t) { return true; },
            [&](const SYSTEMTIME&, const CRecordView& record) { visited.push_back(record.Index()); }));
        const auto shown = session.ShownRecords();
        EXPECT_EQ(visited, std::vector<std::uint32_t>(shown.begin(), shown.end()));
        return visited;
    }
    // What ShownRecords() holds after a call stopped at its first report: all of a list made
    // earlier (walked, not made again), or nothing when a new pass had to start.
    std::vector<std::uint32_t> ShownAfterAStopAtOnce()
    {
        // A stop is answered with false even when the list was complete beforehand, so the result
        // alone does not tell the two situations apart; the list does.
        EXPECT_FALSE(session.UpdateShownRecords([](std::size_t, std::size_t) { return false; },
                                                [](const SYSTEMTIME&, const CRecordView&) {}));
        const auto shown = session.ShownRecords();
        return {shown.begin(), shown.end()};
    }

    // Must stay declared before session, which is given its address: members are built in this
    // order and destroyed in reverse.
    FakeLogSource source;
    CViewerSession session;
};

// Records before 10:00:20 show, and the record whose Index is 5 is hidden.
CRecordFilter EarlyButNotFive()
{
    // Record n of the test log is stamped 10:00:00 plus n seconds, so the date part leaves 1 to 19
    // and the condition then takes out 5, which makes 18 records.
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_bDateRange = true;
    // With this condition m_dateFrom is an upper limit and is itself excluded: record 20, at
    // exactly 10:00:20, does not show.
    filter.m_nCondition = kConditionLess;
    filter.m_dateFrom = {2021, 2, 1, 1, 10, 0, 20, 0};
    // A record that matches a condition is hidden, not kept.
    filter.m_conditions = {{0, false, TagCondition::kNumeric, kConditionEqual, 5, 0}};
    return filter;
}

TEST(ViewerSession, TheRecordSetTextFollowsTheCache)
{
    Session s(LogText(40));
    EXPECT_EQ(s.session.GetRecordSetText(), "");
    s.Read(ReadMode::Last, 10);
    EXPECT_EQ(s.session.GetRecordSetText(), "(31 - 40)");
    s.Read(ReadMode::First, 2);
    // The ranges are listed by record index, not in the order of reading, and the gap between them
    // splits the text in two.
    EXPECT_EQ(s.session.GetRecordSetText(), "(1 - 2) & (31 - 40)");
    s.session.ClearCache();
    EXPECT_EQ(s.session.GetRecordSetText(), "");
    EXPECT_TRUE(s.session.Cache().Empty());
}

TEST(ViewerSession, OnlyAChangedFilterMarksTheViewsAndTheFilterDecidesWhatShows)
{
    Session s(LogText(30));
    s.Read(ReadMode::All, 0);
    // Equal to the filter already in place, so neither flag is set. The read just before has not
    // set them either.
    s.session.SetFilter(CRecordFilter{});
    EXPECT_FALSE(s.session.IsDataViewDirty());
    EXPECT_FALSE(s.session.IsGraphViewDirty());
    s.session.SetFilter(EarlyButNotFive());
    EXPECT_TRUE(s.session.IsDataViewDirty());
    EXPECT_TRUE(s.session.IsGraphViewDirty());

    const std::vector<std::uint32_t> expected{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    EXPECT_EQ(s.Shown(), expected);
    std::vector<std::uint32_t> kept;
    // Asking record by record must give the same answer as the pass that makes the list.
    for (const CRecordView record : s.session.Cache())
        if (!s.session.IsRecordFilteredOut(record)) kept.push_back(record.Index());
    EXPECT_EQ(kept, expected);
}

TEST(ViewerSession, ShownRecordsAreMadeOncePerChangeOfTheCacheOrTheFilter)
{
    Session s(LogText(30));
    s.Read(ReadMode::Last, 10);
    const std::vector<std::uint32_t> last10{21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    EXPECT_TRUE(s.ShownAfterAStopAtOnce().empty()) << "the first call makes them";
    EXPECT_EQ(s.Shown(), last10);
    EXPECT_EQ(s.ShownAfterAStopAtOnce(), last10) << "without a change they are walked, not made again";
    EXPECT_EQ(s.Shown(), last10);

    s.Read(ReadMode::First, 5);
    EXPECT_TRUE(s.ShownAfterAStopAtOnce().empty()) << "a read makes them again";
    // The second read adds to the cache instead of replacing it, and the records come out by
    // index.
    EXPECT_EQ(s.Shown(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}));
    s.session.SetFilter(EarlyButNotFive());
    EXPECT_TRUE(s.ShownAfterAStopAtOnce().empty()) << "so does a new filter";
    // Of the 15 cached records, 5 is hidden by the condition and 21 to 30 are too late.
    EXPECT_EQ(s.Shown(), (std::vector<std::uint32_t>{1, 2, 3, 4}));
    s.session.ClearCache();
    // An update over an empty cache still counts as complete: Shown() also expects true from it.
    EXPECT_TRUE(s.Shown().empty());
}

TEST(ViewerSession, AStoppedPassKeepsWhatItFoundAndIsMadeAgainNextTime)
{
    Session s(LogText(10000));
    s.Read(ReadMode::All, 0);
    int reports = 0;
    // The first report gets true and the second false. The list then holds exactly one
    // kProgressStep, so the first report comes before any record is added and the second after
    // that many.
    EXPECT_FALSE(s.session.UpdateShownRecords([&](std::size_t, std::size_t) { return ++reports < 2; }, {}));
    EXPECT_EQ(s.session.ShownRecords().size(), CViewerSession::kProgressStep) << "the second report stops it";
    // The partial list is not mistaken for a finished one: this call yields all 10000 records.
    EXPECT_EQ(s.Shown().size(), 10000u);
}

TEST(ViewerSession, TheDateRangeResetsToTheCachedEndsOrTheFilesEnds)
{
    Session s(LogText(30));
    // Nothing is cached yet, so the range falls back to the file and starts at its first record.
    s.session.ResetFilterDateRange();
    EXPECT_EQ(s.session.GetFilter().m_dateFrom, s.session.Reader().GetFirstRecordTime());
    // Five records from index 10 are 10 to 14, hence the ends 10:00:10 and 10:00:14 below.
    s.Read(ReadMode::AtIndex, 5, 10);
    s.session.ResetFilterDateRange();
    EXPECT_EQ(s.session.GetFilter().m_dateFrom, (SYSTEMTIME{2021, 2, 1, 1, 10, 0, 10, 0}));
    EXPECT_EQ(s.session.GetFilter().m_dateTo, (SYSTEMTIME{2021, 2, 1, 1, 10, 0, 14, 0}));
}

// The millisecond flag comes from the file's first record at open; parsing other times,
// with or without milliseconds, leaves it.
TEST(ViewerSession, TimesShowMillisecondsWhenTheFirstRecordHasThem)
{
    struct Case {
        const char* log;
        const char* shown;
    };
    for (const Case& c : {Case{"date,time,a\n10/8/19,6:35:28,1\n10/8/19,6:35:29,2\n", "Tue, Oct 08, 2019, 06:35:28"},
                          Case{"date,time,a\n10/8/19,6:35:28:42,1\n10/8/19,6:35:29:10,2\n",
                               "Tue, Oct 08, 2019, 06:35:28:000"}}) {
        Session s(c.log);
        const CDataLogFile& reader = s.session.Reader();
        const SYSTEMTIME plain = CDataLogFile::ParseLineTime("10/8/19,6:35:28,1");
        // The same parsed time has 0 milliseconds in both logs; just the second log's reader adds
        // ":000" to it.
        EXPECT_EQ(reader.FormatRecordTime(plain), c.shown);
        // The results are not needed. The two calls, one with and one without milliseconds, would
        // change the text below if parsing touched the reader's flag.
        CDataLogFile::ParseLineTime("10/8/19,6:35:28:42,1");
        CDataLogFile::ParseLineTime("10/8/19,6:35:28,1");
        EXPECT_EQ(reader.FormatRecordTime(plain), c.shown);
        EXPECT_EQ(CDataLogFile::ParseLineTime("10/8/19,6:35:28:42"), SYSTEMTIME{}) << "two fields are no record";
    }
}

}  // namespace

namespace {

// Both ends are included: Followed(6, 8) holds 6, 7 and 8.
CFollowedRecords Followed(std::uint32_t first, std::uint32_t last)
{
    CFollowedRecords records;
    for (std::uint32_t i = first; i <= last; ++i) records.Add(i, logtest::RecordLine(i));
    return records;
}

}  // namespace

TEST(ViewerSession, FollowedRecordsAtTheEndJoinTheShownRecordsWithoutANewPass)
{
    Session s(LogText(12));
    s.Read(ReadMode::First, 5);
    CRecordFilter hideSeven;
    hideSeven.m_bEnabled = true;
    hideSeven.m_conditions = {{0, false, TagCondition::kNumeric, kConditionEqual, 7, 0}};
    s.session.SetFilter(hideSeven);
    EXPECT_EQ(s.Shown(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));

    // Three records are appended but 7 is hidden, so the result is 2, the number that join the
    // shown list.
    EXPECT_EQ(s.session.AppendFollowed(Followed(6, 8)), std::optional<std::size_t>(2));
    const auto shown = s.session.ShownRecords();
    EXPECT_EQ(std::vector<std::uint32_t>(shown.begin(), shown.end()), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 8}));
    EXPECT_EQ(s.Shown(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 8}));
    // The text describes the cache and not the shown list, so the hidden 7 does not split the
    // range.
    EXPECT_EQ(s.session.GetRecordSetText(), "(1 - 8)");
    EXPECT_EQ(s.session.Cache().Back().Field(2), "0000008");

    // Records that land before the cache's last one (a read went further meanwhile) make the
    // shown records again; one cached already stays as it was.
    s.Read(ReadMode::AtIndex, 1, 12);
    EXPECT_EQ(s.Shown().back(), 12u);
    CFollowedRecords late = Followed(8, 9);
    // 9 belongs before the cached 12, so the list cannot simply be extended. The empty result says
    // so, and the next update makes it anew.
    EXPECT_EQ(s.session.AppendFollowed(late), std::nullopt);
    EXPECT_EQ(s.Shown(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 8, 9, 12}));
    EXPECT_EQ(s.session.GetRecordSetText(), "(1 - 9) & (12)");
    // 1 to 9 and 12 are ten records; the second 8 was not added again.
    EXPECT_EQ(s.session.Cache().Size(), 10u);
}
