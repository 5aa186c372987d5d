/*
 * Builds calendar times from separate fields, works out their weekday and writes them as text.
 * FromFields decides validity once and stores it in the status, and the weekday and text functions
 * rely on that status instead of checking the fields again.
 */
#include "card/CardDateTime.h"

#include <chrono>
#include <string_view>

namespace {

// Checks nothing itself: chrono stores month and day in a byte, so FromFields tests the ranges
// before calling it.
std::chrono::year_month_day Date(int year, int month, int day)
{
    return {std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
            std::chrono::day{static_cast<unsigned>(day)}};
}

}  // namespace

CCardDateTime CCardDateTime::FromFields(int year, int month, int day, int hour, int minute, int second)
{
    CCardDateTime t;
    t.m_nYear = year;
    t.m_nMonth = month;
    t.m_nDay = day;
    t.m_nHour = hour;
    t.m_nMinute = minute;
    t.m_nSecond = second;
    // The ranges come first, then ok() rejects days the month lacks: 29 February 2023 passes every
    // range but is invalid.
    const bool dateOk = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                        Date(year, month, day).ok();
    const bool timeOk = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
    t.m_status = dateOk && timeOk ? Status::Valid : Status::Invalid;
    return t;
}

int CCardDateTime::GetDayOfWeek() const
{
    // An invalid value gives 0, the same as Sunday, so check IsValid first.
    if (!IsValid()) return 0;
    return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{Date(m_nYear, m_nMonth, m_nDay)}}.c_encoding());
}

std::string FormatCardDateTime(const CCardDateTime& dateTime)
{
    if (!dateTime.IsValid()) return "Invalid DateTime";
    static constexpr std::string_view kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // "%s, %s %02d, %d, %02d:%02d:%02d" made by hand: the viewer's table and export make one
    // per record. A valid time has a year of 100 to 9999 and every other field below 100.
    const auto twoDigits = [](std::string& text, int value) {
        // Holds for 0 to 99 only: 7 becomes "07".
        text += static_cast<char>('0' + value / 10);
        text += static_cast<char>('0' + value % 10);
    };
    std::string text;
    // With a four-digit year the text is 27 characters, so it fits without growing.
    text.reserve(28);
    text += kDays[dateTime.GetDayOfWeek()];
    text += ", ";
    text += kMonths[dateTime.GetMonth() - 1];
    text += ' ';
    twoDigits(text, dateTime.GetDay());
    text += ", ";
    text += std::to_string(dateTime.GetYear());
    text += ", ";
    twoDigits(text, dateTime.GetHour());
    text += ':';
    twoDigits(text, dateTime.GetMinute());
    text += ':';
    twoDigits(text, dateTime.GetSecond());
    return text;
}
