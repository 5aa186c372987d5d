/*
 * Checks the demonstration card in two ways: as a folder on disk and as log text in memory. The
 * first test has WriteDemoCard fill a temporary folder, then compares the names, sizes and kinds
 * of its entries. The other two take the descriptions from DemoLogs(), turn them into text with
 * DemoLogText() and split it with Lines(). Each piece keeps its line feed, so line lengths add up
 * to the size of the text, and record counts can be worked out from sizes alone.
 */
#include "sim/DemoCard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    // "a\nb\n" gives "a\n" and "b\n", and start ends at 4, the size of the text. Characters after
    // the last line feed are not returned; they leave start short of the size, which the
    // expectation reports. An empty text gives no lines and passes.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start + 1));
    EXPECT_EQ(start, text.size()) << "the last line has no line feed";
    return lines;
}

bool Digits(const std::string& s)
{
    // all_of is true for an empty range, so the empty string is ruled out first. The cast matters
    // because isdigit is undefined for negative char values.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The automatic-folder format: year digit, month 01-12, day 01-31, line, batch.
bool IsAutoFolderName(const std::string& name)
{
    // Without a dot rfind gives npos and the whole name is the stem. "90315A07.CSV" has the stem
    // "90315A07": year digit 9, month "03", day "15".
    const std::string stem = name.substr(0, name.rfind('.'));
    // The digits must be checked before std::stoi below, which throws on text that is no number.
    // "SETTINGS" has eight characters too and drops out here.
    if (stem.size() != 8 || !Digits(stem.substr(0, 5))) return false;
    const int month = std::stoi(stem.substr(1, 2));
    const int day = std::stoi(stem.substr(3, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

TEST(DemoCard, HoldsDataLogsOtherFilesAnEmptyFileAndAFolder)
{
    qortest::TempDir root;
    std::string error;
    ASSERT_TRUE(qorsim::WriteDemoCard(root / "card", error)) << error;
    // A directory is listed in no particular order; the set sorts the names so that they can be
    // compared as a whole.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "card")) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"00101L00.CSV", "90315A07.CSV", "90315A08.CSV", "90316B01.CSV", "91231C12.CSV",
                                            "ALARMS.LOG", "ARCHIVE", "DATALOG.CSV", "EMPTY.CSV", "LOGO.BMP", "README.TXT",
                                            "SETTINGS.INI", "TRENDMS.CSV"}));
    EXPECT_EQ(fs::file_size(root / "card" / "EMPTY.CSV"), 0u);
    EXPECT_TRUE(fs::is_directory(root / "card" / "ARCHIVE"));
    EXPECT_FALSE(fs::is_empty(root / "card" / "ARCHIVE"));
    // Nothing under the name "card.part" may be left beside the finished card.
    EXPECT_FALSE(fs::exists(root / "card.part"));
    // The five are 00101L00, 90315A07, 90315A08, 90316B01 and 91231C12.
    EXPECT_GE(std::count_if(names.begin(), names.end(), IsAutoFolderName), 5);

    // A card is written once: an existing folder is left alone.
    EXPECT_FALSE(qorsim::WriteDemoCard(root / "card", error));
    EXPECT_NE(error.find("exists"), std::string::npos);
}

TEST(DemoCard, DataLogsHaveAHeaderAndRecordsOfOneLength)
{
    bool sawMilliseconds = false;
    bool sawOnOff = false;
    std::uint32_t most = 0;
    for (const qorsim::DemoLog& log : qorsim::DemoLogs()) {
        SCOPED_TRACE(log.name);
        const std::string text = qorsim::DemoLogText(log);
        EXPECT_EQ(text, qorsim::DemoLogText(log));  // the same every time
        const std::vector<std::string> lines = Lines(text);
        ASSERT_EQ(lines.size(), log.records + 1);
        EXPECT_EQ(lines[0].rfind("date,time,", 0), 0u);
        // Date and time come before the tags, so n tags make n + 2 columns and n + 1 commas.
        EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), static_cast<long>(log.tags.size()) + 1);
        // The length includes the line feed. The division below needs that to come out at the
        // number of records.
        const std::size_t length = lines[1].size();
        for (std::size_t i = 2; i < lines.size(); ++i) ASSERT_EQ(lines[i].size(), length) << "record " << i;
        // The reader's arithmetic: records from the file size, the header and the record length.
        EXPECT_EQ((text.size() - lines[0].size()) / length, log.records);

        std::istringstream first(lines[1]);
        std::string date, time;
        std::getline(first, date, ',');
        std::getline(first, time, ',');
        EXPECT_EQ(std::count(date.begin(), date.end(), '/'), 2);
        EXPECT_EQ(date.substr(0, 2), (log.month < 10 ? "0" : "") + std::to_string(log.month));
        // Three colons make four parts, the fourth being the milliseconds.
        const long parts = std::count(time.begin(), time.end(), ':') + 1;
        EXPECT_EQ(parts, log.milliseconds ? 4 : 3);
        sawMilliseconds = sawMilliseconds || parts == 4;
        // Only the first record is searched. " on" carries a blank to be as wide as "off", which
        // keeps the records at one length.
        sawOnOff = sawOnOff || lines[1].find(",off") != std::string::npos || lines[1].find(", on") != std::string::npos;
        most = std::max(most, log.records);
    }
    // These three hold for the set of logs as a whole, not for each log.
    EXPECT_TRUE(sawMilliseconds);
    EXPECT_TRUE(sawOnOff);
    EXPECT_GE(most, 100000u);
}

