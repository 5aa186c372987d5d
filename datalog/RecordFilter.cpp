#include "datalog/RecordFilter.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace {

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
    const bool match = record && from && (to || !NeedsHigh(m_nCondition)) &&
                       Matches(m_nCondition, *record, *from, to.value_or(0));
    return m_bShow != match;
}

bool CRecordFilter::ConditionHides(const TagCondition& condition, std::string_view text)
{
    const double value = condition.m_nType == TagCondition::kDiscrete ? (IsOn(text) ? 1.0 : 0.0) : LeadingNumber(text);
    return condition.m_bShow != Matches(condition.m_nCondition, value, condition.m_dLow, condition.m_dHigh);
}

double CRecordFilter::LeadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // from_chars takes a minus sign but not a plus sign, and reads the same in every locale.
    if (i + 1 < text.size() && text[i] == '+' && text[i + 1] != '-') ++i;
    double value = 0;
    const std::from_chars_result read = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return read.ec == std::errc() ? value : 0.0;
}
