/*
 * Packs a chart's stamps and values into one block of bytes, using small integers wherever they
 * give back exactly the same doubles. ChooseChartColumn picks a type, base, unit and divisor for
 * each column, and PackChartSeries writes the columns one after another with the stamps first. A
 * stored number s stands for (base + s × unit) / divisor, which UnpackChartSeries computes.
 * PackedChartLayoutScript writes the same layout as a script, without the bytes. Packing,
 * unpacking and the script must agree on the formula and the column order.
 */
#include "views/PackedChartSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <type_traits>

namespace {

// Whole numbers up to this size are exact in a double, and so are sums and products of them.
constexpr double kExactLimit = 9007199254740992.0;  // 2^53
// Indexed by the number of decimals, so it needs kMaxDecimals + 1 entries.
constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int kMaxDecimals = 9;

// The whole number that `number` × 10^decimals is, when dividing it by 10^decimals gives
// `number` back exactly.
std::optional<std::int64_t> Scaled(double number, int decimals)
{
    const double scaled = number * kPowersOfTen[decimals];
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with infinities and numbers that are too large.
    if (!(std::fabs(scaled) < kExactLimit)) return std::nullopt;
    const double whole = std::nearbyint(scaled);
    // The division is the one made when reading back, so passing here proves an exact return. 21.5
    // with one decimal gives 215, and 215 / 10 is 21.5 again; 21.5 with none gives 22 and is
    // refused.
    if (whole / kPowersOfTen[decimals] != number) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

// Appends the numbers at the end of the bytes as type T. For divisor 10, base 200 and unit 5, the
// number 21.5 becomes 215, then 15, and is stored as 3. The column must have been chosen for these
// very numbers: then the unit divides each difference and the result fits T.
template <class T>
void AppendStored(std::string& bytes, std::span<const double> numbers, const PackedChartColumn& column)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + numbers.size() * sizeof(T));
    char* out = bytes.data() + start;
    for (const double number : numbers) {
        T stored;
        if constexpr (std::is_same_v<T, double>)
            stored = number;
        else
            stored = static_cast<T>((std::nearbyint(number * column.divisor) - column.base) / column.unit);
        // Copied bytewise, as a char buffer holds no objects of type T to assign to.
        std::memcpy(out, &stored, sizeof(T));
        out += sizeof(T);
    }
}

// The reverse of AppendStored: 3 with base 200, unit 5 and divisor 10 gives 215 / 10 = 21.5. The
// bytes from the column's offset on must hold packed.points numbers of type T; this is not checked
// here.
template <class T>
void ReadStored(const PackedChartSeries& packed, const PackedChartColumn& column, std::vector<double>& out)
{
    const char* at = packed.bytes.data() + column.offset;
    out.resize(packed.points);
    for (std::size_t i = 0; i < packed.points; ++i) {
        T stored;
        std::memcpy(&stored, at + i * sizeof(T), sizeof(T));
        if constexpr (std::is_same_v<T, double>)
            out[i] = stored;
        else
            out[i] = (column.base + static_cast<double>(stored) * column.unit) / column.divisor;
    }
}

std::vector<double> UnpackColumn(const PackedChartSeries& packed, const PackedChartColumn& column)
{
    std::vector<double> numbers;
    switch (column.type) {
    case PackedChartColumn::Type::Uint8:
        ReadStored<std::uint8_t>(packed, column, numbers);
        break;
    case PackedChartColumn::Type::Uint16:
        ReadStored<std::uint16_t>(packed, column, numbers);
        break;
    case PackedChartColumn::Type::Uint32:
        ReadStored<std::uint32_t>(packed, column, numbers);
        break;
    case PackedChartColumn::Type::Float64:
        ReadStored<double>(packed, column, numbers);
        break;
    }
    return numbers;
}

const char* TypeName(PackedChartColumn::Type type)
{
    switch (type) {
    case PackedChartColumn::Type::Uint8:
        return "u8";
    case PackedChartColumn::Type::Uint16:
        return "u16";
    case PackedChartColumn::Type::Uint32:
        return "u32";
    case PackedChartColumn::Type::Float64:
        break;
    }
    return "f64";
}

}  // namespace

