/*
 * Computes where child rectangles go when their window changes size. Attach comes first because it
 * clears the entries; AddChild and SetAnchor then fill them, and Resize runs PlaceAxis once per
 * axis for each entry. It starts from the recorded rectangles, not the last placement, so rounding
 * does not build up.
 */
#include "dialog/ChildLayout.h"

void CChildLayout::Attach(LayoutSize windowSize)
{
    m_entries.clear();
    m_initialSize = windowSize;
}

void CChildLayout::AddChild(ChildKey child, const LayoutRect& rect)
{
    m_entries.push_back({child, rect, anchor::kFixed, anchor::kFixed});
}

bool CChildLayout::SetAnchor(ChildKey child, std::uint8_t horizontal, std::uint8_t vertical)
{
    for (Entry& entry : m_entries) {
        if (entry.child != child) continue;
        entry.horizontal = horizontal;
        entry.vertical = vertical;
        return true;
    }
    return false;
}

void CChildLayout::PlaceAxis(int start, int end, std::uint8_t flags, int initial, int current, int& newStart,
                             int& newEnd)
{
    const int delta = current - initial;
    // An initial extent of 0 cannot be divided by, so edges that scale then stay put.
    const double ratio = initial != 0 ? static_cast<double>(current) / initial : 1.0;
    const bool keepSize = (flags & anchor::kKeepSize) != 0;
    const bool followEnd = (flags & anchor::kFollowEnd) != 0;

    // Keeping the start outranks the other flags. With flags 5, 100..150 becomes 200..250 when the
    // window grows from 400 to 500.
    if ((flags & anchor::kKeepStart) != 0)
        newStart = start;
    else if (keepSize && followEnd)
        newStart = start + delta;
    else
        newStart = static_cast<int>(start * ratio);

    // Must follow the start edge, since keeping the size builds on newStart: flags 1 turn 100..150
    // into 150..200 when 400 grows to 600.
    if (followEnd)
        newEnd = end + delta;
    else if (keepSize)
        newEnd = newStart + (end - start);
    else
        newEnd = static_cast<int>(end * ratio);
}

std::vector<CChildLayout::Placement> CChildLayout::Resize(LayoutSize windowSize) const
{
    std::vector<Placement> placements;
    placements.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        Placement p{entry.child, {}};
        PlaceAxis(entry.rect.left, entry.rect.right, entry.horizontal, m_initialSize.width, windowSize.width,
                  p.rect.left, p.rect.right);
        PlaceAxis(entry.rect.top, entry.rect.bottom, entry.vertical, m_initialSize.height, windowSize.height,
                  p.rect.top, p.rect.bottom);
        placements.push_back(p);
    }
    return placements;
}
