/*
 * Keeps the position inside the range and derives both the filled length and the percentage from
 * one calculation, the percentage being the filled part of a length of 100.
 */
#include "dialog/ProgressBarState.h"

#include <algorithm>
#include <cstdint>

namespace qor {

namespace {

// part / whole of `scale`, in 64 bits so that no int range overflows.
int Share(std::int64_t part, std::int64_t whole, int scale)
{
    if (whole <= 0) return 0;
    // Multiplies before dividing, since integer division first would lose the fraction: position 2
    // in a range of 0 to 3 gives 2 * 100 / 3 = 66.
    return static_cast<int>(std::clamp<std::int64_t>(part, 0, whole) * scale / whole);
}

}  // namespace

void CProgressBarState::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    // Pulls the old position into the new range: 80 becomes 50 when the upper end drops to 50.
    SetPos(m_nPos);
}

void CProgressBarState::SetPos(int pos)
{
    // std::clamp needs its low bound first, so a range given in reverse is put in order here.
    m_nPos = std::clamp(pos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper));
}

int CProgressBarState::Percent() const
{
    return FilledLength(100);
}

int CProgressBarState::FilledLength(int length) const
{
    return Share(std::int64_t{m_nPos} - m_nLower, std::int64_t{m_nUpper} - m_nLower, length);
}

std::string CProgressBarState::Text() const
{
    return m_bShowText ? std::to_string(Percent()) + "%" : std::string();
}

}  // namespace qor
