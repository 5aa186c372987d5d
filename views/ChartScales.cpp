#include "views/ChartScales.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace {

struct Extent {
    std::size_t tag = 0;
    double low = 0;
    double high = 0;
};

// Half the distance between two values: finite for any two finite doubles, even ±1e308.
double HalfWidth(double low, double high)
{
    return high / 2 - low / 2;
}

double Magnitude(const Extent& extent)
{
    return std::max(std::fabs(extent.low), std::fabs(extent.high));
}

// The smallest share of the group's common axis that one of its tags fills. A tag of one value
// is a flat line on any axis and counts as filling it.
double WorstShare(std::span<const Extent> group)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Extent& extent : group) {
        low = std::min(low, extent.low);
        high = std::max(high, extent.high);
    }
    const double axis = HalfWidth(low, high);
    double worst = 1;
    for (const Extent& extent : group)
        if (extent.high > extent.low) worst = std::min(worst, HalfWidth(extent.low, extent.high) / axis);
    return worst;
}

bool Readable(double share)
{
    return share * kChartAxisFactor >= 1;
}

}  // namespace

std::vector<ChartScale> AssignChartScales(const ChartSeries& series)
{
    std::vector<ChartScale> scales(series.names.size(), ChartScale::Left);
    if (series.stamps.empty()) return scales;

    std::vector<Extent> extents;
    for (std::size_t tag = 0; tag < series.values.size() && tag < scales.size(); ++tag) {
        const std::vector<double>& values = series.values[tag];
        if (values.empty()) continue;
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        const bool zeroOrOne = std::all_of(values.begin(), values.end(), [](double v) { return v == 0 || v == 1; });
        const bool onOffText = tag < series.onOff.size() && series.onOff[tag];
        if (zeroOrOne && (*low != *high || onOffText)) {
            scales[tag] = ChartScale::Lane;
            continue;
        }
        extents.push_back({tag, *low, *high});
    }
    if (extents.size() < 2 || Readable(WorstShare(extents))) return scales;

    // Split between the smaller and the larger values where both sides are readable, moving as
    // few tags as possible to the right; where no split is, the one that flattens least.
    std::stable_sort(extents.begin(), extents.end(),
                     [](const Extent& a, const Extent& b) { return Magnitude(a) < Magnitude(b); });
    const std::span<const Extent> sorted(extents);
    std::size_t cut = extents.size() - 1;
    double best = -1;
    for (std::size_t k = extents.size() - 1; k > 0; --k) {
        const double share = std::min(WorstShare(sorted.first(k)), WorstShare(sorted.subspan(k)));
        if (Readable(share)) {
            cut = k;
            break;
        }
        if (share > best) {
            best = share;
            cut = k;
        }
    }
    for (const Extent& extent : sorted.subspan(cut)) scales[extent.tag] = ChartScale::Right;
    return scales;
}

std::string_view ChartScaleName(ChartScale scale)
{
    switch (scale) {
    case ChartScale::Right:
        return "right";
    case ChartScale::Lane:
        return "lane";
    case ChartScale::Left:
        break;
    }
    return "left";
}
