#pragma once
// The texts the Graph View hands to its chart page: the series of the cached records that the
// filter lets through, as JSON, and the markup printed above the chart. Whatever a file holds
// (tag names, values, the file name) arrives as data, never as script or markup.

#include "datalog/RecordTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CViewerSession;

// Appends `text` as a quoted JSON string. Bytes that are not UTF-8 are read as Latin-1, as the
// windows show them; control characters and the line separators U+2028/U+2029 are escaped, so
// the result is also a valid script literal.
void AppendJsonString(std::string& out, std::string_view text);
// Appends `text` with & < > " ' written as character references.
void AppendHtmlText(std::string& out, std::string_view text);

// The value a field is charted at: a complete number (sign, decimals, exponent) at its value,
// "on" 1 and "off" 0 in any letter case, anything else 0. Always finite.
double ChartValue(std::string_view field);
// Appends a charted value as the shortest JSON number that reads back as the same double.
void AppendChartNumber(std::string& out, double value);
// Appends ChartValue(field) as a JSON number.
void AppendChartValue(std::string& out, std::string_view field);

// Milliseconds since 1970-01-01 UTC of a logged wall-clock time, taken as local standard time
// `utcOffsetSeconds` ahead of UTC; empty when the time is no real date.
std::optional<std::int64_t> ChartTimeStamp(const SYSTEMTIME& time, std::int32_t utcOffsetSeconds);

// How far local standard time (daylight saving not applied) is ahead of UTC, in seconds.
std::int32_t LocalStandardUtcOffset();

// The charted points: one series per tag column in header order, each with a point for every
// cached record (in index order) that the filter shows and whose time is a real date. Every
// series has the same time stamps.
struct ChartSeries {
    std::vector<std::string> names;
    std::vector<std::int64_t> stamps;         // ChartTimeStamp of each charted record
    std::vector<std::vector<double>> values;  // per tag, one for each stamp
    std::vector<bool> onOff;                  // per tag: a charted field of it reads "on" or "off"
};

// Called now and then while the series are built: `done` of `total` points, where total is the
// number of cached records times the number of tags. False stops the build.
using ChartBuildProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
// The series of the cached records. False, with `out` unchanged, when the file's first two
// columns are not Date and Time or it has no tag column, or the progress stopped the build.
bool BuildChartSeries(CViewerSession& session, std::int32_t utcOffsetSeconds, ChartSeries& out,
                      const ChartBuildProgress& progress = {});
// The series of some of the shown records only (record indices, ascending), as the above
// makes them; false when the file has no chart, as above.
bool BuildChartSeries(const CViewerSession& session, std::span<const std::uint32_t> indices,
                      std::int32_t utcOffsetSeconds, ChartSeries& out);
// Appends the series text: [{"name":TAG,"data":[[STAMP,VALUE],...]},...].
void AppendSeriesJson(std::string& out, const ChartSeries& series);
// Both of the above: appends the series text of the cached records to `out`.
bool BuildChartSeries(CViewerSession& session, std::int32_t utcOffsetSeconds, std::string& out,
                      const ChartBuildProgress& progress = {});

// The markup printed above the chart: the file name and, while filtering is on, a table of the
// filter settings. Every inserted text is escaped.
std::string BuildPrintHtml(const CViewerSession& session);
