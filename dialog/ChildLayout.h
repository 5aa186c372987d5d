#pragma once
// Keeps the child windows of a resizable window in place: each child is placed anew from the
// rectangle it had when the layout was attached, per axis by its anchor flags. This is the
// geometry alone; dialog/ui/WxChildLayout applies it to real windows.

#include <cstdint>
#include <vector>

struct LayoutRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const LayoutRect&) const = default;
};

struct LayoutSize {
    int width = 0;
    int height = 0;
    bool operator==(const LayoutSize&) const = default;
};

// Anchor flags of one axis. Bit 2 keeps the start edge; bit 4 moves the end edge with the
// window's far edge; bit 1 keeps the size (with 4 as well: moves the start edge too). Edges
// without a rule scale with the window. 3 is fixed, 6 stretches, 5 moves, 0 scales.
namespace anchor {
inline constexpr std::uint8_t kKeepSize = 1;
inline constexpr std::uint8_t kKeepStart = 2;
inline constexpr std::uint8_t kFollowEnd = 4;
inline constexpr std::uint8_t kFixed = kKeepSize | kKeepStart;
}  // namespace anchor

class CChildLayout {
public:
    // The platform's handle of a child window.
    using ChildKey = std::uintptr_t;

    struct Entry {
        ChildKey child = 0;
        LayoutRect rect;  // at attach time, in the window's client coordinates
        std::uint8_t horizontal = anchor::kFixed;
        std::uint8_t vertical = anchor::kFixed;
    };

    struct Placement {
        ChildKey child = 0;
        LayoutRect rect;
        bool operator==(const Placement&) const = default;
    };

    // Forgets earlier entries and records the window's outer size at attach time.
    void Attach(LayoutSize windowSize);
    // Records a child with the fixed flags (3, 3).
    void AddChild(ChildKey child, const LayoutRect& rect);
    // False, with nothing changed, when the child was not recorded.
    bool SetAnchor(ChildKey child, std::uint8_t horizontal, std::uint8_t vertical);

    // Where every recorded child goes, in entry order, for the window's current outer size.
    std::vector<Placement> Resize(LayoutSize windowSize) const;
    // The window may not become smaller than it was at attach time.
    LayoutSize GetMinTrackSize() const { return m_initialSize; }

    const std::vector<Entry>& Entries() const { return m_entries; }

    // One axis: new start and end edges of s..e when the window went from `initial` to
    // `current` along it.
    static void PlaceAxis(int start, int end, std::uint8_t flags, int initial, int current, int& newStart,
                          int& newEnd);

private:
    LayoutSize m_initialSize;
    std::vector<Entry> m_entries;
};
