// Where the Graph View draws each tag, for tags' value sets: on/off tags in lanes, the others on
// one axis unless one of them would fill less than a twentieth of it, the tags of larger values
// then on a second axis, as few of them as keep both axes readable. A value given as a string
// is a field that read "on" or "off".

#include "views/ChartScales.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum ChartScale;

// A tag marked with `onOff` had fields that read "on" or "off".
ChartSeries Series(const std::vector<std::vector<double>>& tags, const std::vector<bool>& onOff = {})
{
    ChartSeries series;
    for (std::size_t tag = 0; tag < tags.size(); ++tag) {
        series.names.push_back("T" + std::to_string(tag));
        series.values.push_back(tags[tag]);
        series.onOff.push_back(tag < onOff.size() && onOff[tag]);
    }
    for (std::size_t k = 0; k < (tags.empty() ? 0 : tags[0].size()); ++k) series.stamps.push_back(static_cast<std::int64_t>(k));
    return series;
}

TEST(ChartScales, AssignsLanesAndAxesByTheTagsValues)
{
    struct Case {
        const char* what;
        std::vector<std::vector<double>> tags;
        std::vector<ChartScale> scales;
        std::vector<bool> onOff = {};
    };
    const Case cases[] = {
        {"a pump under a level that runs to 90", {{0, 45, 90}, {0, 1, 1}}, {Left, Lane}},
        {"on/off tags that stay off or on throughout are lanes too", {{3, 4, 5}, {0, 0, 0}, {1, 1, 1}},
         {Left, Lane, Lane}, {false, true, true}},
        {"a flow that stays 0, or a count that stays 1, is no lane", {{3, 4, 5}, {0, 0, 0}, {1, 1, 1}},
         {Left, Left, Left}},
        {"0 and 1 among other values is no on/off tag", {{0, 1, 2}, {0, 1, 1}}, {Left, Lane}},
        {"ranges within a factor of 20 share the axis", {{0, 100, 50}, {10, 15, 12}}, {Left, Left}},
        {"just beyond a factor of 20 they do not", {{0, 100, 50}, {10, 14.9, 12}}, {Right, Left}},
        {"the larger values go right whatever their order", {{0, 500, 250}, {15, 25, 20}}, {Right, Left}},
        {"offset values flatten each other too", {{1000, 1020, 1010}, {15, 25, 20}}, {Right, Left}},
        {"as few move right as keep both axes readable", {{15, 25, 20}, {0, 90, 45}, {0, 500, 250}}, {Left, Left, Right}},
        {"negative values count by their size", {{-1000, -980, -990}, {0, 10, 5}}, {Right, Left}},
        {"a tag of one value fits any axis", {{7, 7, 7}, {0, 10, 5}}, {Left, Left}},
        {"unless its value alone would flatten the others", {{1e300, 1e300, 1e300}, {0, 10, 5}}, {Right, Left}},
        {"values of ±1e300 beside small ones", {{-1e300, 1e300, 0}, {0, 2, 1}, {0, 1, 0}}, {Right, Left, Lane}},
        {"the largest doubles stay finite", {{-1.7e308, 1.7e308, 0}, {0, 3, 1}}, {Right, Left}},
        {"three sizes apart: the split that flattens least", {{0, 2, 1}, {0, 100, 50}, {0, 1000, 500}},
         {Left, Right, Right}},
        {"a single record", {{42}, {1}}, {Left, Lane}, {false, true}},
        {"only on/off tags", {{0, 1}, {1, 0}}, {Lane, Lane}},
        {"no tags", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AssignChartScales(Series(c.tags, c.onOff)), c.scales);
    }

    // Without points nothing shows that a tag is on/off.
    ChartSeries empty;
    empty.names = {"Pump", "Level"};
    empty.values.resize(2);
    EXPECT_EQ(AssignChartScales(empty), (std::vector<ChartScale>{Left, Left}));
    EXPECT_EQ(ChartScaleName(Left), "left");
    EXPECT_EQ(ChartScaleName(Right), "right");
    EXPECT_EQ(ChartScaleName(Lane), "lane");
}

}  // namespace
