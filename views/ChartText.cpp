/*
 * Turns the records of a viewer session into chart points, writes those points as JSON, and builds
 * the markup for printing. Both ways of building a series check the header through ChartTagNames
 * and add records through AddChartPoint, so a partial build charts a record just as a full one
 * does. The overload that yields text runs the full build first and then AppendSeriesJson.
 * Throughout, the stamps and every tag's values must stay equally long, because the JSON writer
 * pairs them by position.
 */
#include "views/ChartText.h"

#include "datalog/ViewerSession.h"
#include "datalog/ViewerTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// With 10,000 ticks to a millisecond a tick is 100 ns, and this offset is 11,644,473,600 seconds,
// the span from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kTicksTo1970 = 116444736000000000;
constexpr std::int64_t kTicksPerMillisecond = 10000;

// Changes A to Z alone, whatever the locale; bytes above 0x7F pass through, so UTF-8 and Latin-1
// text stays intact.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

// The result is a view into the caller's text, so it lives no longer than that text does. A field
// of blanks alone becomes empty.
std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsOnOffText(std::string_view field)
{
    const std::string_view text = Trim(field);
    return EqualNoCase(text, "on") || EqualNoCase(text, "off");
}

// The length of the UTF-8 sequence starting at text[i], or 0 when it is not one.
std::size_t Utf8Length(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The second byte normally ranges over 80 to BF; four lead bytes narrow that range below.
    // Later bytes have the full range whatever the lead.
    unsigned char minSecond = 0x80;
    unsigned char maxSecond = 0xBF;
    // 80 to BF are continuation bytes, and C0 and C1 could only start overlong forms of ASCII, so
    // none of them may lead a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) minSecond = 0xA0;   // no overlong forms
        if (lead == 0xED) maxSecond = 0x9F;   // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) minSecond = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point; a larger second byte would go beyond
        // Unicode.
        if (lead == 0xF4) maxSecond = 0x8F;
    } else {
        return 0;
    }
    // Must precede the reads below: a sequence cut off by the end of the text would otherwise be
    // read past its last byte.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < minSecond || byte(i + 1) > maxSecond) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

void AppendUnicodeEscape(std::string& out, unsigned code)
{
    // A backslash, "u", four digits and the terminator take 7 bytes, which holds for codes up to
    // 0xFFFF. Larger ones would need a surrogate pair.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    out += escape;
}

void AppendInteger(std::string& out, std::int64_t value)
{
    // The longest 64-bit value, the most negative one, takes 20 characters, so to_chars cannot run
    // out of room and its error code needs no check.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Holds the complete attribute with its closing quote, so the cell functions add just the tag name
// before it and the bracket after it.
constexpr std::string_view kCellStyle =
    "style=\" border: 1px solid black;padding: 5px;border-collapse: collapse;font-size: 11px; font-weight: bold;"
    "font-family: Dosis, sans-serif;\"";

// Unlike AppendCell, this writes its text as it stands, which suits the fixed headings; text from
// a file has to go through AppendCell.
void AppendHeadingCell(std::string& out, std::string_view text)
{
    out += "<th ";
    out += kCellStyle;
    out += ">";
    out += text;
    out += "</th>";
}

void AppendCell(std::string& out, std::string_view text)
{
    out += "<td ";
    out += kCellStyle;
    out += ">";
    AppendHtmlText(out, text);
    out += "</td>";
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F)
                    AppendUnicodeEscape(out, c);
                else
                    out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // From here the byte is 0x80 or above. A valid sequence is copied whole; otherwise one
        // byte is consumed and the scan resumes at the next, so a stray byte doesn't spoil the
        // valid text after it.
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            AppendUnicodeEscape(out, c);  // a Latin-1 byte
            ++i;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        if (sequence == "\xE2\x80\xA8" || sequence == "\xE2\x80\xA9")
            AppendUnicodeEscape(out, sequence.back() == '\xA8' ? 0x2028 : 0x2029);
        else
            out += sequence;
        i += length;
    }
    out += '"';
}

// Both kinds of quote are replaced too, so the result also fits inside a quoted attribute value.
// Other bytes are copied unchanged.
void AppendHtmlText(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
}

