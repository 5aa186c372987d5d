#pragma once
// The time of a data-log record: the calendar record of eight 16-bit fields, read from a
// record's date ("month/day/year") and time ("hour:minute:second[:milliseconds]") fields,
// shown as "Tue, Oct 08, 2019, 06:35:28" and compared as 100-nanosecond counts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A record's fields: the date, the time, then one per tag.
inline constexpr std::size_t kDateField = 0;
inline constexpr std::size_t kTimeField = 1;
inline constexpr std::size_t kFirstTagField = 2;

struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;  // 0 = Sunday
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;

    bool operator==(const SYSTEMTIME&) const = default;
};

// The time of a record from its date and time fields. `hasMilliseconds` tells whether the
// time had a fourth part. A date that does not split into three parts, or a time into at
// least three, gives the all-zero time, which shows as "Invalid DateTime". Numbers outside
// 0..65535 become 65535, so an out-of-range field never wraps into a plausible value. The day
// of the week is that of the local time built from the fields (daylight saving by the zone's
// rules), 0xFFFF when that time cannot be converted back, and 0 when the fields are out of
// range.
SYSTEMTIME ParseRecordTimeFields(std::string_view date, std::string_view time, bool& hasMilliseconds);

// 0 = Sunday, for a month of 1 to 12 of the proleptic Gregorian calendar from the year 0; a
// day past the month's end counts on into the next month (as the C library normalises it).
// Worked out from the date alone: the C library consults the time zone on every call.
std::uint16_t DayOfWeek(std::int64_t year, std::int64_t month, std::int64_t day);

// "%a, %b %d, %Y, %X" in the POSIX locale for a real date and time of the years 100 to 9999
// (the stored day of the week and milliseconds are not looked at), else "Invalid DateTime";
// with `milliseconds`, ":%03d" of the milliseconds follows.
std::string FormatRecordTimeText(const SYSTEMTIME& time, bool milliseconds);

// 100-nanosecond intervals since 1 January 1601; empty for a time that is not a real date
// and time of the years 1601 to 30827 with milliseconds below 1000.
std::optional<std::int64_t> RecordTimeTicks(const SYSTEMTIME& time);

// The time of a count of RecordTimeTicks, with its day of the week; all zero for a count
// outside the years 1601 to 30827.
SYSTEMTIME RecordTimeFromTicks(std::int64_t ticks);
