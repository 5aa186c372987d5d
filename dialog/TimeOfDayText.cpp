/*
 * Reads three numbers and the colons between them from left to right. ReadPart and the colon check
 * advance the same index, and the text counts only if that index ends exactly at its end.
 */
#include "dialog/TimeOfDayText.h"

namespace qor {

namespace {

// Reads one or two digits at `text[at]` and moves past them.
std::optional<int> ReadPart(std::string_view text, std::size_t& at)
{
    int value = 0;
    std::size_t digits = 0;
    // Stops after two digits, so in "123:00:00" the 3 stands where a colon is due and the text is
    // refused.
    while (at < text.size() && digits < 2 && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PickerTime> ParseTimeOfDay(std::string_view text)
{
    int parts[3] = {};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ':') return std::nullopt;
            ++at;
        }
        const std::optional<int> part = ReadPart(text, at);
        if (!part) return std::nullopt;
        parts[i] = *part;
    }
    // Refuses trailing characters and numbers that fit in two digits but not on a clock, such as
    // hour 24.
    if (at != text.size() || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
    return PickerTime{0, 0, 0, parts[0], parts[1], parts[2]};
}

}  // namespace qor
