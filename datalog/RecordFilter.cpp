/*
 * Turns a record's time or tag text into a number, tests it with one shared comparison and sets
 * the outcome against a show-or-hide flag to decide whether the record is hidden. The record-level
 * loop calls DateHides first and then ConditionHides for each tag condition. The two Check
 * functions work on the settings side: they return the first reason a setting cannot work, or an
 * empty optional when it is accepted. NeedsHigh ties both halves together, since it settles for
 * which conditions the upper bound has a say.
 */
#include "datalog/RecordFilter.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Shared by dates (64-bit tick counts) and tag values (doubles), so both read the condition codes
// alike. `high` is looked at only by the two range conditions; the others accept any filler there.
template <typename T>
bool Matches(int condition, T value, T low, T high)
{
    switch (condition) {
    case kConditionEqual: return value == low;
    case kConditionNotEqual: return value != low;
    case kConditionGreater: return value > low;
    case kConditionLess: return value < low;
    case kConditionInRange: return low <= value && value <= high;
    case kConditionOutOfRange: return value < low || value > high;
    // An unknown code matches nothing, so a "show" setting with such a code hides every record it
    // tests and a "hide" setting hides none.
    default: return false;
    }
}

bool NeedsHigh(int condition)
{
    return condition == kConditionInRange || condition == kConditionOutOfRange;
}

bool IsOn(std::string_view text)
{
    return text.size() == 2 && std::tolower(static_cast<unsigned char>(text[0])) == 'o' &&
           std::tolower(static_cast<unsigned char>(text[1])) == 'n';
}

}  // namespace

bool CRecordFilter::operator==(const CRecordFilter& other) const
{
    // The show flag and the condition code are compared even while the date range is off; only the
    // two dates are left out then.
    if (m_bEnabled != other.m_bEnabled || m_bDateRange != other.m_bDateRange || m_bShow != other.m_bShow ||
        m_nCondition != other.m_nCondition)
        return false;
    if (m_bDateRange && (m_dateFrom != other.m_dateFrom || m_dateTo != other.m_dateTo)) return false;
    return m_conditions == other.m_conditions;
}

bool CRecordFilter::DateHides(const SYSTEMTIME& time) const
{
    const std::optional<std::int64_t> record = RecordTimeTicks(time);
    const std::optional<std::int64_t> from = RecordTimeTicks(m_dateFrom);
    const std::optional<std::int64_t> to = RecordTimeTicks(m_dateTo);
    // The dereferences are reached only after the checks to their left have passed. A missing
    // upper bound is tolerated when the condition ignores it, and the 0 that stands in for it is
    // then not read.
    const bool match = record && from && (to || !NeedsHigh(m_nCondition)) &&
                       Matches(m_nCondition, *record, *from, to.value_or(0));
    // Hidden when the flag and the outcome differ: a match is hidden under "hide", a non-match
    // under "show". A record whose time is no real date therefore disappears under "show" and
    // stays under "hide".
    return m_bShow != match;
}

bool CRecordFilter::ConditionHides(const TagCondition& condition, std::string_view text)
{
    // Discrete text becomes exactly 1.0 or 0.0, so the equality test against a limit of 0 or 1 is
    // exact. A missing field arrives as empty text and counts as 0 for both types.
    const double value = condition.m_nType == TagCondition::kDiscrete ? (IsOn(text) ? 1.0 : 0.0) : LeadingNumber(text);
    return condition.m_bShow != Matches(condition.m_nCondition, value, condition.m_dLow, condition.m_dHigh);
}

// Reads as far as the number goes and ignores what follows: " +12.5 C" gives 12.5. "+-5" keeps its
// plus sign, which from_chars rejects, so it gives 0 rather than -5.
double CRecordFilter::LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // from_chars takes a minus sign but not a plus sign, and reads the same in every locale.
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-') ++i;
    double value = 0;
    const std::from_chars_result read = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // Text without a number and a number outside the range of a double both end up as 0.
    return read.ec == std::errc() ? value : 0.0;
}

