#include "card/CardDateTime.h"

#include <chrono>
#include <cstdio>

namespace {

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
    const bool dateOk = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                        Date(year, month, day).ok();
    const bool timeOk = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
    t.m_status = dateOk && timeOk ? Status::Valid : Status::Invalid;
    return t;
}

int CCardDateTime::GetDayOfWeek() const
{
    if (!IsValid()) return 0;
    return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{Date(m_nYear, m_nMonth, m_nDay)}}.c_encoding());
}

std::string FormatCardDateTime(const CCardDateTime& dateTime)
{
    if (!dateTime.IsValid()) return "Invalid DateTime";
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %s %02d, %d, %02d:%02d:%02d", kDays[dateTime.GetDayOfWeek()],
                  kMonths[dateTime.GetMonth() - 1], dateTime.GetDay(), dateTime.GetYear(), dateTime.GetHour(),
                  dateTime.GetMinute(), dateTime.GetSecond());
    return text;
}
