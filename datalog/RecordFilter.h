#pragma once
// The filter settings of a viewed data-log file and the rule that decides whether a cached
// record is shown: a date condition on the record's time and conditions on tag values.

#include "datalog/RecordTime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Condition codes, for dates and tag values alike.
enum FilterCondition : int {
    kConditionEqual = 0,
    kConditionNotEqual = 1,
    kConditionGreater = 2,
    kConditionLess = 3,
    kConditionInRange = 4,     // both ends included
    kConditionOutOfRange = 5,  // both ends excluded
};

struct TagCondition {
    static constexpr int kNumeric = 0;
    static constexpr int kDiscrete = 1;

    std::uint16_t m_nTag = 0;  // 0 for the first tag; it tests record field m_nTag + kFirstTagField
    bool m_bShow = true;       // show the matching records, or hide them
    int m_nType = kNumeric;
    int m_nCondition = kConditionEqual;
    double m_dLow = 0;
    double m_dHigh = 0;

    bool operator==(const TagCondition&) const = default;
};

class CRecordFilter {
public:
    bool m_bEnabled = false;
    bool m_bDateRange = false;
    bool m_bShow = true;
    int m_nCondition = kConditionInRange;
    SYSTEMTIME m_dateFrom;
    SYSTEMTIME m_dateTo;
    std::vector<TagCondition> m_conditions;  // in tag order, at most one per tag

    // The dates count only while the date range is on.
    bool operator==(const CRecordFilter& other) const;

    // Whether the settings hide a record of this time; `record` gives FieldCount() and
    // Field(i) (CRecordView does). The first condition that hides it decides.
    template <typename Record>
    bool Hides(const SYSTEMTIME& time, const Record& record) const
    {
        if (!m_bEnabled) return false;
        if (m_bDateRange && DateHides(time)) return true;
        for (const TagCondition& c : m_conditions) {
            const std::size_t field = std::size_t{c.m_nTag} + kFirstTagField;
            if (ConditionHides(c, field < record.FieldCount() ? record.Field(field) : std::string_view{})) return true;
        }
        return false;
    }

    // Times compare as 100-nanosecond counts, so milliseconds count; a time that is no real
    // date (the record's, or a bound the condition needs) matches no condition.
    bool DateHides(const SYSTEMTIME& time) const;
    // A discrete value is 1 for "on" in any letter case, else 0; a numeric value is the leading
    // number of the text, 0 without one.
    static bool ConditionHides(const TagCondition& condition, std::string_view text);
    static double LeadingNumber(std::string_view text);
};

// Why settings cannot work, and what the user is to correct: the date range's times and dates,
// or a tag condition's limits.
struct FilterRefusal {
    enum class Place { FromTime, FromDate, ToTime, ToDate, Low, High };
    enum class Severity { Plain, Warning, Error };

    Place place;
    Severity severity;
    std::string text;
};

// A limit as the Filters page takes it: the whole text is one number (leading blanks, a sign,
// digits with a decimal point, an exponent) that a double can hold.
std::optional<double> ParseFilterLimit(std::string_view text);

// The date range of `settings` against the first and last cached records' times (seconds
// count, milliseconds not; a bound that is no real time bounds nothing). A time of day that
// could not be read is refused first; the To side counts only for the range conditions.
std::optional<FilterRefusal> CheckDateRange(const CRecordFilter& settings, bool fromTimeRead, bool toTimeRead,
                                            const SYSTEMTIME& first, const SYSTEMTIME& last);

// Completes `condition` (its type and condition set) with the limits read from their texts: a
// discrete one tests equality with 0 or 1 and needs no high limit; a range needs high >= low.
// `tag` names the tag in the text.
std::optional<FilterRefusal> CheckTagCondition(TagCondition& condition, std::string_view low, std::string_view high,
                                               std::string_view tag);
