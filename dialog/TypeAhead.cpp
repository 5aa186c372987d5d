#include "dialog/TypeAhead.h"

#include <algorithm>

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

// The first row from `start` on, wrapping around once, whose text begins with `prefix`.
int FindFrom(int start, int rowCount, std::string_view prefix, const CTypeAhead::RowText& text)
{
    for (int i = 0; i < rowCount; ++i) {
        const int row = (start + i) % rowCount;
        if (StartsWithIgnoringCase(text(row), prefix)) return row;
    }
    return -1;
}

}  // namespace

int CTypeAhead::Type(std::string_view typed, std::uint32_t time, int rowCount, int current, const RowText& text)
{
    if (time - m_lastTime > kPauseMilliseconds) m_typed.clear();
    m_lastTime = time;
    if (rowCount <= 0 || typed.empty()) return -1;
    // The same letter again goes on to the next row it begins.
    const bool again = m_typed == typed;
    const std::string wanted = again ? m_typed : m_typed + std::string(typed);
    const bool oneLetter = again || m_typed.empty();
    const int start = current < 0 ? 0 : (oneLetter ? current + 1 : current) % rowCount;
    const int row = FindFrom(start, rowCount, wanted, text);
    if (row >= 0) m_typed = wanted;
    return row;
}