// Checks the grammar by hand first and converts afterwards, because from_chars alone would stop at
// the first odd character and would also take words such as "inf" and "nan".
std::optional<double> ParseFilterLimit(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    // Moves `i` past a run of digits and returns how many there were, so callers can tell an empty
    // run from a run of zeros.
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on either side of the point suffice: "5." and ".5" pass, while "." and "-" are
    // refused here.
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    // Anything left over refuses the text, trailing blanks included: "5 " fails although " 5"
    // passes.
    if (i != text.size()) return std::nullopt;
    // from_chars reads the same in every locale but takes no plus sign.
    std::string_view number = text.substr(start);
    // front() is valid because at least one mantissa digit was found. "+2.5" is converted as
    // "2.5"; a minus sign stays.
    if (number.front() == '+') number.remove_prefix(1);
    double read = 0;
    const std::from_chars_result result = std::from_chars(number.data(), number.data() + number.size(), read);
    // A well-formed number can still be too large, such as "1e999", and is refused.
    if (result.ec != std::errc() || !std::isfinite(read)) return std::nullopt;
    return read;
}

std::optional<FilterRefusal> CheckDateRange(const CRecordFilter& settings, bool fromTimeRead, bool toTimeRead,
                                            const SYSTEMTIME& first, const SYSTEMTIME& last)
{
    using Place = FilterRefusal::Place;
    const auto refuse = [](Place place, std::string text) {
        return FilterRefusal{place, FilterRefusal::Severity::Warning, std::move(text)};
    };
    // Dropping the milliseconds of the cache's ends lets a bound given in whole seconds equal
    // them: with a first record at 06:35:28.250, a From time of 06:35:28 would otherwise lie
    // before the cache.
    const auto wholeSeconds = [](SYSTEMTIME t) {
        t.wMilliseconds = 0;
        return RecordTimeTicks(t);
    };
    const std::optional<std::int64_t> low = wholeSeconds(first);
    const std::optional<std::int64_t> high = wholeSeconds(last);
    const std::optional<std::int64_t> from = RecordTimeTicks(settings.m_dateFrom);
    const std::optional<std::int64_t> to = RecordTimeTicks(settings.m_dateTo);
    // A bound that is no real time counts as outside, so once this test has passed the optional
    // holds a value.
    const auto outside = [&](const std::optional<std::int64_t>& t) {
        return !t || (low && *t < *low) || (high && *t > *high);
    };
    if (!fromTimeRead) return refuse(Place::FromTime, "From time is not valid.");
    if (outside(from)) return refuse(Place::FromDate, "From date should be between cache start and end date.");
    if (!NeedsHigh(settings.m_nCondition)) return std::nullopt;
    if (!toTimeRead) return refuse(Place::ToTime, "To time is not valid.");
    if (outside(to)) return refuse(Place::ToDate, "To date should be between cache start and end date.");
    // Both dereferences rely on the outside() checks above, which have already returned for an
    // empty value.
    if (*to < *from) return refuse(Place::ToDate, "To date should not be earlier than from date.");
    return std::nullopt;
}

// Writes into `condition` as it goes, so after a refusal it may hold part of the new limits.
std::optional<FilterRefusal> CheckTagCondition(TagCondition& condition, std::string_view low, std::string_view high,
                                               std::string_view tag)
{
    using Place = FilterRefusal::Place;
    using Severity = FilterRefusal::Severity;
    const std::optional<double> lowValue = ParseFilterLimit(low);
    if (!lowValue) return FilterRefusal{Place::Low, Severity::Plain, "Low limit is not valid"};
    condition.m_dLow = *lowValue;
    if (condition.m_nType == TagCondition::kDiscrete) {
        // A discrete condition is forced to equality whatever code it came with, and its high
        // limit is reset so that an old one does not make equal conditions compare as different.
        condition.m_nCondition = kConditionEqual;
        condition.m_dHigh = 0;
        if (condition.m_dLow > 1)
            return FilterRefusal{Place::Low, Severity::Error, "Value should be 0 or 1 for Discrete Datatype"};
        return std::nullopt;
    }
    const std::optional<double> highValue = ParseFilterLimit(high);
    if (!highValue) return FilterRefusal{Place::High, Severity::Plain, "High limit is not valid."};
    condition.m_dHigh = *highValue;
    // Equal limits are accepted: a range from 5 to 5 matches exactly 5.
    if (NeedsHigh(condition.m_nCondition) && condition.m_dHigh < condition.m_dLow)
        return FilterRefusal{Place::High, Severity::Error,
                             "High value should be greater than Low value for the tag " + std::string(tag)};
    return std::nullopt;
}
