/*
 * Each function builds its text from its arguments alone and keeps no state between calls.
 */
#include "datalog/ViewerTexts.h"

#include <array>
#include <cstdio>

std::string RecordSummaryText(std::uint64_t count, std::string_view first, std::string_view last,
                              SummaryLayout layout)
{
    std::string text = "Total Records: " + std::to_string(count);
    text += layout == SummaryLayout::Pane ? "\n\n" : "\n";
    text += "First record logged at: ";
    text += first;
    text += "\nLast record logged at: ";
    text += last;
    return text;
}

std::string RecordSetText(std::span<const CRecordCache::IndexRange> ranges)
{
    std::string text;
    for (const CRecordCache::IndexRange& range : ranges) {
        // An empty text marks the first run, which only opens a bracket; each later run first
        // closes the one before. Runs 1-3 and 7 add "(1 - 3", then ") & (7", and the last bracket
        // is closed after the loop.
        text += text.empty() ? "(" : ") & (";
        text += std::to_string(range.first);
        if (range.last != range.first) text += " - " + std::to_string(range.last);
    }
    if (!text.empty()) text += ')';
    return text;
}

std::string_view FilterConditionText(int condition)
{
    static constexpr std::array<std::string_view, 6> kTexts = {"=", "!=", ">", "<", "In the range", "Out of Range"};
    return condition >= 0 && condition < static_cast<int>(kTexts.size()) ? kTexts[static_cast<std::size_t>(condition)]
                                                                          : std::string_view{};
}

std::string FilterLimitText(double value)
{
    // This call only measures: 2.5 gives 8, the length of "2.500000".
    const int length = std::snprintf(nullptr, 0, "%f", value);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    // The extra one counts the terminating zero; without it the last digit would be cut off.
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    return text;
}
