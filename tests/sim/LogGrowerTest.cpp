// A data-log file on the emulated panel's card that grows: whole records after the last one,
// as the reader sees them; files it cannot grow are left as they are, with the reason.

#include "datalog/DataLogFile.h"
#include "datalog/LocalDataLogSource.h"
#include "datalog/RecordCache.h"
#include "sim/LogGrower.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sys/stat.h>
#include <ostream>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "date,time,Flow,Pump\n";

// With the default fields a record is 32 bytes: 10 for the date, 8 for the time, 7 for the flow, 3
// for the pump, three commas and the line feed. The refusal cases below quote this 32. The first
// 20 bytes are the date and time with their commas.
std::string Record(int second, std::string_view flow = "  12.50", std::string_view pump = " on")
{
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    return "02/01/2021," + std::string(time) + "," + std::string(flow) + "," + std::string(pump) + "\n";
}

std::string Log(int records)
{
    std::string text(kHeader);
    // Records are ten seconds apart from midnight, so Log(3) ends at 00:00:20 and the next in line
    // would be Record(30).
    for (int i = 0; i < records; ++i) text += Record(i * 10);
    return text;
}

// What the reader makes of the file: its record count and last record's time.
struct ReaderView {
    std::uint32_t records = 0;
    std::string lastTime;
};

ReaderView Read(const fs::path& file)
{
    // Source and cache are new for each call, so the view comes from the file as it is now and not
    // from an earlier read.
    CLocalDataLogSource source;
    CRecordCache cache;
    CDataLogFile log(&source, cache);
    // EXPECT, not ASSERT: the fatal form returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(log.Open(file.string())) << log.GetErrorText();
    EXPECT_TRUE(log.RefreshFileInfo()) << log.GetErrorText();
    return {log.GetRecordCount(), log.FormatRecordTime(log.GetLastRecordTime())};
}

TEST(LogGrower, AppendsWholeRecordsThatTheReaderFindsByOffset)
{
    qortest::TempDir dir;
    const fs::path file = dir / "LOG.CSV";
    const std::string start = Log(3);
    qortest::WriteBytes(file, start);
    const std::size_t length = Record(0).size();

    // The interval equals the ten seconds between the records of Log(), so the appended times
    // continue the series: 00:00:30, 00:00:40, 00:00:50.
    qorsim::LogGrower grower(file, 10000ms);
    std::string error;
    ASSERT_TRUE(grower.Check(error)) << error;
    EXPECT_EQ(qortest::ReadBytes(file), start) << "a check writes nothing";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(grower.GrowOnce(error)) << error;

    const std::string grown = qortest::ReadBytes(file);
    ASSERT_EQ(grown.size(), start.size() + 3 * length);
    EXPECT_EQ(grown.substr(0, start.size()), start);
    for (int i = 0; i < 3; ++i) {
        const std::string line = grown.substr(start.size() + i * length, length);
        // Only date and time are compared, since the grower may vary the tag values after them.
        EXPECT_EQ(line.substr(0, 20), Record(30 + i * 10).substr(0, 20)) << line;
        EXPECT_EQ(line.back(), '\n');
    }
    const ReaderView view = Read(file);
    EXPECT_EQ(view.records, 6u);
    EXPECT_EQ(view.lastTime, "Mon, Feb 01, 2021, 00:00:50");
    EXPECT_EQ(grower.RecordsAppended(), 3u);
}

TEST(LogGrower, CutsOffARecordLeftUnfinishedBeforeItAppends)
{
    qortest::TempDir dir;
    const fs::path file = dir / "LOG.CSV";
    const std::string start = Log(3);
    // The 15 bytes are "02/01/2021,00:0", a record broken off within its time.
    qortest::WriteBytes(file, start + Record(30).substr(0, 15));

    qorsim::LogGrower grower(file, 1000ms);
    std::string error;
    ASSERT_TRUE(grower.GrowOnce(error)) << error;
    const std::string grown = qortest::ReadBytes(file);
    ASSERT_EQ(grown.size(), start.size() + Record(0).size());
    // The new time is counted from the last whole record, 00:00:20, plus the interval of one
    // second. The broken piece has no part in it.
    EXPECT_EQ(grown.substr(start.size(), 20), "02/01/2021,00:00:21,");
}

// Another file put under the name is looked at afresh: the records follow its own length.
TEST(LogGrower, FollowsAFileReplacedUnderItsName)
{
    qortest::TempDir dir;
    const fs::path file = dir / "LOG.CSV";
    qortest::WriteBytes(file, Log(2));
    qorsim::LogGrower grower(file, 1000ms);
    std::string error;
    ASSERT_TRUE(grower.GrowOnce(error)) << error;

    // This record is 31 bytes long and has milliseconds, unlike the 32 bytes of the first file. A
    // length or time format remembered from before the swap would give a wrong record.
    const std::string record = "03/05/2022,08:00:01:000,   4.6\n";
    const std::string other = "Date,Time,Level\n03/05/2022,08:00:00:000,   4.5\n" + record;
    qortest::WriteBytes(dir / "OTHER.CSV", other);
    // The rename swaps the file in one step while the grower lives on with the same path.
    fs::rename(dir / "OTHER.CSV", file);
    ASSERT_TRUE(grower.GrowOnce(error)) << error;
    const std::string grown = qortest::ReadBytes(file);
    ASSERT_EQ(grown.size(), other.size() + record.size());
    EXPECT_EQ(grown.substr(other.size(), 24), "03/05/2022,08:00:02:000,");
    EXPECT_EQ(Read(file).records, 3u);
}

