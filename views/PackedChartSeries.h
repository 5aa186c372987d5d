#pragma once
// The series as the chart page reads them: the time stamps and each tag's values as columns of
// numbers in one block of bytes that the page takes as typed arrays, with no text to parse.
// A column whose numbers are all (base + n × unit) / divisor for small whole n, with divisor a
// power of ten, stores only n, in 1, 2 or 4 bytes; any other is stored as 8-byte doubles. The
// page computes each number back exactly as the program has it.

#include "views/ChartText.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct PackedChartColumn {
    enum class Type { Uint8, Uint16, Uint32, Float64 };
    Type type = Type::Float64;
    std::size_t offset = 0;  // bytes from the start of the block, a multiple of 8
    double base = 0;
    double unit = 1;
    double divisor = 1;
};

struct PackedChartSeries {
    std::vector<std::string> names;          // of the tags
    std::size_t points = 0;                  // in each column
    std::string bytes;                       // native byte order: the page runs on this machine
    std::vector<PackedChartColumn> columns;  // the time stamps, then one for each tag
};

// How a column of numbers is stored: the smallest form that gives back each number exactly.
PackedChartColumn ChooseChartColumn(std::span<const double> numbers);

PackedChartSeries PackChartSeries(const ChartSeries& series);
// The series back, each number as the page computes it (the same as before packing).
ChartSeries UnpackChartSeries(const PackedChartSeries& packed);

// The script that tells the page what the block holds: the series names, the number of points
// and each column's form.
std::string PackedChartLayoutScript(const ChartSeries& series, const PackedChartSeries& packed);
