// Reading record times from date and time fields, showing them, and their 100-ns counts.

#include "datalog/RecordTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Runs with a fixed time zone, with daylight saving, and restores the process's zone.
class FixedZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        // getenv gives null when TZ is unset, and m_saved then stays empty, which is how TearDown
        // knows to unset it again. The value is copied because the setenv below may invalidate the
        // pointer.
        if (const char* tz = std::getenv("TZ")) m_saved = tz;
        // Summer time starts on the last Sunday of March at 2:00 and ends on the last Sunday of
        // October at 3:00. In 2021 it starts on 28 March, so 2:30 on that day does not exist,
        // which the InTheSpringGap row relies on.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        // The C library rereads TZ here; without the call, local-time conversions could go on with
        // the old zone.
        tzset();
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_saved;
};

struct TimeCase {
    // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its
    // raw bytes.
    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }
    // Also becomes the suffix of the test's name, so it must be unique and hold just letters,
    // digits and underscores.
    const char* name;
    std::string_view date;
    std::string_view time;
    SYSTEMTIME parsed;  // year, month, day of week, day, hour, minute, second, milliseconds
    bool milliseconds;
    std::string_view shown;
};

// FixedZone is already a Test, so the parameter comes in through WithParamInterface; TestWithParam
// would bring in a second Test base.
class RecordTimeTest : public FixedZone, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(RecordTimeTest, ParsesAndShows)
{
    const TimeCase& c = GetParam();
    // Starts as the opposite of what is expected, so a parser that leaves the flag untouched fails
    // the check.
    bool hasMilliseconds = !c.milliseconds;
    const SYSTEMTIME t = ParseRecordTimeFields(c.date, c.time, hasMilliseconds);
    EXPECT_EQ(t, c.parsed);
    EXPECT_EQ(hasMilliseconds, c.milliseconds);
    EXPECT_EQ(FormatRecordTimeText(t, hasMilliseconds), c.shown);
}

// Expected when the date has not three parts or the time has too few: no field is kept, not even
// those that could be read.
constexpr SYSTEMTIME kZero{};

