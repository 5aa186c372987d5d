// The packed series the chart page reads: each column in the smallest form that gives every
// number back exactly through the page's formula, (base + n * unit) / divisor, and doubles
// where no such form exists; the layout the page is told.

#include "views/PackedChartSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Type = PackedChartColumn::Type;

// The numbers of a column as the page computes them from the block.
std::vector<double> Unpack(const std::string& bytes, const PackedChartColumn& column, std::size_t count)
{
    std::vector<double> numbers;
    const char* at = bytes.data() + column.offset;
    for (std::size_t i = 0; i < count; ++i) {
        double stored = 0;
        switch (column.type) {
        case Type::Uint8:
            // Plain char may be signed, and a stored 200 would then read as -56.
            stored = static_cast<unsigned char>(at[i]);
            break;
        case Type::Uint16: {
            std::uint16_t n;
            // The block is a string of bytes, so wider numbers are copied out rather than read
            // through a cast pointer, which would break the aliasing rules.
            std::memcpy(&n, at + 2 * i, 2);
            stored = n;
            break;
        }
        case Type::Uint32: {
            std::uint32_t n;
            std::memcpy(&n, at + 4 * i, 4);
            stored = n;
            break;
        }
        case Type::Float64:
            std::memcpy(&stored, at + 8 * i, 8);
            break;
        }
        // The division comes last. While base, n and unit are whole numbers that a double holds
        // exactly, the sum is exact too and only the division rounds, which gives the double
        // nearest to the decimal. With base -70, unit 5 and divisor 10, a stored 39 gives (-70 +
        // 195) / 10 = 12.5.
        numbers.push_back((column.base + stored * column.unit) / column.divisor);
    }
    return numbers;
}

// One column and the form expected for it. The divisor is compared only when the type is not
// Float64.
struct ColumnCase {
    const char* what;
    std::vector<double> numbers;
    Type type;
    double divisor;
};

TEST(PackedChartSeries, EachColumnTakesTheSmallestFormThatGivesEveryNumberBack)
{
    const double stamp = 1612137600000;  // 2021-02-01, in milliseconds
    // The width depends on the number of steps from the lowest value, not on the size of the
    // values. In "two decimals" the hundredths run from -700 to 1325, which is 2025 steps of 1 and
    // too many for one byte. "Two stamps far apart" needs one step of 1499990000, so a byte will
    // do. Sixty days in steps of 1 ms are 5184000000, past the 4294967295 that four bytes hold, so
    // doubles remain.
    const ColumnCase cases[] = {
        {"on and off", {0, 1, 1, 0}, Type::Uint8, 1},
        {"one value throughout", {42.5, 42.5, 42.5}, Type::Uint8, 10},
        {"two decimals", {12.5, -7, 13.25, 0.01}, Type::Uint16, 100},
        {"tenths that are not exact in binary", {0.1, 0.2, 0.3, 0.7, 1e3}, Type::Uint16, 10},
        {"stamps of whole seconds", {stamp, stamp + 10000, stamp + 20000, stamp + 86400000}, Type::Uint16, 1},
        {"two stamps far apart", {stamp, stamp + 1499990000}, Type::Uint8, 1},
        {"stamps with milliseconds", {stamp, stamp + 250, stamp + 86400000 * 20.0}, Type::Uint32, 1},
        {"stamps with milliseconds over 60 days", {stamp, stamp + 1, stamp + 86400000 * 60.0}, Type::Float64, 1},
        {"the widest whole range", {-2147483648.0, 2147483647.0, 0}, Type::Uint32, 1},
        {"a range too wide", {-3e9, 3e9, 1}, Type::Float64, 1},
        {"nine decimals", {0.123456789, 1, 0.5}, Type::Uint32, 1e9},
        {"more than nine decimals", {1e-10, 1}, Type::Float64, 1},
        {"a sum with a binary tail", {0.1 + 0.2, 1}, Type::Float64, 1},
        {"a third", {1.0 / 3.0}, Type::Float64, 1},
        {"beyond exact whole numbers", {1e300, 0}, Type::Float64, 1},
        {"2^53", {9007199254740992.0}, Type::Float64, 1},
        {"the largest double", {std::numeric_limits<double>::max()}, Type::Float64, 1},
        {"the smallest double", {std::numeric_limits<double>::denorm_min()}, Type::Float64, 1},
    };
    for (const ColumnCase& c : cases) {
        const PackedChartColumn column = ChooseChartColumn(c.numbers);
        EXPECT_EQ(column.type, c.type) << c.what;
        if (column.type != Type::Float64) {
            EXPECT_EQ(column.divisor, c.divisor) << c.what;
        }

        // The same numbers again as the only tag of a whole series, so that the choice made while
        // packing is checked against the direct one. There must be one stamp for each value.
        ChartSeries series;
        series.names = {"A"};
        series.stamps.assign(c.numbers.size(), 0);
        series.values = {c.numbers};
        const PackedChartSeries packed = PackChartSeries(series);
        // Column 0 holds the stamps and the tags follow, so tag 0 is column 1. The test stops here
        // if that column is missing, as the next lines index it.
        ASSERT_EQ(packed.columns.size(), 2u);
        EXPECT_EQ(packed.columns[1].type, c.type) << c.what;
        // Compares the doubles with ==, with no tolerance: a number off by its last bit fails.
        EXPECT_EQ(Unpack(packed.bytes, packed.columns[1], c.numbers.size()), c.numbers) << c.what;
    }
}

