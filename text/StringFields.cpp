/*
 * Cuts text into pieces at a separator and turns decimal text into a 32-bit number, each in one
 * left-to-right scan that treats no input as an error.
 */
#include "text/StringFields.h"

#include <limits>

int SplitString(std::string_view text, std::string_view separator, std::vector<std::string>& out)
{
    out.clear();
    if (separator.empty()) {
        out.emplace_back(text);
        return 1;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        out.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // For "a," split at "," start is 2 here, the size of the text, where substr still gives an
    // empty piece and does not throw.
    out.emplace_back(text.substr(start));
    return static_cast<int>(out.size());
}

std::int32_t ReadLenientInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                               text[i] == '\f' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at 2147483648 after each digit keeps the next multiplication far from 64-bit
        // overflow. Negated, that limit is exactly the lowest 32-bit value.
        if (value > kLimit) value = kLimit;
    }
    if (negative) return static_cast<std::int32_t>(-value);
    return value >= kLimit ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(value);
}