// Finds the smallest form that keeps every number exact. For 20.5, 21 and 22.5 one decimal is
// enough, giving 205, 210 and 225; the base is 205, the unit 5 and the largest stored number 20 /
// 5 = 4, so a byte each will do.
PackedChartColumn ChooseChartColumn(std::span<const double> numbers)
{
    const PackedChartColumn doubles;
    // The fewest decimals that every number needs. A number exact with d decimals is exact
    // with more as well, so d only grows.
    int decimals = 0;
    for (const double number : numbers) {
        while (!Scaled(number, decimals))
            if (++decimals > kMaxDecimals) return doubles;
    }
    std::int64_t low = 0;
    std::int64_t high = 0;
    std::int64_t unit = 0;
    bool first = true;
    for (const double number : numbers) {
        const std::optional<std::int64_t> scaled = Scaled(number, decimals);
        // A number that passed with few decimals can grow too large with more: 1e15 is fine with
        // none, but a later 0.001 asks for three and makes it 1e18.
        if (!scaled) return doubles;
        if (first) low = high = *scaled;
        low = std::min(low, *scaled);
        high = std::max(high, *scaled);
        first = false;
    }
    // Here `first` is still true only for an empty column. Two numbers within the limit can lie
    // further apart than the limit, and then their difference might not be exact in a double.
    if (first || static_cast<double>(high) - static_cast<double>(low) >= kExactLimit) return doubles;
    // The largest step all of them are apart by, such as 1000 for stamps of whole seconds.
    for (const double number : numbers) {
        // The loop before has shown that each number scales, so the optional holds a value.
        const std::int64_t step = *Scaled(number, decimals) - low;
        // The lowest number has step 0 and leaves a unit of 0 as it is, since gcd(0, 0) is 0; the
        // first other step becomes the unit, and later ones can only reduce it.
        if (unit == 0 || step % unit != 0) unit = std::gcd(unit, step);
        if (unit == 1) break;
    }
    const std::uint64_t range = unit == 0 ? 0 : static_cast<std::uint64_t>((high - low) / unit);

    PackedChartColumn column;
    column.base = static_cast<double>(low);
    // The unit is 0 when all numbers are equal. It is stored as 1 because AppendStored divides by
    // it.
    column.unit = unit == 0 ? 1 : static_cast<double>(unit);
    column.divisor = kPowersOfTen[decimals];
    // Stamps in steps of 1000 over a span of 3600000 have a range of 3600 and take two bytes each;
    // a span of 86400000 gives 86400 and takes four.
    if (range <= UINT8_MAX)
        column.type = PackedChartColumn::Type::Uint8;
    else if (range <= UINT16_MAX)
        column.type = PackedChartColumn::Type::Uint16;
    else if (range <= UINT32_MAX)
        column.type = PackedChartColumn::Type::Uint32;
    else
        return doubles;
    return column;
}

// Each column of values must have as many entries as there are stamps, because the one point count
// is used to read them all.
PackedChartSeries PackChartSeries(const ChartSeries& series)
{
    PackedChartSeries packed;
    packed.names = series.names;
    packed.points = series.stamps.size();
    const auto add = [&packed](std::span<const double> numbers) {
        PackedChartColumn column = ChooseChartColumn(numbers);
        // Rounds the start up to a multiple of eight, so 13 bytes become 16 and each stored type
        // begins at an aligned offset.
        packed.bytes.resize((packed.bytes.size() + 7) / 8 * 8, '\0');
        column.offset = packed.bytes.size();
        switch (column.type) {
        case PackedChartColumn::Type::Uint8:
            AppendStored<std::uint8_t>(packed.bytes, numbers, column);
            break;
        case PackedChartColumn::Type::Uint16:
            AppendStored<std::uint16_t>(packed.bytes, numbers, column);
            break;
        case PackedChartColumn::Type::Uint32:
            AppendStored<std::uint32_t>(packed.bytes, numbers, column);
            break;
        case PackedChartColumn::Type::Float64:
            AppendStored<double>(packed.bytes, numbers, column);
            break;
        }
        packed.columns.push_back(column);
    };
    std::vector<double> stamps(series.stamps.begin(), series.stamps.end());
    // An upper bound of eight bytes a number, plus room for the padding before each column of
    // values, so the bytes need not be moved while columns are added.
    std::size_t size = stamps.size() * 8;
    for (const std::vector<double>& values : series.values) size += values.size() * 8 + 8;
    packed.bytes.reserve(size);
    add(stamps);
    for (const std::vector<double>& values : series.values) add(values);
    return packed;
}

ChartSeries UnpackChartSeries(const PackedChartSeries& packed)
{
    ChartSeries series;
    // There must be one column for the stamps and one per name; otherwise the result is an empty
    // series.
    if (packed.columns.size() != packed.names.size() + 1) return series;
    series.names = packed.names;
    for (const double stamp : UnpackColumn(packed, packed.columns[0]))
        series.stamps.push_back(static_cast<std::int64_t>(stamp));
    for (std::size_t tag = 0; tag < packed.names.size(); ++tag)
        series.values.push_back(UnpackColumn(packed, packed.columns[tag + 1]));
    return series;
}

// The point count and names come from `series` and the columns from `packed`, so both must
// describe the same data. Columns are listed in packed order: the first is the stamps, and the
// column at i + 1 belongs to name i.
std::string PackedChartLayoutScript(const ChartSeries& series, const PackedChartSeries& packed)
{
    std::string script = "window.qorChartSeries={\"names\":[";
    for (std::size_t i = 0; i < series.names.size(); ++i) {
        if (i > 0) script += ',';
        AppendJsonString(script, series.names[i]);
    }
    script += "],\"points\":" + std::to_string(series.stamps.size()) + ",\"columns\":[";
    for (std::size_t i = 0; i < packed.columns.size(); ++i) {
        const PackedChartColumn& column = packed.columns[i];
        if (i > 0) script += ',';
        script += "{\"type\":\"";
        script += TypeName(column.type);
        script += "\",\"offset\":" + std::to_string(column.offset) + ",\"base\":";
        AppendChartNumber(script, column.base);
        script += ",\"unit\":";
        AppendChartNumber(script, column.unit);
        script += ",\"divisor\":";
        AppendChartNumber(script, column.divisor);
        script += '}';
    }
    script += "]};\n";
    return script;
}
