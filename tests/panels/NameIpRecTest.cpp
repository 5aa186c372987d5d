/*
 * Checks one record of the panel list as text: a name, an IPv4 address and a port, separated by
 * bars. Writing is held to exact bytes, while reading is lenient about line ends, extra fields and
 * odd numbers, and refuses only lines that lack a needed part.
 */
#include "panels/NameIpRec.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct Parsed {
    bool ok;
    std::string name;
    std::array<std::uint8_t, 4> address;
    std::int32_t port;
};

// Each call parses into a new record, so no field can be left over from an earlier line.
Parsed ReadOne(const std::string& bytes)
{
    std::istringstream in(bytes);
    CNameIpRec rec;
    const bool ok = rec.ReadLine(in);
    return {ok, rec.m_strName, rec.m_ipAddress, rec.m_nPort};
}

}  // namespace

// Reset puts the port back to 10001 rather than to 0, the same as in a newly made record.
TEST(NameIpRec, NewAndResetRecordsAreEmptyWithTheDefaultPort)
{
    CNameIpRec rec("Press", {1, 2, 3, 4}, 502);
    rec.Reset();
    EXPECT_EQ(rec.m_strName, "");
    EXPECT_EQ(rec.GetIpText(), "0.0.0.0");
    EXPECT_EQ(rec.m_nPort, 10001);
    EXPECT_EQ(CNameIpRec().m_nPort, 10001);
}

TEST(NameIpRec, WriteLineGivesTheFileLineWithItsCrCrLfEnd)
{
    std::ostringstream out;
    CNameIpRec("Press 4", {192, 168, 1, 20}, 10001).WriteLine(out);
    // An empty name leaves the line starting with a bar, and a negative port is written as it
    // stands.
    CNameIpRec("", {10, 0, 0, 255}, -1).WriteLine(out);
    EXPECT_EQ(out.str(), "Press 4|192.168.1.20|10001|\r\r\n"
                         "|10.0.0.255|-1|\r\r\n");
}

// The closing bar is optional, and fields after the port are ignored.
TEST(NameIpRec, ReadLineParsesLinesWithAnyLineEnd)
{
    const std::array<std::uint8_t, 4> press{192, 168, 1, 20};
    const char* same[] = {
        "Press 4|192.168.1.20|10001|\r\r\n",
        "Press 4|192.168.1.20|10001|\r\n",
        "Press 4|192.168.1.20|10001|\n",
        "Press 4|192.168.1.20|10001|",
        "Press 4|192.168.1.20|10001",
        "Press 4|192.168.1.20|10001\r\r\n",
        "Press 4|192.168.1.20|10001|extra|fields\n",
    };
    for (const char* line : same) {
        const Parsed p = ReadOne(line);
        EXPECT_TRUE(p.ok) << line;
        EXPECT_EQ(p.name, "Press 4") << line;
        EXPECT_EQ(p.address, press) << line;
        EXPECT_EQ(p.port, 10001) << line;
    }
}

TEST(NameIpRec, ReadLineReadsNumbersLeniently)
{
    struct Case {
        const char* line;
        std::array<std::uint8_t, 4> address;
        std::int32_t port;
    };
    // Address parts keep only their low byte, so 300 becomes 300 - 256 = 44 and -1 becomes 255.
    // Reading stops at the first character that is not part of the number: "9z" gives 9 and "x8"
    // gives 0. A fifth part is dropped, and a port too large for 32 bits stops at 2147483647.
    const Case cases[] = {
        {"Plant|10.0.0.1|502\n", {10, 0, 0, 1}, 502},
        {"A|256.1.2.3|1|\n", {0, 1, 2, 3}, 1},
        {"A|300.-1.2.3|1|\n", {44, 255, 2, 3}, 1},
        {"A|1.2.3.4.5|1|\n", {1, 2, 3, 4}, 1},
        {"A| 7.x8.9z.|1|\n", {7, 0, 9, 0}, 1},
        {"A|1.2.3.4|port|\n", {1, 2, 3, 4}, 0},
        {"A|1.2.3.4||\n", {1, 2, 3, 4}, 0},
        {"A|1.2.3.4|99999999999|\n", {1, 2, 3, 4}, 2147483647},
    };
    for (const Case& c : cases) {
        const Parsed p = ReadOne(c.line);
        EXPECT_TRUE(p.ok) << c.line;
        EXPECT_EQ(p.address, c.address) << c.line;
        EXPECT_EQ(p.port, c.port) << c.line;
    }
}

TEST(NameIpRec, ReadLineRejectsLinesWithoutARecord)
{
    const char* lines[] = {
        "\n", "\r\n", "", "Name|1.2.3.4\n", "Name|1.2.3|10001|\n", "no separators at all\n", "|||\n",
    };
    for (const char* line : lines) EXPECT_FALSE(ReadOne(line).ok) << '"' << line << '"';
}

TEST(NameIpRec, ReadLineConsumesExactlyOneLine)
{
    std::istringstream in("A|1.1.1.1|1|\r\r\nB|2.2.2.2|2|\r\r\n");
    CNameIpRec rec;
    ASSERT_TRUE(rec.ReadLine(in));
    EXPECT_EQ(rec.m_strName, "A");
    // If the first read left any of its CR CR LF behind, this one would meet a blank line and
    // fail.
    ASSERT_TRUE(rec.ReadLine(in));
    EXPECT_EQ(rec.m_strName, "B");
    EXPECT_EQ(rec.m_nPort, 2);
}

// Address and port must match exactly, and so must spaces in the name, as the last line shows.
TEST(NameIpRec, IsSameIgnoresLetterCaseOfTheNameOnly)
{
    const CNameIpRec a("Press 4", {10, 0, 0, 1}, 10001);
    EXPECT_TRUE(a.IsSame(CNameIpRec("PRESS 4", {10, 0, 0, 1}, 10001)));
    EXPECT_FALSE(a.IsSame(CNameIpRec("Press 4", {10, 0, 0, 1}, 10002)));
    EXPECT_FALSE(a.IsSame(CNameIpRec("Press 4", {10, 0, 0, 2}, 10001)));
    EXPECT_FALSE(a.IsSame(CNameIpRec("Press 4 ", {10, 0, 0, 1}, 10001)));
}
