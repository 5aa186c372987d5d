// The texts the Graph View hands to its chart page: JSON strings and HTML text that nothing in
// a file can break out of, the charted values, time stamps with a fixed offset, the series of
// a small log through the filter, and the print markup.

#include "views/ChartText.h"

#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// One row of the tables below. Both members are std::string rather than C strings so that an input
// can carry a nul byte in its middle.
struct TextCase {
    std::string input;
    std::string expected;
};

TEST(ChartText, JsonStringsEscapeWhatWouldEndOrBreakThem)
{
    const TextCase cases[] = {
        {"Temp", "\"Temp\""},
        {"Say \"hi\"", "\"Say \\\"hi\\\"\""},
        {"C:\\logs\\", "\"C:\\\\logs\\\\\""},
        {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
        {std::string("x\x01y\x1f\x7fz"), "\"x\\u0001y\\u001f\\u007fz\""},
        {std::string("nul\0byte", 8), "\"nul\\u0000byte\""},
        {"\xc2\xb0" "C", "\"\xc2\xb0" "C\""},                // UTF-8 stays as it is
        {"\xb0" "C", "\"\\u00b0C\""},                         // a Latin-1 byte becomes its character
        {"\xe2\x82", "\"\\u00e2\\u0082\""},                   // a cut sequence too
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},        // no surrogates
        {"a\xe2\x80\xa8" "b", "\"a\\u2028b\""},               // line separators end script lines
        {"</script><img src=x onerror=alert(1)>", "\"</script><img src=x onerror=alert(1)>\""},
    };
    // The prefix shows that the string is appended and that what was there before is left alone.
    for (const TextCase& c : cases) {
        std::string out = "prefix:";
        AppendJsonString(out, c.input);
        EXPECT_EQ(out, "prefix:" + c.expected) << c.input;
    }
}

// Each & of the input is escaped once, and the & of an entity just written is not escaped again: <
// gives &lt; and not &amp;lt;. Both kinds of quote are escaped too, so the text also fits inside
// an attribute value.
TEST(ChartText, HtmlTextEscapesMarkupCharacters)
{
    std::string out;
    AppendHtmlText(out, "<img src=x onerror='go()'> & \"q\"");
    EXPECT_EQ(out, "&lt;img src=x onerror=&#39;go()&#39;&gt; &amp; &quot;q&quot;");
}

// A field counts as a number only if all of it, apart from blanks around it, is a finite decimal
// number; "1-2" and "5 V" are therefore 0 and not 1 and 5. The table includes inf, nan, 0x10 and
// the overflowing 1e999 because strtod accepts such texts, yet the first two would not even be
// valid JSON numbers.
TEST(ChartText, ValuesAreChartedAtTheirNumberOrOnOff)
{
    const TextCase cases[] = {
        {"12.5", "12.5"}, {"-7", "-7"},      {"1e3", "1000"},  {"  42 ", "42"}, {"007", "7"},   {"+5", "5"},
        {".5", "0.5"},    {"-0.25", "-0.25"}, {"2.5E-3", "0.0025"},
        {"on", "1"},      {"On", "1"},        {"ON", "1"},     {"off", "0"},    {"OFF", "0"},
        {"", "0"},        {"abc", "0"},       {"-", "0"},      {"1-2", "0"},    {"--5", "0"},  {"12.5.1", "0"},
        {"inf", "0"},     {"nan", "0"},       {"1e999", "0"},  {"0x10", "0"},   {"5 V", "0"},  {"+-5", "0"},
    };
    for (const TextCase& c : cases) {
        std::string out;
        AppendChartValue(out, c.input);
        EXPECT_EQ(out, c.expected) << '"' << c.input << '"';
    }
}

// Builds a wall clock time without checking it, so that impossible dates such as 30 February can
// be handed on. The day of the week is not set.
SYSTEMTIME Time(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour, std::uint16_t minute,
                std::uint16_t second, std::uint16_t milliseconds = 0)
{
    SYSTEMTIME t;
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    t.wMilliseconds = milliseconds;
    return t;
}