// Parsing keeps numbers that make no real time, and it is the text that refuses them. Numbers
// outside 16 bits, and -1, become 0xFFFF; the weekday 2 of year 70000 is that of 1 January 65535.
// A month, hour or minute out of range leaves the weekday 0: 1 January 2021 was a Friday, yet
// Hour24 expects 0. A fourth time part is a plain count of milliseconds, so "42" shows as 042, not
// 420.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordTimeTest,
    ::testing::Values(
        TimeCase{"TwoDigitYear", "10/8/19", "6:35:28", {2019, 10, 2, 8, 6, 35, 28, 0}, false,
                 "Tue, Oct 08, 2019, 06:35:28"},
        TimeCase{"Milliseconds", "10/8/19", "06:35:28:42", {2019, 10, 2, 8, 6, 35, 28, 42}, true,
                 "Tue, Oct 08, 2019, 06:35:28:042"},
        TimeCase{"FourDigitYear", "02/28/2021", "13:45:09", {2021, 2, 0, 28, 13, 45, 9, 0}, false,
                 "Sun, Feb 28, 2021, 13:45:09"},
        TimeCase{"BlanksBeforeNumbers", "7/ 4/ 2021", " 9: 5:1", {2021, 7, 0, 4, 9, 5, 1, 0}, false,
                 "Sun, Jul 04, 2021, 09:05:01"},
        TimeCase{"DigitsThenText", "3x/1/2021", "1h:2m:3s", {2021, 3, 1, 1, 1, 2, 3, 0}, false,
                 "Mon, Mar 01, 2021, 01:02:03"},
        // Local time that daylight saving skips: the day stays Sunday.
        TimeCase{"InTheSpringGap", "3/28/2021", "2:30:00", {2021, 3, 0, 28, 2, 30, 0, 0}, false,
                 "Sun, Mar 28, 2021, 02:30:00"},
        // The weekday of the normalised day (2 March); the date itself is no real one.
        TimeCase{"DayBeyondTheMonth", "2/30/2021", "0:0:0", {2021, 2, 2, 30, 0, 0, 0, 0}, false, "Invalid DateTime"},
        TimeCase{"Month13", "13/1/2021", "0:0:0:5", {2021, 13, 0, 1, 0, 0, 0, 5}, true, "Invalid DateTime:005"},
        TimeCase{"Hour24", "1/1/2021", "24:00:00", {2021, 1, 0, 1, 24, 0, 0, 0}, false, "Invalid DateTime"},
        TimeCase{"NegativeMinute", "1/1/2021", "1:-1:0", {2021, 1, 0, 1, 1, 0xFFFF, 0, 0}, false, "Invalid DateTime"},
        TimeCase{"YearBeyond16Bits", "1/1/70000", "0:0:0", {0xFFFF, 1, 2, 1, 0, 0, 0, 0}, false, "Invalid DateTime"},
        TimeCase{"HugeNumber", "1/1/2021", "99999999999999999999:0:0", {2021, 1, 0, 1, 0xFFFF, 0, 0, 0}, false,
                 "Invalid DateTime"},
        TimeCase{"YearBefore1900KeepsNoWeekday", "1/2/1899", "0:0:0", {1899, 1, 0, 2, 0, 0, 0, 0}, false,
                 "Mon, Jan 02, 1899, 00:00:00"},
        TimeCase{"TwoDatePartsOnly", "10/8", "6:35:28", kZero, false, "Invalid DateTime"},
        TimeCase{"FourDateParts", "10/8/19/1", "6:35:28", kZero, false, "Invalid DateTime"},
        TimeCase{"TwoTimePartsOnly", "10/8/19", "6:35", kZero, false, "Invalid DateTime"},
        TimeCase{"EmptyFields", "", "", kZero, false, "Invalid DateTime"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RecordTimeTicksTest, CountsHundredNanosecondsFrom1601AndRefusesWhatIsNoTime)
{
    const std::optional<std::int64_t> epoch = RecordTimeTicks({1601, 1, 1, 1, 0, 0, 0, 0});
    // Stops the test here if there is no value, since the next line dereferences it.
    ASSERT_TRUE(epoch);
    EXPECT_EQ(*epoch, 0);
    // 1 January 1970 is 11,644,473,600 seconds after the start of 1601.
    EXPECT_EQ(RecordTimeTicks({1970, 1, 4, 1, 0, 0, 1, 5}), (11'644'473'600LL + 1) * 10'000'000 + 50'000);
    EXPECT_LT(*RecordTimeTicks({2021, 2, 1, 1, 0, 0, 0, 0}), *RecordTimeTicks({2021, 2, 1, 1, 0, 0, 0, 1}));
    // Besides the all-zero time, each of these is just past a limit: the day before the count
    // starts, 29 February in a common year, second 60 and millisecond 1000.
    for (const SYSTEMTIME& bad : {SYSTEMTIME{}, SYSTEMTIME{1600, 12, 0, 31, 0, 0, 0, 0},
                                  SYSTEMTIME{2021, 2, 0, 29, 0, 0, 0, 0}, SYSTEMTIME{2021, 1, 0, 1, 0, 0, 60, 0},
                                  SYSTEMTIME{2021, 1, 0, 1, 0, 0, 0, 1000}})
        EXPECT_FALSE(RecordTimeTicks(bad)) << bad.wYear << "-" << bad.wMonth << "-" << bad.wDay;
}

TEST(RecordTimeTicksTest, TurnsBackIntoTheTimeWithItsDayOfTheWeek)
{
    // The count carries no weekday, so the way back has to work it out. The times cover the start
    // of the count, a leap day, 1 March 2100 (a year divisible by 4 without a leap day) and the
    // last millisecond of 30827.
    for (const SYSTEMTIME& t : {SYSTEMTIME{1601, 1, 1, 1, 0, 0, 0, 0}, SYSTEMTIME{2020, 2, 6, 29, 23, 59, 59, 999},
                                SYSTEMTIME{2021, 3, 1, 1, 0, 0, 0, 0}, SYSTEMTIME{2100, 3, 1, 1, 12, 30, 5, 40},
                                SYSTEMTIME{30827, 12, 5, 31, 23, 59, 59, 999}}) {
        const std::optional<std::int64_t> ticks = RecordTimeTicks(t);
        ASSERT_TRUE(ticks) << t.wYear;
        EXPECT_EQ(RecordTimeFromTicks(*ticks), t) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    }
    // Below a millisecond is cut off, not rounded.
    EXPECT_EQ(RecordTimeFromTicks(*RecordTimeTicks({2021, 2, 1, 1, 0, 0, 0, 0}) + 9'999),
              (SYSTEMTIME{2021, 2, 1, 1, 0, 0, 0, 0}));
    // Counts outside the range give the all-zero time: -1 lies before 1601, and 10,000 more than
    // the last time is one millisecond too far.
    EXPECT_EQ(RecordTimeFromTicks(-1), SYSTEMTIME{});
    EXPECT_EQ(RecordTimeFromTicks(*RecordTimeTicks({30827, 12, 5, 31, 23, 59, 59, 999}) + 10'000), SYSTEMTIME{});
}

}  // namespace
