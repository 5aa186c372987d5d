/*
 * Converts record times between three forms: the text fields of a record, the SYSTEMTIME calendar
 * fields and a single tick count that can be compared. Parsing is lenient and keeps odd numbers in
 * the fields, so whether a time is real is settled later, when RecordTimeTicks returns a count or
 * nothing. DayOfWeek is pure arithmetic and serves both the parser and the conversion back from
 * ticks.
 */
#include "datalog/RecordTime.h"

#include "card/CardDateTime.h"
#include "datalog/CsvLine.h"
#include "text/StringFields.h"

#include <chrono>

namespace {

// Numbers outside the 16-bit range become 0xFFFF rather than wrap into a plausible value.
std::uint16_t Field16(std::int64_t value)
{
    // For example 67555 would wrap to the year 2019; as 65535 it fails the range check in
    // RecordTimeTicks.
    return value < 0 || value > 0xFFFF ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(value);
}

constexpr std::chrono::sys_days kTicksEpoch = std::chrono::year{1601} / std::chrono::January / 1;

}  // namespace

// Counting years from March puts the leap day at the end of the year, so the month offsets do not
// depend on it. For 8 October 2019: era 5, year of era 19, month 7 from March, 214 days before the
// month, 7153 days into the era, 737645 days in all; adding 3 and taking the remainder by 7 gives
// 2, a Tuesday.
std::uint16_t DayOfWeek(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Days from 1 March of year 0 to the first of the month, in the proleptic Gregorian
    // calendar; the year may exceed what std::chrono::year holds.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = y / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t monthFromMarch = (month + 9) % 12;
    // Gives the days before the month without a table, from the 153 days of each five-month
    // pattern 31, 30, 31, 30, 31: July is month 4 and gets 614 / 5 = 122.
    const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = era * 146097 + dayOfEra + (day - 1);
    return static_cast<std::uint16_t>((days + 3) % 7);  // 1 March of year 0 was a Wednesday
}

SYSTEMTIME ParseRecordTimeFields(std::string_view date, std::string_view time, bool& hasMilliseconds)
{
    hasMilliseconds = false;
    SYSTEMTIME t;
    CStringPieces dateParts;
    CStringPieces timeParts;
    // Both splits must succeed before any field is written, so a failure returns the all-zero
    // time.
    if (SplitStringPieces(date, "/", dateParts) != 3 || SplitStringPieces(time, ":", timeParts) < 3) return t;

    t.wHour = Field16(ReadLenientInt(timeParts[0]));
    t.wMinute = Field16(ReadLenientInt(timeParts[1]));
    t.wSecond = Field16(ReadLenientInt(timeParts[2]));
    t.wMonth = Field16(ReadLenientInt(dateParts[0]));
    t.wDay = Field16(ReadLenientInt(dateParts[1]));
    std::int64_t year = ReadLenientInt(dateParts[2]);
    // The length of the text decides, not its value: "19" becomes 2019, while "0019" stays 19. The
    // sum is made in 64 bits, before narrowing.
    if (dateParts[2].size() == 2) year += 2000;
    t.wYear = Field16(year);

    // Keeps the month within what DayOfWeek accepts. Otherwise the weekday stays 0 and the other
    // fields keep what was read.
    if (t.wYear >= 1900 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 && t.wHour <= 23 &&
        t.wMinute <= 59 && t.wSecond <= 59)
        t.wDayOfWeek = DayOfWeek(t.wYear, t.wMonth, t.wDay);

    if (timeParts.size() > 3) {
        t.wMilliseconds = Field16(ReadLenientInt(timeParts[3]));
        hasMilliseconds = true;
    }
    return t;
}

std::string FormatRecordTimeText(const SYSTEMTIME& time, bool milliseconds)
{
    std::string text = FormatCardDateTime(
        CCardDateTime::FromFields(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond));
    if (milliseconds) {
        // ":%03u"
        const std::string digits = std::to_string(time.wMilliseconds);
        text += ':';
        // Pads 7 to "007". The size test keeps the unsigned subtraction from wrapping when there
        // are more than three digits.
        text.append(digits.size() < 3 ? 3 - digits.size() : 0, '0');
        text += digits;
    }
    return text;
}

std::optional<std::int64_t> RecordTimeTicks(const SYSTEMTIME& time)
{
    using namespace std::chrono;
    const year_month_day date{year{time.wYear}, month{time.wMonth}, day{time.wDay}};
    // The year is tested on the raw field because std::chrono::year cannot hold all 16-bit values.
    // date.ok() refuses days such as 30 February, which the parser lets through.
    if (time.wYear < 1601 || time.wYear > 30827 || !date.ok() || time.wHour > 23 || time.wMinute > 59 ||
        time.wSecond > 59 || time.wMilliseconds > 999)
        return std::nullopt;
    const std::int64_t days = (sys_days{date} - kTicksEpoch).count();
    // One second and 5 ms into 2 January 1601 is 86401 seconds, which gives 864,010,050,000 ticks.
    // The year limit keeps the result within 64 bits.
    const std::int64_t seconds = days * 86400 + time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    return seconds * 10'000'000 + std::int64_t{time.wMilliseconds} * 10'000;
}

SYSTEMTIME RecordTimeFromTicks(std::int64_t ticks)
{
    using namespace std::chrono;
    constexpr std::int64_t kTicksPerDay = 86'400LL * 10'000'000;
    if (ticks < 0) return {};
    const year_month_day date{kTicksEpoch + days{ticks / kTicksPerDay}};
    if (static_cast<int>(date.year()) > 30827) return {};
    // Anything finer than a millisecond is dropped; counts made by RecordTimeTicks have no such
    // rest and come back unchanged.
    const std::int64_t ms = ticks % kTicksPerDay / 10'000;
    SYSTEMTIME t;
    t.wYear = static_cast<std::uint16_t>(static_cast<int>(date.year()));
    t.wMonth = static_cast<std::uint16_t>(static_cast<unsigned>(date.month()));
    t.wDay = static_cast<std::uint16_t>(static_cast<unsigned>(date.day()));
    t.wDayOfWeek = DayOfWeek(t.wYear, t.wMonth, t.wDay);
    t.wHour = static_cast<std::uint16_t>(ms / 3'600'000);
    t.wMinute = static_cast<std::uint16_t>(ms / 60'000 % 60);
    t.wSecond = static_cast<std::uint16_t>(ms / 1000 % 60);
    t.wMilliseconds = static_cast<std::uint16_t>(ms % 1000);
    return t;
}
