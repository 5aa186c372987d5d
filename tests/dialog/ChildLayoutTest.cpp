#include "dialog/ChildLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

void PrintTo(const CChildLayout::Placement& p, std::ostream* out)
{
    *out << "child " << p.child << " at (" << p.rect.left << ", " << p.rect.top << ")-(" << p.rect.right << ", "
         << p.rect.bottom << ")";
}

namespace {

// A window of 400 x 300 with one child at (100, 50)-(200, 150).
constexpr LayoutSize kInitial{400, 300};
constexpr LayoutRect kChild{100, 50, 200, 150};

LayoutRect Place(std::uint8_t h, std::uint8_t v, LayoutSize now)
{
    CChildLayout layout;
    layout.Attach(kInitial);
    layout.AddChild(1, kChild);
    EXPECT_TRUE(layout.SetAnchor(1, h, v));
    const auto placements = layout.Resize(now);
    EXPECT_EQ(placements.size(), 1u);
    return placements.empty() ? LayoutRect{} : placements[0].rect;
}

}  // namespace

TEST(ChildLayout, EveryAnchorValuePlacesBothEdges)
{
    // Grown by 100 x 50 (ratios 1.25 and 1.1666...).
    const LayoutSize grown{500, 350};
    struct Case {
        std::uint8_t flags;
        int start, end;    // horizontal result
        int top, bottom;   // vertical result
    };
    const Case cases[] = {
        {3, 100, 200, 50, 150},  // fixed
        {0, 125, 250, 58, 175},  // scales: 100*1.25, 200*1.25; 50*1.1666 = 58.3, 150*1.1666 = 175
        {1, 125, 225, 58, 158},  // start scales, size kept
        {2, 100, 250, 50, 175},  // start fixed, end scales
        {4, 125, 300, 58, 200},  // start scales, end follows the far edge
        {5, 200, 300, 100, 200}, // moves with the far edge
        {6, 100, 300, 50, 200},  // stretches
        {7, 100, 300, 50, 200},  // keep-start wins over move, end follows
    };
    for (const Case& c : cases) {
        const LayoutRect r = Place(c.flags, c.flags, grown);
        EXPECT_EQ(r, (LayoutRect{c.start, c.top, c.end, c.bottom})) << "flags " << int{c.flags};
    }
}

TEST(ChildLayout, MixedAnchorsAsTheWindowsUseThem)
{
    const LayoutSize grown{500, 350};
    // Stretches both ways from a fixed top-left corner.
    EXPECT_EQ(Place(6, 6, grown), (LayoutRect{100, 50, 300, 200}));
    // Moves right by the width change, keeps its size.
    EXPECT_EQ(Place(5, 3, grown), (LayoutRect{200, 50, 300, 150}));
    // Left edge scales with the width kept; moves down by the height change.
    EXPECT_EQ(Place(1, 5, grown), (LayoutRect{125, 100, 225, 200}));
}

TEST(ChildLayout, ScalingTruncatesAndWorksWhenShrinking)
{
    // Width ratio 333/400 = 0.8325: 100 -> 83.25 -> 83, 200 -> 166.5 -> 166.
    EXPECT_EQ(Place(0, 3, {333, 300}), (LayoutRect{83, 50, 166, 150}));
    EXPECT_EQ(Place(6, 5, {350, 280}), (LayoutRect{100, 30, 150, 130}));
}

TEST(ChildLayout, DefaultAnchorsMoveNothing)
{
    CChildLayout layout;
    layout.Attach(kInitial);
    layout.AddChild(1, kChild);
    layout.AddChild(2, {0, 0, 10, 10});
    // Every child, in entry order, where it was: grown, shrunk, or at the attach size.
    const std::vector<CChildLayout::Placement> unmoved{{1, kChild}, {2, {0, 0, 10, 10}}};
    for (const LayoutSize size : {LayoutSize{900, 700}, LayoutSize{200, 100}, kInitial})
        EXPECT_EQ(layout.Resize(size), unmoved) << size.width << " x " << size.height;
}

TEST(ChildLayout, AnchorsOnlyForRecordedChildrenAndMinimumIsTheAttachSize)
{
    CChildLayout layout;
    layout.Attach(kInitial);
    layout.AddChild(7, kChild);
    EXPECT_FALSE(layout.SetAnchor(8, 6, 6));
    EXPECT_EQ(layout.Entries()[0].horizontal, 3);
    EXPECT_EQ(layout.GetMinTrackSize(), kInitial);

    // Attaching again forgets the earlier children.
    layout.Attach({640, 480});
    EXPECT_TRUE(layout.Entries().empty());
    EXPECT_FALSE(layout.SetAnchor(7, 6, 6));
    EXPECT_EQ(layout.GetMinTrackSize(), (LayoutSize{640, 480}));
}