// The second argument is the zone's offset in seconds east of UTC, and the stamp is the wall clock
// read as UTC less that offset.
TEST(ChartText, TimeStampsAreUtcMillisecondsOfLocalStandardTime)
{
    EXPECT_EQ(ChartTimeStamp(Time(2019, 10, 8, 6, 35, 28), 0), 1570516528000);
    EXPECT_EQ(ChartTimeStamp(Time(2019, 10, 8, 6, 35, 28, 123), 0), 1570516528123);
    // Local standard time one hour ahead of UTC: the same wall clock is an hour earlier in UTC.
    EXPECT_EQ(ChartTimeStamp(Time(2019, 10, 8, 6, 35, 28), 3600), 1570516528000 - 3600000);
    // Five hours behind UTC: subtracting -18000 seconds adds 18,000,000 ms.
    EXPECT_EQ(ChartTimeStamp(Time(2019, 10, 8, 6, 35, 28), -18000), 1570516528000 + 18000000);
    // Before 1970 the stamps keep their order.
    EXPECT_EQ(ChartTimeStamp(Time(1969, 12, 31, 23, 59, 59, 999), 0), -1);
    // A time that does not exist gives a result that tests false. Month 0 is refused, and 30
    // February is not rolled over into March.
    EXPECT_FALSE(ChartTimeStamp(SYSTEMTIME{}, 0));
    EXPECT_FALSE(ChartTimeStamp(Time(2019, 2, 30, 0, 0, 0), 0));
}

// Sets the time zone for one scope and puts the former one back at its end. TZ and the C library's
// zone data belong to the whole process, so nothing else may depend on local time meanwhile, and
// nested scopes have to end in reverse order.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // Copied before setenv, which may invalidate the text that getenv points to.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        // The C library may keep using the zone it read before, until tzset reads TZ again; the
        // destructor needs the call for the same reason.
        tzset();
    }
    ~TimeZone()
    {
        // A TZ that was not set before has to be removed, not set to some text, or later tests
        // would run in another zone than the machine's.
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Holds no value if TZ was not set when the scope began.
    std::optional<std::string> m_old;
};

// POSIX zone strings count hours west of UTC as positive, the reverse of the result: "EST5" means
// five hours behind and gives -18000. The zones with daylight saving are there to show that the
// season in which the test runs makes no difference.
TEST(ChartText, UtcOffsetIsThatOfStandardTimeWhateverTheSeason)
{
    {
        TimeZone zone("UTC0");
        EXPECT_EQ(LocalStandardUtcOffset(), 0);
    }
    {
        TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
        EXPECT_EQ(LocalStandardUtcOffset(), -5 * 3600);
    }
    {
        // Southern hemisphere: daylight saving in January.
        TimeZone zone("AEST-10AEDT,M10.1.0,M4.1.0/3");
        // Taking the offset in force on 1 January would give 11 hours here, 39600 instead of
        // 36000.
        EXPECT_EQ(LocalStandardUtcOffset(), 10 * 3600);
    }
    {
        // An offset need not be whole hours: 5 * 3600 + 1800 = 19800 seconds.
        TimeZone zone("IST-5:30");
        EXPECT_EQ(LocalStandardUtcOffset(), 5 * 3600 + 1800);
    }
}

// A log in memory with the records read into the cache. Records must share one length.
struct Log {
    // The initialisers run in the order in which the members are declared: the session is given
    // the address of the source, and file refers to the reader inside the session.
    explicit Log(std::string text) : source(std::move(text)), session(&source), file(session.Reader())
    {
        // The checks here and in Series are EXPECT, because a failing ASSERT returns without a
        // value and cannot be used in a constructor or in a function that returns something.
        EXPECT_TRUE(file.Open("LOG1.CSV"));
        file.SetReadCount(file.GetRecordCount());
        file.ReadRecords(ReadMode::All, 0);
        // The records were read through the reader directly, so the session has to be told that
        // the cache is different before anything is built from it.
        session.NoteCacheChanged();
    }
    // The offset is in seconds. Its default of 0 keeps the expected stamps the same whatever zone
    // the tests run in.
    std::string Series(std::int32_t offset = 0)
    {
        std::string out;
        EXPECT_TRUE(BuildChartSeries(session, offset, out));
        return out;
    }

    // Keep this order of declaration: the session must be made after the source it points to and
    // destroyed before it.
    CMemoryDataLogSource source;
    CViewerSession session;
    CDataLogFile& file;
};

// The first tag is Temp "C", quoted as CSV writes it.
const std::string kHeader = "Date,Time,\"Temp \"\"C\"\"\",Valve\\1,<b>x</b>\n";
// Fields are padded with blanks to equal widths, so each record takes 33 bytes with its line end.
// Keep that when changing a value. The definition also has to stay below kHeader, which is built
// at start-up as well.
const std::string kThree = kHeader +
                           "10/08/2019,06:35:28,12.5, on,abc\n"
                           "10/08/2019,06:35:38,-7.0,OFF,1e3\n"
                           "10/08/2019,06:35:48,    ,  -,1-2\n";