struct RefusedCase {
    // GoogleTest prints the parameter through this, so a failure shows the case's name and not the
    // raw bytes of the struct.
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string content;  // none: no file
    // A part of the error, searched for in what both Check() and GrowOnce() report.
    std::string_view reason;
};

class LogGrowerRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(LogGrowerRefuses, AFileItCannotGrowAndLeavesItAlone)
{
    const RefusedCase& c = GetParam();
    qortest::TempDir dir;
    const fs::path file = dir / "LOG.CSV";
    // The word "none" stands for a missing file, because an empty string is a case of its own: a
    // file of zero bytes.
    if (c.content != "none") qortest::WriteBytes(file, c.content);
    qorsim::LogGrower grower(file, 1000ms);
    std::string error;
    EXPECT_FALSE(grower.Check(error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Cleared so that the text left by Check() cannot satisfy the searches after GrowOnce().
    error.clear();
    EXPECT_FALSE(grower.GrowOnce(error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(file.string()), std::string::npos) << "the reason names the file: " << error;
    if (c.content == "none")
        EXPECT_FALSE(fs::exists(file));
    else
        EXPECT_EQ(qortest::ReadBytes(file), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogGrowerRefuses,
    ::testing::Values(
        RefusedCase{"Missing", "none", "No such file or directory"},
        RefusedCase{"Empty", "", "is empty"},
        RefusedCase{"NotADataLog", "Demonstration card of the emulated panel.\nline two\nline three\n",
                    "is not a data-log file"},
        RefusedCase{"LastLineOfAnotherLength", Log(3) + "02/01/2021,00:00:30,  12.50, on,9\n",
                    "its last line is not 32 bytes long"},
        RefusedCase{"LongUnfinishedTail", Log(3) + std::string(32, 'x'), "more than a record's 32 bytes follow its last line end"},
        RefusedCase{"LastRecordWithoutATime", Log(3) + "02/01/2021,00:00:3x,  12.50, on\n", "are no month/day/year"}),
    [](const auto& param) { return std::string(param.param.name); });

// Neither is opened in a way that waits for a writer or changes it.
TEST(LogGrower, RefusesAFolderAndAPipe)
{
    qortest::TempDir dir;
    const fs::path pipe = dir / "PIPE.CSV";
    // Nobody holds the other end of this pipe, so a plain blocking open for reading or writing
    // would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // growReason applies to GrowOnce() only: for the folder it gives the system's "Is a
    // directory", where Check() says "not a file". For the pipe both say the same.
    for (const auto& [path, growReason] : {std::pair{dir.Path(), "Is a directory"}, std::pair{pipe, "not a file"}}) {
        qorsim::LogGrower grower(path, 1000ms);
        std::string error;
        EXPECT_FALSE(grower.Check(error));
        EXPECT_NE(error.find("not a file"), std::string::npos) << error;
        EXPECT_FALSE(grower.GrowOnce(error));
        EXPECT_NE(error.find(growReason), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
}

// Waits up to 20 s for `done`.
template <class Done>
bool WaitFor(Done done)
{
    // 2000 rounds of 10 ms make the 20 s. The condition is asked once more after the loop, so it
    // is called again even after it held and must bear repeating.
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(10ms);
    return done();
}

TEST(LogGrowerThread, GrowsUntilStoppedByWholeRecords)
{
    qortest::TempDir dir;
    const fs::path file = dir / "LOG.CSV";
    const std::string start = Log(2);
    qortest::WriteBytes(file, start);
    qorsim::LogGrower grower(file, 1ms);
    std::vector<std::string> reports;
    grower.Start([&](const std::string& reason) { reports.push_back(reason); });
    ASSERT_TRUE(WaitFor([&] { return grower.RecordsAppended() >= 5; }));
    // Stopped before the count is read, so that the count, the file size and the reader's view
    // describe the same state.
    grower.Stop();
    const std::uint64_t appended = grower.RecordsAppended();
    EXPECT_EQ(fs::file_size(file), start.size() + appended * Record(0).size());
    EXPECT_EQ(Read(file).records, 2 + appended);
    // An ordinary stop is not a failure and reports no reason.
    EXPECT_TRUE(reports.empty());
}

TEST(LogGrowerThread, SaysOnceWhyAFileCannotGrowAndEnds)
{
    qortest::TempDir dir;
    const fs::path file = dir / "LOG.CSV";
    qortest::WriteBytes(file, Log(2));
    qorsim::LogGrower grower(file, 1ms);
    std::mutex mutex;
    std::vector<std::string> reports;
    grower.Start([&](const std::string& reason) {
        const std::lock_guard lock(mutex);
        reports.push_back(reason);
    });
    // At least one record must go in first, so that the file disappears from under a grower
    // already at work.
    ASSERT_TRUE(WaitFor([&] { return grower.RecordsAppended() >= 1; }));
    fs::remove(file);
    // Growing() has to turn false before Stop() is called, which shows that the failure itself
    // ended the growth.
    ASSERT_TRUE(WaitFor([&] { return !grower.Growing(); }));
    grower.Stop();
    const std::lock_guard lock(mutex);
    // With an interval of 1 ms, a grower that kept trying would soon have reported more than once.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("No such file or directory"), std::string::npos) << reports[0];
    EXPECT_FALSE(fs::exists(file)) << "a file that disappeared is not made again";
}

}  // namespace
