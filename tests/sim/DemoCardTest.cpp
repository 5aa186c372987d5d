#include "sim/DemoCard.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start + 1));
    EXPECT_EQ(start, text.size()) << "the last line has no line feed";
    return lines;
}

bool Digits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The automatic-folder format: year digit, month 01-12, day 01-31, line, batch.
bool IsAutoFolderName(const std::string& name)
{
    const std::string stem = name.substr(0, name.rfind('.'));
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
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "card")) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"00101L00.CSV", "90315A07.CSV", "90315A08.CSV", "90316B01.CSV", "91231C12.CSV",
                                            "ALARMS.LOG", "ARCHIVE", "DATALOG.CSV", "EMPTY.CSV", "LOGO.BMP", "README.TXT",
                                            "SETTINGS.INI", "TRENDMS.CSV"}));
    EXPECT_EQ(fs::file_size(root / "card" / "EMPTY.CSV"), 0u);
    EXPECT_TRUE(fs::is_directory(root / "card" / "ARCHIVE"));
    EXPECT_FALSE(fs::is_empty(root / "card" / "ARCHIVE"));
    EXPECT_FALSE(fs::exists(root / "card.part"));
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
        EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), static_cast<long>(log.tags.size()) + 1);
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
        const long parts = std::count(time.begin(), time.end(), ':') + 1;
        EXPECT_EQ(parts, log.milliseconds ? 4 : 3);
        sawMilliseconds = sawMilliseconds || parts == 4;
        sawOnOff = sawOnOff || lines[1].find(",off") != std::string::npos || lines[1].find(", on") != std::string::npos;
        most = std::max(most, log.records);
    }
    EXPECT_TRUE(sawMilliseconds);
    EXPECT_TRUE(sawOnOff);
    EXPECT_GE(most, 100000u);
}
