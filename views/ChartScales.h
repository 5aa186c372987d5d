#pragma once
// Where the Graph View draws each tag, so that no tag is flattened by another's range. A tag
// whose values are all 0 or 1 is on/off, when both occur or its fields read "on" or "off" (a
// flow that stays 0 is no on/off tag, an alarm that stays off is), and gets a lane of its own
// in a band below the value plot. The other tags share the value axis on the left while each of them fills at least a
// twentieth of it; otherwise they are split by the size of their values, and those with the
// larger values get a second axis on the right. The assignment depends on the values alone,
// so hiding a tag never moves another to a different axis.

#include "views/ChartText.h"

#include <string_view>
#include <vector>

enum class ChartScale { Left, Right, Lane };

// A tag's range may be this many times narrower than its axis before it counts as flattened.
inline constexpr double kChartAxisFactor = 20;

// One per tag of `series`, in its order. A chart without points has no lanes: nothing shows
// that a tag is on/off.
std::vector<ChartScale> AssignChartScales(const ChartSeries& series);

// "left", "right" or "lane", as the chart page reads it.
std::string_view ChartScaleName(ChartScale scale);
