#pragma once
// A date and time to the second with a valid/invalid status, as the card listings report
// them. Valid values lie in the years 100 to 9999, the range of an OLE Automation date.

#include <compare>
#include <cstdint>
#include <string>

class CCardDateTime {
public:
    enum class Status : std::uint8_t { Valid, Invalid };

    // The zero date: 30 December 1899, 00:00:00, valid.
    CCardDateTime() = default;

    // Keeps the fields as given; the status is invalid unless they name an existing second.
    static CCardDateTime FromFields(int year, int month, int day, int hour, int minute, int second);

    bool IsValid() const { return m_status == Status::Valid; }
    Status GetStatus() const { return m_status; }
    int GetYear() const { return m_nYear; }
    int GetMonth() const { return m_nMonth; }
    int GetDay() const { return m_nDay; }
    int GetHour() const { return m_nHour; }
    int GetMinute() const { return m_nMinute; }
    int GetSecond() const { return m_nSecond; }
    // 0 for Sunday to 6 for Saturday; only meaningful for a valid value.
    int GetDayOfWeek() const;

    // Chronological for valid values (the fields compare from the year down).
    auto operator<=>(const CCardDateTime&) const = default;

private:
    int m_nYear = 1899;
    int m_nMonth = 12;
    int m_nDay = 30;
    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0;
    Status m_status = Status::Valid;
};

// "%a, %b %d, %Y, %X" in the POSIX locale (English names, 24-hour time), whatever the
// process locale; "Invalid DateTime" for an invalid value.
std::string FormatCardDateTime(const CCardDateTime& dateTime);