// The records are 10 s apart, so the stamps grow by 10000. A blank field is charted as 0 and
// leaves no gap. With an offset of 3600 the first stamp falls by 3,600,000 to 1570512928000.
TEST(ChartSeries, OneSeriesPerTagWithEveryCachedRecord)
{
    Log log(kThree);
    EXPECT_EQ(log.Series(),
              "[{\"name\":\"Temp \\\"C\\\"\",\"data\":[[1570516528000,12.5],[1570516538000,-7],[1570516548000,0]]},"
              "{\"name\":\"Valve\\\\1\",\"data\":[[1570516528000,1],[1570516538000,0],[1570516548000,0]]},"
              "{\"name\":\"<b>x</b>\",\"data\":[[1570516528000,0],[1570516538000,1000],[1570516548000,0]]}]");
    // The offset moves every stamp.
    EXPECT_NE(log.Series(3600).find("[1570512928000,12.5]"), std::string::npos);
}

TEST(ChartSeries, NotesTheTagsWhoseFieldsReadOnOrOff)
{
    // "off" in any letter case and blanks; a 0 or a 1 written as a number is no such field.
    Log log("Date,Time,Pump,Count,Alarm,Text\n"
            "10/08/2019,06:35:28, on,1,off,x\n"
            "10/08/2019,06:35:38,OFF,0,off,y\n");
    // This overload fills a structure instead of text. Pump and Count chart the same values, 1 and
    // then 0, so only onOff tells them apart.
    ChartSeries series;
    ASSERT_TRUE(BuildChartSeries(log.session, 0, series));
    EXPECT_EQ(series.onOff, (std::vector<bool>{true, false, true, false}));
}

TEST(ChartSeries, AppendsToWhatTheTextHolds)
{
    Log log(kThree);
    std::string out = "x=";
    ASSERT_TRUE(BuildChartSeries(log.session, 0, out));
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(out.rfind("x=[{\"name\":", 0), 0u);
}

// Tags are numbered from 0 after Date and Time, so tag 0 is Temp. Only 12.5 is above 0, and a
// record that fails the condition disappears from all three series, not just from Temp's.
TEST(ChartSeries, TheFilterDecidesWhichRecordsAreCharted)
{
    Log log(kThree);
    CRecordFilter filter;
    filter.m_bEnabled = true;
    TagCondition condition;
    condition.m_nTag = 0;
    condition.m_bShow = true;
    condition.m_nCondition = kConditionGreater;
    condition.m_dLow = 0;
    filter.m_conditions.push_back(condition);
    log.session.SetFilter(filter);
    EXPECT_EQ(log.Series(), "[{\"name\":\"Temp \\\"C\\\"\",\"data\":[[1570516528000,12.5]]},"
                            "{\"name\":\"Valve\\\\1\",\"data\":[[1570516528000,1]]},"
                            "{\"name\":\"<b>x</b>\",\"data\":[[1570516528000,0]]}]");

    // Every record filtered out: every series is empty.
    filter.m_conditions[0].m_dLow = 100;
    log.session.SetFilter(filter);
    EXPECT_EQ(log.Series(), "[{\"name\":\"Temp \\\"C\\\"\",\"data\":[]},{\"name\":\"Valve\\\\1\",\"data\":[]},"
                            "{\"name\":\"<b>x</b>\",\"data\":[]}]");

    // Filtering off again shows them all.
    filter.m_bEnabled = false;
    // The condition with its limit of 100 is still in the list; with m_bEnabled off it has no
    // effect.
    log.session.SetFilter(filter);
    EXPECT_NE(log.Series().find("[1570516548000,0]]}]"), std::string::npos);
}

// 30 February has no stamp, so its values 3 and 4 are dropped together and the series keep the
// same stamps at the same positions.
TEST(ChartSeries, RecordsWithoutARealTimeAreLeftOutOfEverySeries)
{
    Log log("Date,Time,A,B\n"
            "10/08/2019,06:35:28,1,2\n"
            "02/30/2019,06:35:28,3,4\n"
            "10/08/2019,06:35:48,5,6\n");
    EXPECT_EQ(log.Series(), "[{\"name\":\"A\",\"data\":[[1570516528000,1],[1570516548000,5]]},"
                            "{\"name\":\"B\",\"data\":[[1570516528000,2],[1570516548000,6]]}]");
}

