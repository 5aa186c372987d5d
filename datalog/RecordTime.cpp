#include "datalog/RecordTime.h"

#include "card/CardDateTime.h"
#include "datalog/CsvLine.h"
#include "panels/StringFields.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// Numbers outside the 16-bit range become 0xFFFF rather than wrap into a plausible value.
std::uint16_t Field16(std::int64_t value)
{
    return value < 0 || value > 0xFFFF ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(value);
}

std::uint16_t LocalDayOfWeek(const SYSTEMTIME& t)
{
    std::tm tm{};
    tm.tm_year = t.wYear - 1900;
    tm.tm_mon = t.wMonth - 1;
    tm.tm_mday = t.wDay;
    tm.tm_hour = t.wHour;
    tm.tm_min = t.wMinute;
    tm.tm_sec = t.wSecond;
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    if (when == static_cast<std::time_t>(-1)) return 0;
    std::tm local{};
    if (!localtime_r(&when, &local)) return 0xFFFF;
    return static_cast<std::uint16_t>(local.tm_wday);
}

}  // namespace

SYSTEMTIME ParseRecordTimeFields(std::string_view date, std::string_view time, bool& hasMilliseconds)
{
    hasMilliseconds = false;
    SYSTEMTIME t;
    CStringPieces dateParts;
    CStringPieces timeParts;
    if (SplitStringPieces(date, "/", dateParts) != 3 || SplitStringPieces(time, ":", timeParts) < 3) return t;

    t.wHour = Field16(ReadLenientInt(timeParts[0]));
    t.wMinute = Field16(ReadLenientInt(timeParts[1]));
    t.wSecond = Field16(ReadLenientInt(timeParts[2]));
    t.wMonth = Field16(ReadLenientInt(dateParts[0]));
    t.wDay = Field16(ReadLenientInt(dateParts[1]));
    std::int64_t year = ReadLenientInt(dateParts[2]);
    if (dateParts[2].size() == 2) year += 2000;
    t.wYear = Field16(year);

    if (t.wYear >= 1900 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 && t.wHour <= 23 &&
        t.wMinute <= 59 && t.wSecond <= 59)
        t.wDayOfWeek = LocalDayOfWeek(t);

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
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ":%03u", static_cast<unsigned>(time.wMilliseconds));
        text += suffix;
    }
    return text;
}

std::optional<std::int64_t> RecordTimeTicks(const SYSTEMTIME& time)
{
    using namespace std::chrono;
    const year_month_day date{year{time.wYear}, month{time.wMonth}, day{time.wDay}};
    if (time.wYear < 1601 || time.wYear > 30827 || !date.ok() || time.wHour > 23 || time.wMinute > 59 ||
        time.wSecond > 59 || time.wMilliseconds > 999)
        return std::nullopt;
    constexpr sys_days kEpoch = year{1601} / January / 1;
    const std::int64_t days = (sys_days{date} - kEpoch).count();
    const std::int64_t seconds = days * 86400 + time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    return seconds * 10'000'000 + std::int64_t{time.wMilliseconds} * 10'000;
}