double ChartValue(std::string_view field)
{
    std::string_view text = Trim(field);
    // "off", like any other text that is no number, is 0.
    if (EqualNoCase(text, "on")) return 1;
    // from_chars accepts a leading minus but no plus, so "+5" loses its plus and gives 5. "+-5"
    // keeps it and fails to parse, giving 0, where stripping would have made it -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
    // The end check turns "12abc" into 0 instead of 12, a number out of range such as "1e999"
    // fails with an error code, and isfinite is needed because from_chars also reads "inf" and
    // "nan".
    if (text.empty() || result.ec != std::errc{} || result.ptr != end || !std::isfinite(value)) return 0;
    return value;
}

// The value must be finite, as ChartValue guarantees: to_chars would write "inf" or "nan", which
// JSON does not know. The shortest form of a double takes at most 24 characters, so the buffer
// suffices.
void AppendChartNumber(std::string& out, double value)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

void AppendChartValue(std::string& out, std::string_view field)
{
    AppendChartNumber(out, ChartValue(field));
}

std::optional<std::int64_t> ChartTimeStamp(const SYSTEMTIME& time, std::int32_t utcOffsetSeconds)
{
    const std::optional<std::int64_t> ticks = RecordTimeTicks(time);
    if (!ticks) return std::nullopt;
    const std::int64_t sinceEpoch = *ticks - kTicksTo1970;
    // Floor division, so that times before 1970 stay in order.
    std::int64_t milliseconds = sinceEpoch / kTicksPerMillisecond;
    // C++ division rounds toward zero: -15000 ticks give -1 with remainder -5000, and the
    // decrement makes that -2. Without it, the ticks just before and just after 1970 would share
    // millisecond 0.
    if (sinceEpoch % kTicksPerMillisecond < 0) --milliseconds;
    // Local time ahead of UTC is later on the clock, so the offset is subtracted: at 3600 seconds,
    // 12:00 logged becomes 11:00 UTC.
    return milliseconds - std::int64_t{utcOffsetSeconds} * 1000;
}

std::int32_t LocalStandardUtcOffset()
{
    // Of the offsets in January and in July, standard time has the one without daylight saving;
    // where neither has any, they are equal.
    const std::time_t now = std::time(nullptr);
    // Supplies just the year, so the offset follows this year's rules of the time zone, not those
    // of the year a record was logged in.
    std::tm today{};
    localtime_r(&now, &today);
    std::optional<long> standard;
    long smallest = 0;
    for (int month : {0, 6}) {
        std::tm probe{};
        probe.tm_year = today.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 1;
        probe.tm_hour = 12;
        // -1 makes mktime find out itself whether daylight saving applies on that day; 0 would
        // assert standard time and shift the result in summer.
        probe.tm_isdst = -1;
        const std::time_t when = std::mktime(&probe);
        std::tm local{};
        if (when == static_cast<std::time_t>(-1) || localtime_r(&when, &local) == nullptr) continue;
        if (month == 0 || local.tm_gmtoff < smallest) smallest = local.tm_gmtoff;
        // With January at 3600 and July at 7200 under daylight saving, January supplies 3600; in
        // the southern hemisphere July is the one without it. If both qualify, January's stays.
        if (local.tm_isdst == 0 && !standard) standard = local.tm_gmtoff;
    }
    return static_cast<std::int32_t>(standard.value_or(smallest));
}

namespace {

// The chart's tag names, or nothing when the file's first two columns are not Date and Time or
// it has no tag column.
std::optional<std::vector<std::string>> ChartTagNames(const CViewerSession& session)
{
    std::vector<std::string> columns;
    session.Reader().GetColumnNames(columns);
    // The size test comes first, so that a header with too few columns is rejected before its
    // names are read.
    if (columns.size() <= kFirstTagField || !EqualNoCase(columns[kDateField], "Date") ||
        !EqualNoCase(columns[kTimeField], "Time"))
        return std::nullopt;
    return std::vector<std::string>(columns.begin() + kFirstTagField, columns.end());
}

// Adds the point of one record to `series`, whose names are set.
void AddChartPoint(ChartSeries& series, const SYSTEMTIME& time, const CRecordView& record, std::int32_t utcOffsetSeconds)
{
    // A record without a real date is dropped before anything is appended; leaving later would put
    // the stamps and values out of step.
    const std::optional<std::int64_t> stamp = ChartTimeStamp(time, utcOffsetSeconds);
    if (!stamp) return;
    const std::int64_t at = *stamp;
    series.stamps.push_back(at);
    for (std::size_t tag = 0; tag < series.names.size(); ++tag) {
        const std::size_t column = tag + kFirstTagField;
        // A record shorter than the header still gets a value for each tag: the missing field
        // reads as empty and is charted at 0.
        const std::string_view field = column < record.FieldCount() ? record.Field(column) : std::string_view{};
        const double value = ChartValue(field);
        series.values[tag].push_back(value);
        // Only a 0 or a 1 can have been "off" or "on".
        if ((value == 0 || value == 1) && !series.onOff[tag] && IsOnOffText(field)) series.onOff[tag] = true;
    }
}

}  // namespace

