/*
 * Checks how one entry of a memory card listing is held, classified, dated and read from raw
 * bytes. The first tests build entries by hand with Entry and ask them, or a listing of them, for
 * their answers. The last two build byte replies instead and run them through the two parsers, one
 * for command replies and one for fixed-layout packets. Both parsers yield a DIR_DATA, so the same
 * name, size text and formatted date are compared in each. The tests share no state.
 */
#include "card/CardListEntry.h"
#include "card/DirData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DIR_DATA Entry(std::string name, std::string size)
{
    DIR_DATA e;
    e.m_strName = std::move(name);
    e.m_strSize = std::move(size);
    return e;
}

// The text comes from a string view and the rest as numbers, so a test has to put the NUL that
// ends a name at the head of the tail; a literal passed as text stops before its own NUL.
std::vector<std::uint8_t> Bytes(std::string_view text, std::initializer_list<std::uint8_t> tail = {})
{
    std::vector<std::uint8_t> b(text.begin(), text.end());
    b.insert(b.end(), tail);
    return b;
}

}  // namespace

TEST(DirData, DirectoriesAndCsvFilesFollowTheSizeTextAndTheFirstCsvSuffix)
{
    struct Case {
        const char* name;
        const char* size;
        bool directory;
        bool csv;
    };
    // The size text decides first: "0" or "<DIR>", even with blanks around it, makes a directory,
    // and a directory is not a CSV file whatever its name. "00" and "" are ordinary sizes. The
    // first ".csv", in either case, must end the name and have something before it, so "a.csv.csv"
    // fails because its first match is in the middle.
    const Case cases[] = {
        {"log.csv", "10", false, true},   {"A.CSV", "1", false, true},        {"DATA.Csv", "-5", false, true},
        {".csv", "5", false, false},      {"a.csv.csv", "5", false, false},   {"a.csvx", "5", false, false},
        {"DATA.CSV", "0", true, false},   {"SUB", "<DIR>", true, false},      {"X.CSV", " <DIR> ", true, false},
        {"Y.CSV", "00", false, true},     {"Z.CSV", "", false, true},         {"noext", "7", false, false},
    };
    for (const Case& c : cases) {
        const DIR_DATA e = Entry(c.name, c.size);
        EXPECT_EQ(e.IsDirectory(), c.directory) << c.name << " " << c.size;
        EXPECT_EQ(e.IsCsvFile(), c.csv) << c.name << " " << c.size;
    }
}

TEST(DirData, KeepsThePanelsOrderAndAnswersOutOfRangeWithAnEmptyEntry)
{
    CDirData listing;
    listing.Add(Entry("B.CSV", "2"));
    listing.Add(Entry("A.CSV", "1"));
    ASSERT_EQ(listing.GetCount(), 2);
    EXPECT_EQ(listing.GetAt(0).m_strName, "B.CSV");
    EXPECT_EQ(listing.GetAt(1).m_strName, "A.CSV");
    // -1 lies just before the first entry and 2 just past the last of two. The entry returned has
    // a valid date, the zero day of the OLE calendar, so a valid date alone does not show that an
    // entry exists.
    for (int index : {-1, 2, 1000}) {
        const DIR_DATA e = listing.GetAt(index);
        EXPECT_TRUE(e.m_strName.empty() && e.m_strSize.empty());
        EXPECT_TRUE(e.m_dateTime.IsValid());
        EXPECT_EQ(FormatCardDateTime(e.m_dateTime), "Sat, Dec 30, 1899, 00:00:00");
    }
    listing.RemoveAll();
    EXPECT_EQ(listing.GetCount(), 0);
}