TEST(PackedChartSeries, ColumnsFollowOneAnotherOnEightByteBoundaries)
{
    ChartSeries series;
    // The quote and the backslash must be escaped in the script's strings; the markup is expected
    // to come through as it is.
    series.names = {"Temp \"C\"", "Valve\\1", "<b>x</b>"};
    series.stamps = {1570516528000, 1570516538000, 1570516548000};
    series.values = {{12.5, -7, 0}, {1, 0, 0}, {1e300, 1000, 0.5}};
    const PackedChartSeries packed = PackChartSeries(series);
    ASSERT_EQ(packed.columns.size(), 4u);
    // The first byte after the columns seen so far; no column may start before it.
    std::size_t end = 0;
    for (const PackedChartColumn& column : packed.columns) {
        EXPECT_EQ(column.offset % 8, 0u);
        EXPECT_GE(column.offset, end);
        // Three points times the width of the type. The stamps take bytes 0 to 2 and the next
        // column starts at 8, so the bytes between are padding. The last column, of doubles, runs
        // from 24 to 48, and the block must end there with nothing after it.
        end = column.offset + 3 * (column.type == Type::Float64 ? 8 : column.type == Type::Uint32 ? 4 : column.type == Type::Uint16 ? 2 : 1);
    }
    EXPECT_EQ(packed.bytes.size(), end);
    EXPECT_EQ(Unpack(packed.bytes, packed.columns[0], 3),
              (std::vector<double>{1570516528000, 1570516538000, 1570516548000}));
    for (std::size_t tag = 0; tag < 3; ++tag)
        EXPECT_EQ(Unpack(packed.bytes, packed.columns[tag + 1], 3), series.values[tag]) << tag;

    // The second column shows how its numbers come about: 12.5, -7 and 0 in tenths are 125, -70
    // and 0. Taken from the base -70 they are 195, 0 and 70, all multiples of 5, so 39, 0 and 14
    // are stored.
    EXPECT_EQ(PackedChartLayoutScript(series, packed),
              "window.qorChartSeries={\"names\":[\"Temp \\\"C\\\"\",\"Valve\\\\1\",\"<b>x</b>\"],\"points\":3,"
              "\"columns\":[{\"type\":\"u8\",\"offset\":0,\"base\":1570516528000,\"unit\":10000,\"divisor\":1},"
              "{\"type\":\"u8\",\"offset\":8,\"base\":-70,\"unit\":5,\"divisor\":10},"
              "{\"type\":\"u8\",\"offset\":16,\"base\":0,\"unit\":1,\"divisor\":1},"
              "{\"type\":\"f64\",\"offset\":24,\"base\":0,\"unit\":1,\"divisor\":1}]};\n");
}

TEST(PackedChartSeries, SeriesWithoutPointsHaveEmptyColumns)
{
    ChartSeries series;
    series.names = {"A", "B"};
    // Each tag needs its own list even with no points. Three columns are still expected, the
    // stamps and two tags, though the block has no bytes.
    series.values = {{}, {}};
    const PackedChartSeries packed = PackChartSeries(series);
    EXPECT_TRUE(packed.bytes.empty());
    EXPECT_EQ(packed.columns.size(), 3u);
    EXPECT_NE(PackedChartLayoutScript(series, packed).find("\"names\":[\"A\",\"B\"],\"points\":0,"), std::string::npos);
    // Only the packed series is handed over, so it has to carry the names as well as the numbers.
    const ChartSeries back = UnpackChartSeries(packed);
    EXPECT_EQ(back.names, series.names);
    EXPECT_TRUE(back.stamps.empty());
    EXPECT_EQ(back.values, series.values);
}

// The program keeps only the packed series and gives the numbers back from them when asked.
TEST(PackedChartSeries, UnpackingGivesBackEveryStampAndValue)
{
    ChartSeries series;
    series.names = {"Level", "Pump", "Ratio", "Huge"};
    // The last stamp is 4483472000 ms after the first, more than four bytes hold in steps of 1 ms.
    // All the gaps are multiples of 250, though, and 17933888 such steps do fit.
    series.stamps = {1570516528000, 1570516528250, 1570516538000, 1575000000000};
    series.values = {{12.5, -7, 0.01, 13.25}, {1, 0, 1, 1}, {1.0 / 3.0, 0.1 + 0.2, -0.0, 2}, {1e300, -1e-300, 0, 5}};
    const PackedChartSeries packed = PackChartSeries(series);
    const ChartSeries back = UnpackChartSeries(packed);
    EXPECT_EQ(back.names, series.names);
    EXPECT_EQ(back.stamps, series.stamps);
    EXPECT_EQ(back.values, series.values);
}

}  // namespace