// Works from the given indices without consulting the filter, so the caller must pass shown
// records. Points follow the order of the indices, which therefore have to ascend for the stamps
// to match a full build.
bool BuildChartSeries(const CViewerSession& session, std::span<const std::uint32_t> indices,
                      std::int32_t utcOffsetSeconds, ChartSeries& out)
{
    std::optional<std::vector<std::string>> names = ChartTagNames(session);
    if (!names) return false;
    ChartSeries series;
    series.names = std::move(*names);
    series.values.resize(series.names.size());
    series.onOff.assign(series.names.size(), false);
    const CRecordCache& cache = session.Cache();
    for (const std::uint32_t index : indices) {
        // An index that has no record in the cache is skipped and leaves no gap in the series.
        const auto it = cache.Find(index);
        if (it == cache.end()) continue;
        const CRecordView record = *it;
        AddChartPoint(series, CDataLogFile::ParseRecordTime(record), record, utcOffsetSeconds);
    }
    out = std::move(series);
    return true;
}

bool BuildChartSeries(CViewerSession& session, std::int32_t utcOffsetSeconds, ChartSeries& out,
                      const ChartBuildProgress& progress)
{
    std::optional<std::vector<std::string>> names = ChartTagNames(session);
    if (!names) return false;

    const std::size_t records = session.Cache().Size();
    const std::size_t tags = names->size();
    // Widened before multiplying, so the product does not wrap where size_t has 32 bits. 5,000
    // records with 12 tags make 60,000 points.
    const std::uint64_t total = std::uint64_t{records} * tags;
    if (progress && !progress(0, total)) return false;

    ChartSeries series;
    series.names = std::move(*names);
    // Used for reserving memory only: the count is taken before the update below, and the vectors
    // still grow if more records turn out to be shown.
    const std::size_t points = session.ShownRecords().size();
    series.stamps.reserve(points);
    series.values.resize(tags);
    for (std::vector<double>& values : series.values) values.reserve(points);
    series.onOff.assign(tags, false);
    // The first callback converts finished records into points for the progress and passes its
    // answer back, so a false stops the walk; the second charts the record it is handed.
    const bool complete = session.UpdateShownRecords(
        [&](std::size_t done, std::size_t) { return !progress || progress(std::uint64_t{done} * tags, total); },
        [&](const SYSTEMTIME& time, const CRecordView& record) { AddChartPoint(series, time, record, utcOffsetSeconds); });
    // The closing report can still refuse the result. As the points were gathered in a local
    // series, the caller's stays untouched on this path too.
    if (!complete || (progress && !progress(total, total))) return false;
    out = std::move(series);
    return true;
}