TEST(ChartSeries, MillisecondsCountAndAreNoticed)
{
    Log log("Date,Time,A\n"
            "10/08/2019,06:35:28:250,1\n"
            "10/08/2019,06:35:28:750,2\n");
    EXPECT_EQ(log.Series(), "[{\"name\":\"A\",\"data\":[[1570516528250,1],[1570516528750,2]]}]");
    EXPECT_TRUE(log.file.HasMilliseconds());
    EXPECT_FALSE(Log(kThree).file.HasMilliseconds());
}

// The caller's text may already hold something, so a failed build must not leave half a series
// behind it.
TEST(ChartSeries, AClosedFileLeavesTheTextAsItWas)
{
    Log log(kThree);
    log.file.Close();
    std::string out = "unchanged";
    EXPECT_FALSE(BuildChartSeries(log.session, 0, out));
    EXPECT_EQ(out, "unchanged");
}

// Only A becomes a series, which shows that DATE and time were recognised as the time columns and
// not taken for tags.
TEST(ChartSeries, DateAndTimeInAnyLetterCase)
{
    Log log("DATE,time,A\n10/08/2019,06:35:28,1\n10/08/2019,06:35:29,2\n");
    EXPECT_EQ(log.Series(), "[{\"name\":\"A\",\"data\":[[1570516528000,1],[1570516529000,2]]}]");
}

