// The record the emulated panel appends to a growing log: its time, its length and its fields.

#include "sim/NextRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

std::string Next(std::string_view last, std::chrono::milliseconds interval, std::uint64_t step)
{
    std::string next;
    std::string error;
    // A refusal is reported with the record and the reason, but the calling test goes on with
    // whatever is in next.
    EXPECT_TRUE(qorsim::MakeNextRecord(last, interval, step, next, error)) << last << ": " << error;
    return next;
}

struct TimeCase {
    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string_view last;
    std::chrono::milliseconds interval;
    // The record's number in the series; it decides where whole seconds fall when the interval has
    // a fraction that the time cannot show.
    std::uint64_t step;
    std::string_view next;  // the whole next record, where the tags do not move
};

class NextRecordTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(NextRecordTime, AdvancesInTheFormatOfTheRecord)
{
    const TimeCase& c = GetParam();
    EXPECT_EQ(Next(c.last, c.interval, c.step), c.next);
}

// The tag field "x" is text and stays put, so whole records can be compared. Without milliseconds
// the seconds added are the whole seconds in (step + 1) intervals less those in step intervals. At
// 250 ms, step 3 gives 1 - 0 = 1 and step 0 gives none. At 1500 ms an odd step gives 2, as from
// 1.5 to 3.0; the huge step shows that this holds for large products. A time with milliseconds
// carries the fraction itself, so its step has no effect.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextRecordTime,
    ::testing::Values(
        TimeCase{"OneSecond", "02/01/2021,00:00:00,x\n", 1000ms, 0, "02/01/2021,00:00:01,x\n"},
        TimeCase{"AcrossMidnightAndYearEnd", "12/31/2019,23:59:59,x\n", 1000ms, 7, "01/01/2020,00:00:00,x\n"},
        TimeCase{"IntoALeapDay", "02/28/2020,23:59:30,x\n", 60000ms, 0, "02/29/2020,00:00:30,x\n"},
        TimeCase{"PastFebruaryOfACommonYear", "02/28/2021,23:59:59,x\n", 1000ms, 0, "03/01/2021,00:00:00,x\n"},
        TimeCase{"AMonthOfThirtyDays", "04/30/2021,22:00:00,x\n", 7200000ms, 0, "05/01/2021,00:00:00,x\n"},
        TimeCase{"TwoDigitYear", "12/31/19,23:59:55,x\n", 5000ms, 0, "01/01/20,00:00:00,x\n"},
        TimeCase{"MillisecondsKept", "02/28/2021,13:45:09:950,x\n", 100ms, 0, "02/28/2021,13:45:10:050,x\n"},
        TimeCase{"MillisecondsAcrossMidnight", "03/31/2021,23:59:59:900,x\n", 250ms, 3, "04/01/2021,00:00:00:150,x\n"},
        // Without milliseconds, 250 ms make a new second in every fourth record.
        TimeCase{"FractionCarriedStep0", "02/01/2021,10:00:00,x\n", 250ms, 0, "02/01/2021,10:00:00,x\n"},
        TimeCase{"FractionCarriedStep3", "02/01/2021,10:00:00,x\n", 250ms, 3, "02/01/2021,10:00:01,x\n"},
        TimeCase{"FractionCarriedHugeStep", "02/01/2021,10:00:00,x\n", 1500ms, 1000000000001, "02/01/2021,10:00:02,x\n"},
        TimeCase{"LineEndAndBlanksKept", " 02/01/2021 , 00:00:09 ,text\r\n", 1000ms, 0, " 02/01/2021 , 00:00:10 ,text\r\n"},
        TimeCase{"NarrowPartsThatStillFit", "2/1/2021,9:5:8,x\n", 1000ms, 0, "2/1/2021,9:5:9,x\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// Its namesake in the log grower's tests has other members; both sit in unnamed namespaces, which
// keeps them apart.
struct RefusedCase {
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
    const char* name;
    std::string_view last;
    std::string_view reason;  // a part of the error
};

class NextRecordRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(NextRecordRefused, SaysWhy)
{
    const RefusedCase& c = GetParam();
    std::string next = "untouched";
    std::string error;
    EXPECT_FALSE(qorsim::MakeNextRecord(c.last, 1000ms, 0, next, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
}

// The last two are valid times whose successors need another digit: 9:59:59 becomes 10:00:00, and
// 9/30 becomes 10/1. Writing them would lengthen the record and break the one length that all
// records of a log share.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextRecordRefused,
    ::testing::Values(RefusedCase{"NoTagField", "02/01/2021,00:00:00\n", "no date and time field"},
                      RefusedCase{"NotADate", "Temperature,Pressure,Speed\n", "are no month/day/year"},
                      RefusedCase{"LettersInTheTime", "02/01/2021,00:0x:00,1\n", "are no month/day/year"},
                      RefusedCase{"TwoDateParts", "02/01,00:00:00,1\n", "are no month/day/year"},
                      RefusedCase{"FiveTimeParts", "02/01/2021,00:00:00:000:0,1\n", "are no month/day/year"},
                      RefusedCase{"NoRealDate", "02/30/2021,00:00:00,1\n", "are no month/day/year"},
                      RefusedCase{"NoRealTime", "02/01/2021,24:00:00,1\n", "are no month/day/year"},
                      RefusedCase{"HourOutgrowsItsWidth", "2/1/2021,9:59:59,1\n", "does not fit the widths"},
                      RefusedCase{"MonthOutgrowsItsWidth", "9/30/2021,23:59:59,1\n", "does not fit the widths"}),
    [](const auto& param) { return std::string(param.param.name); });

// The tag fields of a record, blanks included; a comma between double quotes is no separator.
std::vector<std::string> TagFields(const std::string& line)
{
    // Starts with one empty field to append to. Each separating comma opens another, so two commas
    // in a row leave an empty field and positions stay right.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line.substr(0, line.find_first_of("\r\n"))) {
        // The quote only flips the state and is still added to the field, so widths count it. "x,
        // 1 ,y" in quotes is one field.
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    // Drops date and time. The line must have at least these two fields.
    fields.erase(fields.begin(), fields.begin() + 2);
    return fields;
}

std::string Trimmed(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(" \t");
    // For "  ab " b is 2 and the last character is at 3, so 3 - 2 + 1 = 2 characters remain. A
    // field of nothing but blanks gives an empty string.
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::size_t Decimals(const std::string& number)
{
    const std::size_t point = number.find('.');
    // "53.21" has its point at 2, so 5 - 2 - 1 = 2 decimals. Both "-7" and "7." give 0.
    return point == std::string::npos ? 0 : number.size() - point - 1;
}

bool IsNumber(const std::string& s)
{
    std::size_t used = 0;
    try {
        // stod throws on "abc" and on an empty field, but accepts a number followed by other text.
        // The count of characters used tells the two apart.
        std::stod(s, &used);
    } catch (...) {
        return false;
    }
    // "1e5" and "+5" parse but are not counted as numbers here; the test expects such fields to
    // stay as they are.
    return used == s.size() && s.find_first_of("eE+") == std::string::npos;
}

// Every field keeps its width; numbers move a little, keep their decimals and their sign and
// do move now and then; on/off fields toggle now and then in their own case; other fields stay.
TEST(NextRecordTags, KeepTheirWidthsAndVaryPlausibly)
{
    // The first line has room to move. The second is tight: 99.99 has no blank for another digit,
    // and 0.00 and -0.02 lie at the change of sign. The third is mostly fields that must not move,
    // and the last has milliseconds.
    const std::vector<std::string> lines = {
        "02/01/2021,00:00:00,   53.21,  101.50, off\n",
        "02/01/2021,00:00:00,99.99,0.00,-0.02,-7,0,1\r\n",
        "02/01/2021,00:00:00,  999,ON ,On,off,1e5,+5,abc,\"x, 1 ,y\",,7.\n",
        "02/01/2021,00:00:00:000,123456.7, 0\n",
    };
    for (const std::string& line : lines) {
        const std::vector<std::string> before = TagFields(line);
        std::vector<bool> changed(before.size(), false);
        // Each step starts from the same line and not from the previous result, so the limits
        // below apply to a single move and do not add up.
        for (std::uint64_t step = 0; step < 400; ++step) {
            const std::string next = Next(line, 1000ms, step);
            ASSERT_EQ(next.size(), line.size()) << next;
            ASSERT_EQ(next.substr(next.find_first_of("\r\n")), line.substr(line.find_first_of("\r\n")));
            const std::vector<std::string> after = TagFields(next);
            // Must hold before the fields are compared by index.
            ASSERT_EQ(after.size(), before.size()) << next;
            for (std::size_t i = 0; i < before.size(); ++i) {
                const std::string was = Trimmed(before[i]);
                const std::string now = Trimmed(after[i]);
                // The width is taken with the blanks; the values below are compared without them,
                // since "off" may become " on".
                ASSERT_EQ(after[i].size(), before[i].size()) << "field " << i << " of " << next;
                changed[i] = changed[i] || now != was;
                // Has to come before the number branch, which would also accept 0 and 1 and let
                // them drift to other values.
                if (was == "0" || was == "1") {
                    ASSERT_TRUE(now == "0" || now == "1") << next;
                } else if (was == "ON" || was == "OFF") {
                    ASSERT_TRUE(now == "ON" || now == "OFF") << next;
                } else if (was == "On" || was == "Off") {
                    ASSERT_TRUE(now == "On" || now == "Off") << next;
                } else if (was == "on" || was == "off") {
                    ASSERT_TRUE(now == "on" || now == "off") << next;
                } else if (IsNumber(was) && was.back() != '.' && was[0] != '.') {
                    ASSERT_TRUE(IsNumber(now)) << next;
                    ASSERT_EQ(Decimals(now), Decimals(was)) << next;
                    const double a = std::stod(was);
                    const double b = std::stod(now);
                    const double unit = std::pow(10.0, -static_cast<double>(Decimals(was)));
                    // The limit is three units of the last decimal or half a percent plus one
                    // unit, whichever is larger; half a unit is added for rounding. For 53.21 that
                    // is 0.266 + 0.01 + 0.005, about 0.281. For -7 it is 3 + 0.5.
                    EXPECT_LE(std::fabs(b - a), std::max(3 * unit, std::fabs(a) / 200 + unit) + unit / 2) << next;
                    // A negative number may rise to zero but not past it, and zero or a positive
                    // number may not fall below zero.
                    EXPECT_TRUE(a < 0 ? b <= 0 : b >= 0) << next;
                } else {
                    ASSERT_EQ(after[i], before[i]) << "a field that is no value moved: " << next;
                }
            }
        }
        for (std::size_t i = 0; i < before.size(); ++i) {
            const std::string was = Trimmed(before[i]);
            // "0" and "1" count as values here as well, so they must have toggled at least once in
            // the 400 steps.
            const bool value = IsNumber(was) && was.back() != '.' && was.find_first_of("eE+") == std::string::npos;
            const bool onOff = was == "ON" || was == "On" || was == "on" || was == "off";
            // "ON" and "On" with no blanks before them have no room for "OFF" and "Off".
            const bool narrow = was == "ON" || was == "On";
            if (narrow) {
                EXPECT_FALSE(changed[i]) << before[i] << " in " << line;
            } else if (value || onOff) {
                EXPECT_TRUE(changed[i]) << "never moved: " << before[i] << " in " << line;
            }
        }
    }
}

TEST(NextRecordTags, TheSameStepMakesTheSameRecordAndOthersDiffer)
{
    const std::string line = "02/01/2021,00:00:00,   53.21,  101.50, off\n";
    // The result depends on the arguments alone; no state is carried from one call to the next.
    EXPECT_EQ(Next(line, 1000ms, 41), Next(line, 1000ms, 41));
    // Both steps add the same whole second, so the difference has to come from the tag fields.
    EXPECT_NE(Next(line, 1000ms, 41), Next(line, 1000ms, 42));
}

}  // namespace