void AppendSeriesJson(std::string& out, const ChartSeries& series)
{
    // Each stamp is written once; every series copies it.
    std::string stamps;
    // Entry k is the offset just after stamp k in the joined text: stamps 1000 and 2500 are kept
    // as "10002500" with ends 4 and 8.
    std::vector<std::size_t> stampEnds;
    stamps.reserve(series.stamps.size() * 14);
    stampEnds.reserve(series.stamps.size());
    for (const std::int64_t stamp : series.stamps) {
        AppendInteger(stamps, stamp);
        stampEnds.push_back(stamps.size());
    }

    // An estimate that spares repeated growth; longer numbers or names still fit, since the string
    // grows. Two tags with 1,000 stamps of 13 digits reserve 2 * (13000 + 12000 + 32) + 2 = 50066
    // more bytes.
    out.reserve(out.size() + series.names.size() * (stamps.size() + series.stamps.size() * 12 + 32) + 2);
    out += '[';
    for (std::size_t tag = 0; tag < series.names.size(); ++tag) {
        if (tag > 0) out += ',';
        out += "{\"name\":";
        AppendJsonString(out, series.names[tag]);
        out += ",\"data\":[";
        // Restarts for each tag, as every series walks the same stamp text from its start; each
        // stamp's end then serves as the next one's beginning.
        std::size_t begin = 0;
        for (std::size_t k = 0; k < series.stamps.size(); ++k) {
            if (k > 0) out += ',';
            out += '[';
            out.append(stamps, begin, stampEnds[k] - begin);
            out += ',';
            AppendChartNumber(out, series.values[tag][k]);
            out += ']';
            begin = stampEnds[k];
        }
        out += "]}";
    }
    out += ']';
}

bool BuildChartSeries(CViewerSession& session, std::int32_t utcOffsetSeconds, std::string& out,
                      const ChartBuildProgress& progress)
{
    ChartSeries series;
    // Nothing has been appended at this point, so a failed or stopped build leaves the caller's
    // text as it was.
    if (!BuildChartSeries(session, utcOffsetSeconds, series, progress)) return false;
    AppendSeriesJson(out, series);
    return true;
}

std::string BuildPrintHtml(const CViewerSession& session)
{
    const CDataLogFile& file = session.Reader();
    std::string html = "<div id =\"PrintChart\" align=\"center\">";
    html += "<div id =\"PrintChart\" align=\"center\"><div id=\"FileName\" align=\"center\" style=\"color: rgb(51, 51, 51);"
            "font-size: 11px; \t\t\t\t\t\t\t\tfont-family: Dosis, sans-serif;font-weight: bold; fill: #333333;\">FileName:";
    AppendHtmlText(html, file.GetPath());
    html += "</div>";

    const CRecordFilter& filter = session.GetFilter();
    if (filter.m_bEnabled) {
        if (filter.m_bDateRange || !filter.m_conditions.empty()) {
            html += "<br /><div id=\"Filters\" align=\"center\">";
            html += "<table style=\"width:100%; border: 1px solid black;border-collapse: collapse;\">";
            html += "<tr>";
            // These six headings set the column order; the date row and the condition rows below
            // each append six cells in the same order.
            for (std::string_view heading : {"Filters", "Show/Hide", "DataType", "Condition", "Low limit", "High Limit"})
                AppendHeadingCell(html, heading);
            html += "</tr>";
        }
        if (filter.m_bDateRange) {
            html += "<tr>";
            AppendCell(html, "DateRange");
            AppendCell(html, filter.m_bShow ? "show" : "hide");
            AppendCell(html, "Date");
            AppendCell(html, FilterConditionText(filter.m_nCondition));
            AppendCell(html, file.FormatRecordTime(filter.m_dateFrom));
            AppendCell(html, file.FormatRecordTime(filter.m_dateTo));
            html += "</tr>";
        }
        std::vector<std::string> columns;
        file.GetColumnNames(columns);
        for (const TagCondition& condition : filter.m_conditions) {
            // Tags are numbered from the first tag column, so the offset skips the date and time
            // columns, as in AddChartPoint.
            const std::size_t column = std::size_t{condition.m_nTag} + kFirstTagField;
            html += "<tr>";
            // A condition may name a tag that this file's header does not have; its name cell is
            // then empty and the rest of the row is still written.
            AppendCell(html, column < columns.size() ? std::string_view(columns[column]) : std::string_view{});
            AppendCell(html, condition.m_bShow ? "Show" : "Hide");
            AppendCell(html, condition.m_nType == TagCondition::kDiscrete ? "Discrete" : "Numeric");
            AppendCell(html, FilterConditionText(condition.m_nCondition));
            AppendCell(html, FilterLimitText(condition.m_dLow));
            AppendCell(html, FilterLimitText(condition.m_dHigh));
            html += "</tr>";
        }
        html += "</table></div>";
    }
    html += "</br></div>";
    return html;
}
