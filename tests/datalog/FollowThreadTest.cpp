// Following from a thread of its own: the looks run off the caller's thread through a reader
// that shares the viewer's open file and never closes it; the caller takes the records as they
// come, once each and in order; taking the source stops a look in progress, and the next look
// goes on where it stopped; a file that got shorter ends the following with the counts.

#include "datalog/FollowThread.h"
#include "tests/datalog/LogFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using logtest::FakeLogSource;
using logtest::LogText;
using logtest::RecordLine;
using namespace std::chrono_literals;

constexpr auto kLongInterval = std::chrono::hours(1);

struct Followed {
    std::vector<std::uint32_t> indices;
    std::optional<CFollowThread::News> last;  // the latest news, records aside
    std::uint32_t fileSize = 0;
};

// Takes news until `done` holds of what came, for ten seconds at most.
template <class Done>
Followed TakeUntil(CFollowThread& follow, Followed seen, Done done)
{
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done(seen) && std::chrono::steady_clock::now() < until) {
        CFollowThread::News news;
        if (!follow.TakeNews(news)) {
            std::this_thread::sleep_for(2ms);
            continue;
        }
        for (std::size_t i = 0; i < news.records.Size(); ++i) {
            const std::uint32_t index = news.records.Index(i);
            EXPECT_EQ(news.records.Line(i), RecordLine(index));
            seen.indices.push_back(index);
        }
        if (news.fileInfo) seen.fileSize = news.fileInfo->fileSize;
        seen.last = std::move(news);
    }
    return seen;
}

std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// Changes the file as the panel would, while the follower keeps off it.
template <class Change>
void WithSource(CFollowThread& follow, FakeLogSource& source, Change change)
{
    const auto lock = follow.TakeSource({});
    change(source.Content());
}

TEST(FollowThread, BringsEachNewCompleteRecordOnceAndLeavesTheViewersFileOpen)
{
    FakeLogSource source(LogText(5));
    CViewerSession session(&source);
    ASSERT_TRUE(session.Reader().Open("LOG.CSV"));
    {
        CFollowThread follow(session.Reader(), 5, kLongInterval);
        // The first look comes at once and finds nothing new.
        Followed seen = TakeUntil(follow, {}, [](const Followed& f) { return f.last.has_value(); });
        ASSERT_TRUE(seen.last);
        EXPECT_TRUE(seen.indices.empty());
        EXPECT_EQ(seen.fileSize, LogText(5).size());

        WithSource(follow, source, [](std::string& file) {
            for (std::uint32_t i = 6; i <= 8; ++i) file += RecordLine(i);
            file += RecordLine(9).substr(0, 10);
        });
        follow.LookNow();
        seen = TakeUntil(follow, {}, [](const Followed& f) { return f.indices.size() >= 3; });
        EXPECT_EQ(seen.indices, Range(6, 8));

        WithSource(follow, source, [](std::string& file) { file += RecordLine(9).substr(10); });
        follow.LookNow();
        seen = TakeUntil(follow, {}, [](const Followed& f) { return !f.indices.empty(); });
        EXPECT_EQ(seen.indices, Range(9, 9));
        EXPECT_EQ(seen.fileSize, LogText(9).size());
    }
    EXPECT_EQ(source.closes, 0u);
    EXPECT_TRUE(source.IsOpen());
    EXPECT_TRUE(session.Reader().IsOpen());
    EXPECT_TRUE(session.Cache().Empty());
}

TEST(FollowThread, TakingTheSourceStopsALookAndTheNextLookGoesOnWhereItStopped)
{
    FakeLogSource source(LogText(5));
    source.SetReadSize(16);
    std::atomic<std::size_t> reads{0};
    source.onRead = [&reads] { ++reads; };
    CViewerSession session(&source);
    ASSERT_TRUE(session.Reader().Open("LOG.CSV"));
    CFollowThread follow(session.Reader(), 5, kLongInterval);
    Followed seen = TakeUntil(follow, {}, [](const Followed& f) { return f.last.has_value(); });
    ASSERT_TRUE(seen.last);

    // 25,000 records in 16-byte reads: a look of tens of thousands of requests.
    constexpr std::uint32_t kLast = 25005;
    WithSource(follow, source, [](std::string& file) {
        for (std::uint32_t i = 6; i <= kLast; ++i) file += RecordLine(i);
    });
    const std::size_t before = reads;
    follow.LookNow();
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (reads < before + 1000 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_GE(reads, before + 1000);
    {
        const auto lock = follow.TakeSource({});
        const std::size_t readsWhileHeld = reads;
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(reads, readsWhileHeld);
    }
    seen = TakeUntil(follow, {}, [](const Followed& f) { return f.last.has_value(); });
    EXPECT_LT(seen.indices.size(), kLast - 5);
    follow.LookNow();
    seen = TakeUntil(follow, seen, [](const Followed& f) { return !f.indices.empty() && f.indices.back() == kLast; });
    EXPECT_EQ(seen.indices, Range(6, kLast));
}

TEST(FollowThread, AFileThatGotShorterEndsTheFollowingWithTheCounts)
{
    FakeLogSource source(LogText(8));
    CViewerSession session(&source);
    ASSERT_TRUE(session.Reader().Open("LOG.CSV"));
    CFollowThread follow(session.Reader(), 8, kLongInterval);
    Followed seen = TakeUntil(follow, {}, [](const Followed& f) { return f.last.has_value(); });
    ASSERT_TRUE(seen.last);
    EXPECT_FALSE(seen.last->ended);

    WithSource(follow, source, [](std::string& file) { file = LogText(6); });
    follow.LookNow();
    seen = TakeUntil(follow, {}, [](const Followed& f) { return f.last && f.last->ended; });
    ASSERT_TRUE(seen.last && seen.last->ended);
    EXPECT_EQ(*seen.last->ended, CLogFollower::Look::Shorter);
    EXPECT_EQ(seen.last->recordCount, 6u);
    EXPECT_EQ(seen.last->lastTaken, 8u);
    EXPECT_TRUE(seen.indices.empty());
}

}  // namespace