TEST(CardDateTime, IsValidOnlyForExistingSecondsInTheYears100To9999)
{
    struct Case {
        int y, mo, d, h, mi, s;
        const char* text;
    };
    // The rows sit on the edges of each field: 2020 has a February 29 and 1900 has none, being
    // divisible by 100 but not by 400. Hour 24, minute 60 and second 60 are each one too many. The
    // day is padded to two digits, the year is not.
    const Case cases[] = {
        {2021, 2, 28, 13, 45, 9, "Sun, Feb 28, 2021, 13:45:09"},
        {2020, 2, 29, 0, 0, 0, "Sat, Feb 29, 2020, 00:00:00"},
        {2019, 10, 8, 6, 35, 28, "Tue, Oct 08, 2019, 06:35:28"},
        {100, 1, 1, 0, 0, 0, "Fri, Jan 01, 100, 00:00:00"},
        {9999, 12, 31, 23, 59, 59, "Fri, Dec 31, 9999, 23:59:59"},
        {2021, 2, 30, 13, 45, 9, "Invalid DateTime"},
        {1900, 2, 29, 0, 0, 0, "Invalid DateTime"},
        {99, 12, 31, 0, 0, 0, "Invalid DateTime"},
        {10000, 1, 1, 0, 0, 0, "Invalid DateTime"},
        {0, 0, 0, 0, 0, 0, "Invalid DateTime"},
        {2021, 13, 1, 0, 0, 0, "Invalid DateTime"},
        {2021, 4, 31, 0, 0, 0, "Invalid DateTime"},
        {2021, 1, 1, 24, 0, 0, "Invalid DateTime"},
        {2021, 1, 1, 0, 60, 0, "Invalid DateTime"},
        {2021, 1, 1, 0, 0, 60, "Invalid DateTime"},
    };
    for (const Case& c : cases) {
        const CCardDateTime t = CCardDateTime::FromFields(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(FormatCardDateTime(t), c.text) << c.y << "-" << c.mo << "-" << c.d;
    }
    // Day 28 is greater than day 1, so this holds only if the month is compared before the day.
    EXPECT_LT(CCardDateTime::FromFields(2021, 2, 28, 13, 45, 9), CCardDateTime::FromFields(2021, 3, 1, 0, 0, 0));
    EXPECT_LT(CCardDateTime::FromFields(2021, 2, 28, 13, 45, 9), CCardDateTime::FromFields(2021, 2, 28, 13, 45, 10));
}

TEST(CardListEntry, CommandEntriesParseNameSizeAndDateAndReadMissingBytesAsZero)
{
    // The name, NUL, size 00 00 01 00, hour 13, minute 45, second 9, day 28, month 2, year 07 E5.
    const auto log = Bytes("LOG1.CSV", {0, 0x00, 0x00, 0x01, 0x00, 13, 45, 9, 28, 2, 0x07, 0xE5});
    DIR_DATA e = ParseCommandListEntry(log);
    EXPECT_EQ(e.m_strName, "LOG1.CSV");
    EXPECT_EQ(e.m_strSize, "256");
    EXPECT_EQ(FormatCardDateTime(e.m_dateTime), "Sun, Feb 28, 2021, 13:45:09");

    // February 30 spoils the date alone; the name is still read.
    e = ParseCommandListEntry(Bytes("LOG1.CSV", {0, 0x00, 0x00, 0x01, 0x00, 13, 45, 9, 30, 2, 0x07, 0xE5}));
    EXPECT_EQ(e.m_strName, "LOG1.CSV");
    EXPECT_FALSE(e.m_dateTime.IsValid());

    // Blanks and tabs around the name are dropped. Four FF bytes read as a signed 32-bit number
    // give -1, and the data ends before the date, whose zero fields make it invalid.
    e = ParseCommandListEntry(Bytes(" \tPADDED.CSV  ", {0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(e.m_strName, "PADDED.CSV");
    EXPECT_EQ(e.m_strSize, "-1");
    EXPECT_FALSE(e.m_dateTime.IsValid());

    // Cut inside the size: the missing low bytes read as 0.
    e = ParseCommandListEntry(Bytes("A", {0, 0x00, 0x01}));
    // 00 01 followed by two assumed zeros is 00 01 00 00, high byte first, which is 65536.
    EXPECT_EQ(e.m_strSize, "65536");

    // No NUL at all: the whole data is the name.
    const std::string longName(254, 'N');
    e = ParseCommandListEntry(Bytes(longName));
    EXPECT_EQ(e.m_strName, longName);
    EXPECT_EQ(e.m_strSize, "0");
}

TEST(CardListEntry, PacketEntriesTakeAtMost32NameCharactersAndTheFixedFields)
{
    std::vector<std::uint8_t> reply(255, 0);
    reply[0] = 0x71;
    reply[1] = 0x14;
    const std::string name(32, 'Q');  // fills the field: no NUL before the size
    std::copy(name.begin(), name.end(), reply.begin() + 6);
    const std::uint8_t fields[] = {0x00, 0x00, 0x01, 0x00, 0xAA, 0xBB, 0xCC, 0xDD, 13, 45, 9, 28, 2, 0x07, 0xE5};
    // The name takes offsets 6 to 37 and the size 38 to 41. The four bytes AA to DD at 42 to 45
    // must be skipped, so the hour is at 46 and the year at 51 and 52.
    std::copy(std::begin(fields), std::end(fields), reply.begin() + 38);
    DIR_DATA e = ParsePacketListEntry(reply);
    EXPECT_EQ(e.m_strName, name);
    EXPECT_EQ(e.m_strSize, "256");
    EXPECT_EQ(FormatCardDateTime(e.m_dateTime), "Sun, Feb 28, 2021, 13:45:09");

    // A reply that ends early reads as zeros: the name stops there, size 0, invalid date.
    e = ParsePacketListEntry(std::span(reply).first(8));
    // Eight bytes leave offsets 6 and 7 for the name, hence two letters.
    EXPECT_EQ(e.m_strName, "QQ");
    EXPECT_EQ(e.m_strSize, "0");
    EXPECT_FALSE(e.m_dateTime.IsValid());
}