// The large log is a plant's tank, not noise: smooth levels, a pump and a valve that switch now
// and then, a flow that follows the pump, an alarm only while the tank runs low, a temperature
// that follows the day.
TEST(DemoCard, TheLargeLogCarriesATanksProcessSignals)
{
    const std::vector<qorsim::DemoLog> logs = qorsim::DemoLogs();
    const auto log = std::find_if(logs.begin(), logs.end(), [](const qorsim::DemoLog& l) { return l.name == "DATALOG.CSV"; });
    // Must stop the test here, because the iterator is dereferenced next.
    ASSERT_NE(log, logs.end());
    ASSERT_TRUE(log->tank);
    const std::vector<std::string> lines = Lines(qorsim::DemoLogText(*log));
    // The parsing below takes the fields by position, so it depends on exactly this order of
    // columns.
    ASSERT_EQ(lines[0], "date,time,Flow,Level,Tank_Temp,Pump,Valve,Alarm\n");

    struct Record {
        int hour = 0;
        double flow = 0, level = 0, temperature = 0;
        bool pump = false, valve = false, alarm = false;
    };
    std::vector<Record> records;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::istringstream fields(lines[i]);
        std::string date, time, flow, level, temperature, pump, valve, alarm;
        std::getline(fields, date, ',');
        std::getline(fields, time, ',');
        std::getline(fields, flow, ',');
        std::getline(fields, level, ',');
        std::getline(fields, temperature, ',');
        std::getline(fields, pump, ',');
        std::getline(fields, valve, ',');
        // The last field is read up to the line feed, not a comma; otherwise the line feed would
        // stay in the text and " on" would not match.
        std::getline(fields, alarm, '\n');
        records.push_back({std::stoi(time.substr(0, 2)), std::stod(flow), std::stod(level), std::stod(temperature),
                           pump == " on", valve == " on", alarm == " on"});
    }
    int pumpChanges = 0, valveChanges = 0, alarmChanges = 0;
    // The extremes start at the opposite ends of a percentage, so the first record replaces both.
    double lowest = 100, highest = 0, steepest = 0;
    double afternoon = 0, night = 0;
    int afternoons = 0, nights = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        // Flow must be above zero exactly while the pump is on, in both directions.
        ASSERT_EQ(r.flow > 0, r.pump) << "record " << i + 1;
        if (r.alarm) {
            ASSERT_LE(r.level, 15.1) << "record " << i + 1;  // cleared above 15 %, read to ±0.05
        }
        lowest = std::min(lowest, r.level);
        highest = std::max(highest, r.level);
        // All records from 15:00 to 15:59 are summed here, and those from 03:00 to 03:59 below;
        // the averages are taken at the end.
        if (r.hour == 15) afternoon += r.temperature, ++afternoons;
        if (r.hour == 3) night += r.temperature, ++nights;
        // The first record counts for the extremes and averages above but has no predecessor to
        // compare with.
        if (i == 0) continue;
        const Record& before = records[i - 1];
        pumpChanges += r.pump != before.pump;
        valveChanges += r.valve != before.valve;
        alarmChanges += r.alarm != before.alarm;
        steepest = std::max(steepest, std::fabs(r.level - before.level));
    }
    // Cycles of hours, not of seconds: a few dozen switches in 150,000 records.
    EXPECT_GE(pumpChanges, 10);
    EXPECT_LE(pumpChanges, 200);
    EXPECT_GE(valveChanges, 10);
    EXPECT_LE(valveChanges, 200);
    // Two changes are one alarm that comes on and clears again.
    EXPECT_GE(alarmChanges, 2);
    EXPECT_LE(alarmChanges, 40);
    EXPECT_LT(steepest, 1.0);
    EXPECT_GT(highest - lowest, 60);
    // The sums are doubles, so an hour without records gives 0.0 / 0, which is no number, and the
    // comparison fails instead of passing unnoticed.
    EXPECT_GT(afternoon / afternoons, night / nights + 4);
}