// The total counts points, not records: 3 tags of 3 records make 9. The callback returns true to
// go on and false to stop.
TEST(ChartSeries, ProgressCoversEveryPointOfEveryTag)
{
    Log log(kThree);
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    int calls = 0;
    std::string out;
    ASSERT_TRUE(BuildChartSeries(log.session, 0, out, [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
        ++calls;
        return true;
    }));
    EXPECT_EQ(lastTotal, 9u);
    EXPECT_EQ(lastDone, 9u);
    // The stop below happens at the second report, so a build even of this small log has to make
    // at least two.
    EXPECT_GE(calls, 2);

    // Stopped at its second report: nothing is given back.
    std::string stopped = "kept";
    calls = 0;
    // The first report returns true (1 < 2) and the second false. The count staying at 2 shows
    // that no report follows a refusal.
    EXPECT_FALSE(BuildChartSeries(log.session, 0, stopped, [&](std::uint64_t, std::uint64_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(stopped, "kept");
}

// The markup's cell style, as the print puts it on every heading and cell.
const std::string kStyle =
    "style=\" border: 1px solid black;padding: 5px;border-collapse: collapse;font-size: 11px; font-weight: bold;"
    "font-family: Dosis, sans-serif;\"";

// The text is inserted as it is, so callers pass it already escaped, as in "Temp &quot;C&quot;".
std::string Cell(const std::string& text)
{
    return "<td " + kStyle + ">" + text + "</td>";
}

// The whole markup is compared byte for byte, tabs included, whereas the other print tests search
// for parts of it.
TEST(PrintHtml, FileNameAloneWhileFilteringIsOff)
{
    Log log(kThree);
    EXPECT_EQ(BuildPrintHtml(log.session),
              "<div id =\"PrintChart\" align=\"center\"><div id =\"PrintChart\" align=\"center\"><div id=\"FileName\" "
              "align=\"center\" style=\"color: rgb(51, 51, 51);font-size: 11px; \t\t\t\t\t\t\t\tfont-family: Dosis, "
              "sans-serif;font-weight: bold; fill: #333333;\">FileName:LOG1.CSV</div></br></div>");
}

TEST(PrintHtml, FilteringOnWithoutConditionsClosesAnEmptyTable)
{
    Log log(kThree);
    CRecordFilter filter;
    filter.m_bEnabled = true;
    log.session.SetFilter(filter);
    const std::string html = BuildPrintHtml(log.session);
    EXPECT_EQ(html.find("<table"), std::string::npos);
    EXPECT_NE(html.find("FileName:LOG1.CSV</div></table></div></br></div>"), std::string::npos);
}

// The date range has the first row, and the tag conditions follow in the order of the list.
// Members not set here print their defaults: range shows as "Show" and "Numeric", and the high
// limit of hide as 0.000000.
TEST(PrintHtml, FilterRowsWithEveryTextEscaped)
{
    Log log(kThree);
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_bDateRange = true;
    filter.m_bShow = false;
    filter.m_nCondition = kConditionInRange;
    filter.m_dateFrom = Time(2019, 10, 8, 6, 35, 28);
    filter.m_dateTo = Time(2019, 10, 8, 6, 35, 48);
    TagCondition hide;
    hide.m_nTag = 2;  // the tag "<b>x</b>"
    hide.m_bShow = false;
    hide.m_nType = TagCondition::kDiscrete;
    hide.m_nCondition = kConditionNotEqual;
    hide.m_dLow = 1;
    TagCondition range;
    range.m_nTag = 0;
    range.m_nCondition = kConditionOutOfRange;
    range.m_dLow = -2.5;
    range.m_dHigh = 40;
    filter.m_conditions = {range, hide};
    log.session.SetFilter(filter);

    const std::string html = BuildPrintHtml(log.session);
    const std::string heading = "<tr><th " + kStyle + ">Filters</th><th " + kStyle + ">Show/Hide</th><th " + kStyle +
                                ">DataType</th><th " + kStyle + ">Condition</th><th " + kStyle + ">Low limit</th><th " +
                                kStyle + ">High Limit</th></tr>";
    // Time() sets no day of the week, so "Tue" has to be worked out from the date. The date row
    // writes "hide" in small letters, the tag rows "Hide".
    const std::string dateRow = "<tr>" + Cell("DateRange") + Cell("hide") + Cell("Date") + Cell("In the range") +
                                Cell("Tue, Oct 08, 2019, 06:35:28") + Cell("Tue, Oct 08, 2019, 06:35:48") + "</tr>";
    const std::string rangeRow = "<tr>" + Cell("Temp &quot;C&quot;") + Cell("Show") + Cell("Numeric") +
                                 Cell("Out of Range") + Cell("-2.500000") + Cell("40.000000") + "</tr>";
    const std::string hideRow = "<tr>" + Cell("&lt;b&gt;x&lt;/b&gt;") + Cell("Hide") + Cell("Discrete") + Cell("!=") +
                                Cell("1.000000") + Cell("0.000000") + "</tr>";
    // Heading and rows are searched for as one piece, so an extra, missing or reordered row fails
    // too.
    EXPECT_NE(html.find("</div><br /><div id=\"Filters\" align=\"center\"><table style=\"width:100%; border: 1px "
                        "solid black;border-collapse: collapse;\">" +
                        heading + dateRow + rangeRow + hideRow + "</table></div></br></div>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("<b>"), std::string::npos);
}

// A limit prints in full with six decimals, however many digits it has before the point.
TEST(PrintHtml, LimitsArePrintedWhole)
{
    // 1e100 has no exact double; these are the digits of the nearest one, which is why they stop
    // being zeros after the first 17.
    const std::string hundredDigits = "10000000000000000159028911097599180468360808563945281389781327557747838772170381060813469985856815104";
    // The largest double has 309 digits before the point. With a sign, the point and six decimals
    // a limit can take 317 characters.
    const std::string largest = "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817154"
                                "04589535143824642343213268894641827684675467035375169860499105765512820762454900903893289440758685084"
                                "55133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368";
    struct Case {
        double low;
        double high;
        std::string expected;
    };
    // Rounding to six decimals turns 1e-7 into 0.000000.
    const Case cases[] = {
        {1e100, 0, Cell(hundredDigits + ".000000") + Cell("0.000000")},
        {-1.7976931348623157e308, 1.7976931348623157e308, Cell("-" + largest + ".000000") + Cell(largest + ".000000")},
        {1e-7, -0.25, Cell("0.000000") + Cell("-0.250000")},
    };
    for (const Case& c : cases) {
        Log log(kThree);
        CRecordFilter filter;
        filter.m_bEnabled = true;
        filter.m_conditions.push_back({.m_nTag = 0, .m_nCondition = kConditionInRange, .m_dLow = c.low, .m_dHigh = c.high});
        log.session.SetFilter(filter);
        const std::string html = BuildPrintHtml(log.session);
        // The search runs from the condition's cell to the end of the row, so a limit cut short or
        // followed by anything else is not found.
        EXPECT_NE(html.find(Cell("In the range") + c.expected + "</tr>"), std::string::npos) << c.low << '\n' << html;
    }
}

// Log opens its file under a fixed name, so this test sets up its own source and session. No
// records are read, as the heading needs only the name of the open file.
TEST(PrintHtml, TheFileNameIsText)
{
    CMemoryDataLogSource source(kThree);
    CViewerSession session(&source);
    CDataLogFile& file = session.Reader();
    ASSERT_TRUE(file.Open("<img src=x onerror=alert(1)>&.CSV"));
    const std::string html = BuildPrintHtml(session);
    EXPECT_NE(html.find("FileName:&lt;img src=x onerror=alert(1)&gt;&amp;.CSV</div>"), std::string::npos) << html;
}

}  // namespace
