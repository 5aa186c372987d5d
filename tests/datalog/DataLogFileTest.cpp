// The data-log reader against a file served from memory: the header rules, record arithmetic,
// which records a read request fetches, what a damaged or faulty block leaves in the cache,
// progress, stopping, failures and their texts, and the record-set text.

#include "datalog/DataLogFile.h"
#include "datalog/ReadChoice.h"
#include "datalog/ViewerTexts.h"
#include "tests/datalog/LogFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using logtest::Block;
using logtest::FakeLogSource;
using logtest::LogText;
using logtest::RecordLine;

// Every cached record is whole and sits under its true index.
void ExpectTrueRecords(const CRecordCache& cache, bool crlf = false)
{
    // Comparing with the line generated for the record's own index catches a whole record stored
    // under a wrong index, which a check of its form alone would miss. The fields are checked as
    // well because the cache keeps their ranges apart from the line text.
    for (const CRecordView record : cache) {
        EXPECT_EQ(record.Line(), RecordLine(record.Index(), crlf)) << "record " << record.Index();
        // An assertion, because Field(2) below needs the field to exist. It leaves this function
        // only; the calling test goes on.
        ASSERT_EQ(record.FieldCount(), 4u);
        EXPECT_EQ(std::stoul(std::string(record.Field(2))), record.Index());
    }
}

// A reader on an in-memory file together with the cache it fills. Tests change `source` between
// calls to play a panel whose file or answers change.
struct Reader {
    explicit Reader(std::string content) : source(std::move(content)), reader(&source, cache)
    {
        // The source watches the reader's progress from here on. A test that sets its own progress
        // object replaces this watcher.
        reader.SetProgress(source.Watcher());
    }
    // Opening is left to the test, so that faults can be set up before it.
    bool Open() { return reader.Open("LOG.CSV"); }
    ReadResult Read(ReadMode mode, std::uint32_t count, std::uint32_t index = 0)
    {
        // The count is state of the reader and has to be set before the request that uses it.
        // ReadMode::All does not depend on it, which is why tests pass 0 there.
        reader.SetReadCount(count);
        return reader.ReadRecords(mode, index);
    }

    // The cached indices as the viewer shows them.
    std::string Set() const { return RecordSetText(cache.IndexRanges()); }

    // The order of these three matters: members are built in the order of declaration, and
    // `reader` is given the address of `source` and a reference to `cache`. Being last, it is also
    // destroyed first.
    FakeLogSource source;
    CRecordCache cache;
    CDataLogFile reader;
};

// One text covers the refusals by content. Failures to open or read have texts of their own, which
// carry the source's reason.
const std::string kNotADataLog =
    "LOG.CSV is not a data-log file: it needs a header line starting with date and time, then records of one length.";

// For a file that is refused, `records` is still compared and has to be 0, while `recordLength` is
// not looked at.
struct HeaderCase {
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

    const char* name;
    std::string content;
    bool opens;
    std::uint32_t records;
    std::uint32_t recordLength;
};

class HeaderRulesTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderRulesTest, OpensOnlyADataLogAndSaysWhyNot)
{
    Reader r(GetParam().content);
    EXPECT_EQ(r.Open(), GetParam().opens);
    // Success has to leave the error text empty, so a caller can tell the outcome from the text
    // too.
    EXPECT_EQ(r.reader.GetErrorText(), GetParam().opens ? "" : kNotADataLog);
    EXPECT_EQ(r.reader.IsOpen(), GetParam().opens);
    EXPECT_EQ(r.source.IsOpen(), GetParam().opens) << "a refused file is closed on the panel";
    EXPECT_EQ(r.reader.GetRecordCount(), GetParam().records);
    if (GetParam().opens) {
        EXPECT_EQ(r.reader.GetRecordLength(), GetParam().recordLength);
    }
}

// Two lines of 22 bytes, line feed included: 10 for the date, 8 for the time, 1 for the value, two
// commas and the line feed.
const std::string kTwo = "01/02/2021,10:00:00,1\n01/02/2021,10:00:01,2\n";

// Two complete lines of equal length have to follow the header, which is why one record, or one
// and a part of the next, is refused. Equal length alone is not enough: lines of 2 bytes are too
// short. The header needs a third column after date and time. A carriage return belongs to the
// record and makes 22 bytes 23, and a partial line at the end does not raise the count.
INSTANTIATE_TEST_SUITE_P(
    Files, HeaderRulesTest,
    ::testing::Values(
        HeaderCase{"DateAndTimeAnyCaseWithBlanks", " Date , TIME ,Flow\n" + kTwo, true, 2, 22},
        HeaderCase{"QuotedColumnNames", "\"date\",\"time\",\"Flow\"\n" + kTwo, true, 2, 22},
        HeaderCase{"TimeBeforeDate", "time,date,Flow\n" + kTwo, false, 0, 0},
        HeaderCase{"OnlyDateAndTime", "date,time\n" + kTwo, false, 0, 0},
        HeaderCase{"HeaderOnly", "date,time,Flow\n", false, 0, 0},
        HeaderCase{"HeaderAndOneRecord", "date,time,Flow\n01/02/2021,10:00:00,1\n", false, 0, 0},
        HeaderCase{"OneRecordAndAPartOfTheNext", "date,time,Flow\n01/02/2021,10:00:00,1\n01/02", false, 0, 0},
        HeaderCase{"SecondRecordLonger", "date,time,Flow\n01/02/2021,10:00:00,1\n01/02/2021,10:00:01,22\n", false, 0,
                   0},
        HeaderCase{"RecordsTooShort", "date,time,Flow\n1\n2\n3\n", false, 0, 0},
        HeaderCase{"PartialLastRecordNotCounted", "date,time,Flow\n" + kTwo + "01/02/2021,10:0", true, 2, 22},
        HeaderCase{"CarriageReturnsCount", "date,time,Flow\r\n01/02/2021,10:00:00,1\r\n01/02/2021,10:00:01,2\r\n",
                   true, 2, 23},
        // An empty line is a line: skipping it would put every record one line off its index.
        HeaderCase{"EmptyFirstLine", "\ndate,time,Flow\n" + kTwo, false, 0, 0},
        HeaderCase{"EmptyLineAfterTheFirstRecord", "date,time,Flow\n01/02/2021,10:00:00,1\n\n01/02/2021,10:00:01,2\n",
                   false, 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DataLogFileTest, RecordOffsetsFollowFromHeaderAndRecordLength)
{
    // A 30-byte header, records of 40 bytes, five of them and 17 bytes of a sixth.
    std::string text = "date,time,A,B,C,D,E,F,G,H,I,JJ\n";
    // 30 characters and the line feed. The offsets below are computed from this number, so the
    // test ends here if the header text is changed without them.
    ASSERT_EQ(text.size(), 31u);
    for (int i = 1; i <= 6; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "01/02/2021,10:00:0%d,1,2,3,4,5,6,7,8,9,%d\n", i, i);
        text += line;
    }
    // Cuts the sixth record after 17 of its 40 bytes. The size is then 248, and (248 - 31) / 40
    // gives 5 records with the 17 bytes left over.
    text.resize(31 + 40 * 5 + 17);
    Reader r(text);
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.reader.GetRecordLength(), 40u);
    EXPECT_EQ(r.reader.GetRecordCount(), 5u);
    // Drops the seeks made while opening, so that the list below holds those of the request alone:
    // 190 for the refresh and 110 for record 3.
    r.source.startSeeks.clear();
    r.Read(ReadMode::AtIndex, 1, 3);
    // The refresh reads record 5, then the request record 3, each from the byte before it.
    EXPECT_EQ(r.source.startSeeks, (std::vector<std::int32_t>{31 + 4 * 40 - 1, 111 - 1}));
    // The refresh has read record 5 as well, but that record must not enter the cache: the request
    // was for record 3.
    ASSERT_EQ(r.cache.Size(), 1u);
    EXPECT_EQ(r.cache.Front().Field(11), "3");
}

TEST(DataLogFileTest, RefusedOrEmptyFileIsReportedWithTheSourcesText)
{
    Reader empty("");
    // Set before opening, since the reader appends the source's text as a second line of its own
    // message.
    empty.source.errorText = "the panel's reason";
    EXPECT_FALSE(empty.Open());
    EXPECT_EQ(empty.reader.GetErrorText(), "Unable to open file LOG.CSV\nthe panel's reason");

    Reader unreadable(LogText(5));
    // The very first read fails, so the file opens at the source but its header cannot be read.
    // The message says "read" instead of "open", and ends in a bare line feed because the source
    // has no text.
    unreadable.source.failReadAfter = 0;
    EXPECT_FALSE(unreadable.Open());
    EXPECT_EQ(unreadable.reader.GetErrorText(), "Unable to read file LOG.CSV\n");
    EXPECT_FALSE(unreadable.reader.IsOpen());
    EXPECT_EQ(unreadable.source.closes, 1u);
    // A closed reader does nothing and cannot be opened again.
    unreadable.source.failReadAfter.reset();
    // The source would answer again by now; it is the reader that stays closed after its failed
    // opening.
    EXPECT_FALSE(unreadable.Open());
    EXPECT_EQ(unreadable.Read(ReadMode::All, 0), ReadResult::Failed);
    EXPECT_EQ(unreadable.reader.GetErrorText(), "Unable to open file LOG.CSV\n");
    // The old entry shows that a closed reader returns 0 and leaves the caller's vector as it was.
    std::vector<std::string> columns = {"kept"};
    EXPECT_EQ(unreadable.reader.GetColumnNames(columns), 0);
    EXPECT_EQ(columns, std::vector<std::string>{"kept"});
    EXPECT_EQ(unreadable.reader.GetRecordCount(), 0u);
    // Still the one failed read from the first attempt: none of the calls since then reached the
    // source.
    EXPECT_EQ(unreadable.source.reads, 1u);
}

TEST(DataLogFileTest, FileWithoutLineFeedsIsNotReadBeyondTheHeaderBound)
{
    // 4 MiB without a line feed: a reader that looked for the end of the header without a bound
    // would fetch the whole file over the link.
    Reader r(std::string(4 * 1024 * 1024, 'x'));
    EXPECT_FALSE(r.Open());
    EXPECT_EQ(r.reader.GetErrorText(), kNotADataLog);
    // The bound is checked between reads, so the last read may pass it by less than one chunk of
    // 254 bytes. The check after this one makes sure that the reader does not give up early.
    EXPECT_LT(r.source.bytesRead, CDataLogFile::kMaxHeaderBytes + 254);
    EXPECT_GE(r.source.bytesRead, CDataLogFile::kMaxHeaderBytes);
}

TEST(DataLogFileTest, OpenKeepsHeaderColumnsAndTheFirstRecordsTime)
{
    Reader r(LogText(50, true));
    ASSERT_TRUE(r.Open());
    // The header keeps its carriage return and loses only the line feed, so that adding one gives
    // back the file's first line. The column names below are trimmed.
    EXPECT_EQ(r.reader.GetHeader(), "date,time,Index,Flow\r");
    std::vector<std::string> columns;
    EXPECT_EQ(r.reader.GetColumnNames(columns), 4);
    EXPECT_EQ(columns, (std::vector<std::string>{"date", "time", "Index", "Flow"}));
    // Known from opening alone, before a request has put a record into the cache.
    EXPECT_EQ(r.reader.FormatRecordTime(r.reader.GetFirstRecordTime()), "Mon, Feb 01, 2021, 10:00:01");
    r.Read(ReadMode::Last, 10);
    EXPECT_EQ(r.reader.FormatRecordTime(r.reader.GetLastRecordTime()), "Mon, Feb 01, 2021, 10:00:50");
    EXPECT_EQ(r.Set(), "(41 - 50)");
    ExpectTrueRecords(r.cache, true);
    EXPECT_EQ(r.cache.Back().Field(3), "5.00") << "the carriage return is trimmed from the last field";
}

// Which records a request reads, with some of the window already cached.
struct WindowCase {
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

    // In `read` and `cachedBefore` a block is its first index and a number of records. The number
    // is what is asked for and may go beyond the end of the file.
    const char* name;
    std::uint32_t records;
    std::vector<Block> cachedBefore;  // read as blocks before the request
    ReadMode mode;
    std::uint32_t count;
    std::uint32_t index;
    std::vector<Block> read;
    std::string recordSet;
};

class WindowRulesTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowRulesTest, ReadsOnlyWhatTheCacheLacksAtTheWindowsEnds)
{
    const WindowCase& c = GetParam();
    Reader r(LogText(c.records));
    ASSERT_TRUE(r.Open());
    // StoreRecords reads the block directly, without the window rules or the refresh of a request,
    // so the cache can be given gaps on purpose.
    for (const Block& b : c.cachedBefore) r.reader.StoreRecords(b.first, b.records);
    // TakeBlocks hands the noted blocks over and empties the list. Without this call the preparing
    // reads would count as the request's.
    r.source.TakeBlocks();
    r.Read(c.mode, c.count, c.index);
    EXPECT_EQ(r.source.TakeBlocks(), c.read);
    EXPECT_EQ(r.Set(), c.recordSet);
    ExpectTrueRecords(r.cache);
}

// A window is first moved into the file: index 95 with count 10 of 100 records starts at 91.
// Cached records are then trimmed from both ends and the rest is read as one block, so with 1 - 3,
// 5 and 8 - 10 cached, records 4 to 7 are read and 5 is not stored twice. A count above the file's
// is not cut: 50 records of a file of 20 are asked for as 1 to 50, and record 20, not being at the
// window's end, is not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Requests, WindowRulesTest,
    ::testing::Values(
        WindowCase{"LastTenOfFiveReadsFromOne", 5, {}, ReadMode::Last, 10, 0, {{1, 10}}, "(1 - 5)"},
        WindowCase{"LastTen", 100, {}, ReadMode::Last, 10, 0, {{91, 10}}, "(91 - 100)"},
        WindowCase{"FirstTen", 100, {}, ReadMode::First, 10, 0, {{1, 10}}, "(1 - 10)"},
        WindowCase{"All", 30, {{5, 3}}, ReadMode::All, 2, 0, {{1, 30}}, "(1 - 30)"},
        WindowCase{"AtIndexClampedIntoTheCachedEnd", 100, {{91, 10}}, ReadMode::AtIndex, 10, 95, {}, "(91 - 100)"},
        WindowCase{"CachedEndsTrimmedGapRead", 100, {{1, 3}, {8, 3}}, ReadMode::First, 10, 0, {{4, 4}},
                   "(1 - 10)"},
        WindowCase{"CachedRecordInsideTheGapReadAgain", 100, {{1, 3}, {5, 1}, {8, 3}}, ReadMode::First, 10, 0,
                   {{4, 4}}, "(1 - 10)"},
        WindowCase{"OnlyTheNewEnd", 100, {{1, 10}}, ReadMode::AtIndex, 10, 3, {{11, 2}}, "(1 - 12)"},
        WindowCase{"AtTheRecordCount", 100, {}, ReadMode::AtIndex, 10, 100, {{91, 10}}, "(91 - 100)"},
        WindowCase{"SingleRecord", 100, {}, ReadMode::AtIndex, 1, 5, {{5, 1}}, "(5)"},
        WindowCase{"AtIndexZero", 100, {}, ReadMode::AtIndex, 5, 0, {{1, 5}}, "(1 - 5)"},
        WindowCase{"AtIndexNearTheEnd", 100, {}, ReadMode::AtIndex, 10, 96, {{91, 10}}, "(91 - 100)"},
        WindowCase{"CountBeyondTheFileStartsAtOne", 20, {{20, 1}}, ReadMode::AtIndex, 50, 10, {{1, 50}}, "(1 - 20)"},
        WindowCase{"SeparateRuns", 100, {{1, 3}, {7, 1}}, ReadMode::AtIndex, 2, 9, {{9, 2}}, "(1 - 3) & (7) & (9 - 10)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DataLogFileTest, AWholeWindowCachedIsNotReadAgainButTheSizeIsAsked)
{
    Reader r(LogText(40));
    ASSERT_TRUE(r.Open());
    r.Read(ReadMode::Last, 10);
    EXPECT_EQ(r.Set(), "(31 - 40)");
    r.source.TakeBlocks();
    r.Read(ReadMode::Last, 10);
    EXPECT_TRUE(r.source.TakeBlocks().empty());
    EXPECT_EQ(r.Set(), "(31 - 40)");
    // The refresh cannot be saved even when the window is cached, because it is what finds records
    // appended since the last request.
    EXPECT_EQ(r.source.endSeeks, 2u) << "one refresh per request, cached or not";
}

TEST(DataLogFileTest, RecordsAppendedMeanwhileEndTheNextWindowAndCachedOnesStay)
{
    Reader r(LogText(100));
    ASSERT_TRUE(r.Open());
    r.Read(ReadMode::Last, 10);
    // The panel appends three records, and rewrites record 95 in place.
    for (std::uint32_t i = 101; i <= 103; ++i) r.source.Content() += RecordLine(i);
    // Record 95 starts after 94 others, and its first 10 bytes are the date. The length stays the
    // same, so neither the size nor the line structure gives the change away.
    r.source.Content().replace(logtest::kHeaderLength + 94 * logtest::kRecordLength, 10, "12/31/2099");
    r.source.TakeBlocks();
    r.Read(ReadMode::Last, 10);
    // The window is now 94 to 103. Records 94 to 100 are cached and trimmed from its front, which
    // leaves three to read.
    EXPECT_EQ(r.source.TakeBlocks(), (std::vector<Block>{{101, 3}}));
    EXPECT_EQ(r.reader.GetRecordCount(), 103u);
    EXPECT_EQ(r.Set(), "(91 - 103)");
    EXPECT_EQ(r.reader.FormatRecordTime(r.reader.GetLastRecordTime()), "Mon, Feb 01, 2021, 10:01:43");
    ExpectTrueRecords(r.cache);

    // Reading 91..100 again does not replace what is cached.
    r.Read(ReadMode::AtIndex, 13, 91);
    // The window 91 to 103 is wholly cached, so the file's new date 12/31/2099 is not fetched and
    // the old one stays.
    EXPECT_EQ((*r.cache.Find(95)).Field(0), "02/01/2021");
}

TEST(DataLogFileTest, FileThatShrankIsReadAsItIsNow)
{
    Reader r(LogText(100));
    ASSERT_TRUE(r.Open());
    r.Read(ReadMode::Last, 10);
    // Leaves 50 records and 7 bytes of another, which do not count as a record.
    r.source.Content().resize(logtest::kHeaderLength + 50 * logtest::kRecordLength + 7);
    r.Read(ReadMode::Last, 10);
    EXPECT_EQ(r.reader.GetRecordCount(), 50u);
    // Records 91 to 100 no longer exist in the file but stay cached: a smaller size does not empty
    // the cache.
    EXPECT_EQ(r.Set(), "(41 - 50) & (91 - 100)");
    // Cut back into its header: no records, nothing read, nothing changed.
    r.source.Content().resize(10);
    r.source.TakeBlocks();
    r.Read(ReadMode::All, 0);
    EXPECT_EQ(r.reader.GetRecordCount(), 0u);
    EXPECT_TRUE(r.source.TakeBlocks().empty());
    // The ten records of each of the two earlier requests.
    EXPECT_EQ(r.cache.Size(), 20u);
}

TEST(DataLogFileTest, RefusedSeekReadsNothingForThatBlockAndSaysSo)
{
    Reader r(LogText(100));
    ASSERT_TRUE(r.Open());
    r.source.errorText = "the panel's reason";
    // A block is read from the byte before its first record, so these are the seeks for blocks
    // starting at record 11 (byte 370) and at record 1 (byte 20). The refresh seeks to byte 3485
    // for record 100 and still succeeds, so it is the block's own seek that fails.
    r.source.refusedSeeks.insert(logtest::kHeaderLength + 10 * logtest::kRecordLength - 1);
    r.source.refusedSeeks.insert(logtest::kHeaderLength - 1);
    EXPECT_EQ(r.Read(ReadMode::AtIndex, 5, 11), ReadResult::Failed);
    EXPECT_EQ(r.reader.GetErrorText(), "Unable to read file LOG.CSV\nthe panel's reason");
    EXPECT_TRUE(r.cache.Empty());
    EXPECT_EQ(r.Read(ReadMode::First, 5), ReadResult::Failed);
    EXPECT_TRUE(r.cache.Empty());
    // Starting at record 12 seeks to byte 405, which is not refused. A failed request must not
    // close the reader, and the next one has to clear its error text.
    EXPECT_EQ(r.Read(ReadMode::AtIndex, 5, 12), ReadResult::Complete);
    EXPECT_EQ(r.reader.GetErrorText(), "");
    EXPECT_EQ(r.Set(), "(12 - 16)");
    ExpectTrueRecords(r.cache);
}

TEST(DataLogFileTest, PanelThatStopsInTheMiddleOfABlockLeavesOnlyCompleteRecordsAndSaysWhy)
{
    // The sizes put the end of an answer in different places: several records at once, exactly one
    // record length, a byte less than that, and single bytes.
    for (std::size_t readSize : {254u, 35u, 34u, 1u}) {
        Reader r(LogText(200));
        r.source.SetReadSize(readSize);
        ASSERT_TRUE(r.Open());
        r.source.errorText = "Incorrect Communication Packet  (Time Out Error).";
        // Opening takes a different number of reads for each answer size, so the failure is placed
        // relative to the count reached here.
        const std::size_t readsSoFar = r.source.reads;
        // The refresh's reads of the last record and the byte before it, then 20 reads of the
        // block, which also starts a byte early.
        r.source.failReadAfter = readsSoFar + (logtest::kRecordLength + readSize) / readSize + 20;
        EXPECT_EQ(r.Read(ReadMode::All, 0), ReadResult::Failed);
        EXPECT_EQ(r.reader.GetErrorText(), "Unable to read file LOG.CSV\nIncorrect Communication Packet  (Time Out Error).");
        // The records the last answer completed are not vouched for by a later one.
        const std::size_t records = (19 * readSize - 1) / logtest::kRecordLength;
        // 19 of the 20 reads count, less the byte before the first record. With 254 bytes that is
        // 4825 / 35 = 137 records; with 35 bytes 664 / 35 = 18, a byte short of the nineteenth;
        // with single bytes none.
        EXPECT_EQ(r.cache.Size(), records) << readSize << "-byte reads";
        EXPECT_EQ(r.Set(), records == 0 ? "" : "(1 - " + std::to_string(records) + ")");
        ExpectTrueRecords(r.cache);
    }
}

TEST(DataLogFileTest, DamagedLinesAreSkippedAndTheOthersKeepTheirIndex)
{
    // The first two records stay whole, because opening compares them to find the record length.
    std::string text = LogText(12, true);
    const auto at = [](std::uint32_t i) { return logtest::kHeaderLength + 1 + (i - 1) * (logtest::kRecordLength + 1); };
    // From the end, so that each offset is still the original one.
    text.replace(at(9) + 34, 2, "\n\n");  // record 9 ends early, an empty line fills its place
    // The two changes cancel out: record 6 takes 35 bytes and record 7 takes 37, together the 72
    // of two whole records. Record 8 is therefore back at its own offset, and damage must not cost
    // the records behind it.
    text.insert(at(7) + 20, "9");          // record 7 a byte long...
    text.erase(at(6) + 20, 1);             // ...record 6 a byte short
    // The first digit of the time becomes a comma. The length is still right, so here it is the
    // number of fields, 5 instead of 4, that gives the line away.
    text.replace(at(4) + 11, 1, ",");      // record 4: one field too many
    Reader r(text);
    ASSERT_TRUE(r.Open());
    r.Read(ReadMode::All, 0);
    std::vector<std::uint32_t> indices;
    for (const CRecordView record : r.cache) indices.push_back(record.Index());
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{1, 2, 3, 5, 8, 10, 11, 12}));
    ExpectTrueRecords(r.cache, true);
}

// The index of every whole record line of `text` (by the Index field it carries): that of the
// slot the line starts in.
std::map<std::uint32_t, std::uint32_t> SlotsOfRecords(const std::string& text)
{
    // Worked out from the text alone, without the reader, to serve as the expected result. Two
    // whole lines cannot share a slot, as their starts are at least one record length apart.
    std::map<std::uint32_t, std::uint32_t> slots;
    for (std::size_t at = logtest::kHeaderLength; at < text.size();) {
        const std::size_t lf = text.find('\n', at);
        // A last line without its line feed is not a whole record.
        if (lf == std::string::npos) break;
        // A line of another length gets no slot, but the scan goes on behind it, so the lines
        // after it are found where they really start.
        if (lf + 1 - at == logtest::kRecordLength) {
            const auto index = static_cast<std::uint32_t>((at - logtest::kHeaderLength) / logtest::kRecordLength + 1);
            // The Index field takes the 7 bytes after date, time and their commas. After damage it
            // may differ from the slot.
            slots[index] = static_cast<std::uint32_t>(std::stoul(text.substr(at + 20, 7)));
        }
        at = lf + 1;
    }
    return slots;
}

struct ShiftCase {
    friend void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

    const char* name;
    // Record 100 of 300 keeps this many of its bytes and, when `lineEnd`, a line feed after
    // them; or, with `extra`, gets that many bytes more.
    std::size_t kept;
    bool lineEnd;
    std::size_t extra;
    // The shortened files lose 14 to 34 bytes, less than a record, but the division by 35 rounds
    // down and gives 299.
    std::uint32_t records;  // the count the file's size gives
};

class ShiftedLinesTest : public ::testing::TestWithParam<ShiftCase> {};

// Every whole record after a line of another length is read, once, under the index of the slot
// it starts in, whichever requests read it and in whatever pieces the panel answers.
TEST_P(ShiftedLinesTest, EveryRecordAfterTheDamageIsCachedOnceUnderItsSlot)
{
    const ShiftCase& c = GetParam();
    std::string text = LogText(300);
    // 99 whole records lie before record 100.
    const std::size_t at = logtest::kHeaderLength + 99 * logtest::kRecordLength;
    // The added digits go into the Index field and contain no line feed, so the record stays one
    // line, of 38 bytes.
    if (c.extra > 0)
        text.insert(at + 20, std::string(c.extra, '7'));
    else
        text.replace(at, logtest::kRecordLength, text.substr(at, c.kept) + (c.lineEnd ? "\n" : ""));
    const std::map<std::uint32_t, std::uint32_t> slots = SlotsOfRecords(text);
    // Guards against an empty comparison: with a mistake in the scan, few or no slots would be
    // expected and the checks below would prove little.
    ASSERT_GT(slots.size(), 290u);

    struct Request {
        ReadMode mode;
        std::uint32_t count;
        std::uint32_t index;
    };
    // The later sequences start and end blocks close to the damage, inside it and across it, with
    // parts already cached. A line that straddles two blocks could otherwise be lost between them
    // or stored twice.
    const std::vector<std::vector<Request>> sequences = {
        {{ReadMode::All, 0, 0}},
        {{ReadMode::AtIndex, 50, 200}},
        {{ReadMode::AtIndex, 5, 100}, {ReadMode::AtIndex, 5, 98}, {ReadMode::First, 150, 0}, {ReadMode::Last, 160, 0}},
        {{ReadMode::Last, 10, 0}, {ReadMode::AtIndex, 1, 101}, {ReadMode::All, 0, 0}},
    };
    for (const std::size_t readSize : {254u, 1u}) {
        for (const std::vector<Request>& requests : sequences) {
            Reader r(text);
            r.source.SetReadSize(readSize);
            ASSERT_TRUE(r.Open());
            EXPECT_EQ(r.reader.GetRecordCount(), c.records);
            // The union of the slots in the requested windows. Windows may overlap; inserting a
            // slot again changes nothing.
            std::map<std::uint32_t, std::uint32_t> wanted;
            for (const Request& q : requests) {
                EXPECT_EQ(r.Read(q.mode, q.count, q.index), ReadResult::Complete);
                // Start and count are taken from the reader after the request, as it may have
                // moved the window: for ReadMode::Last the request itself names no start.
                const std::uint32_t last = r.reader.GetStartIndex() + r.reader.GetReadCount() - 1;
                for (auto it = slots.lower_bound(r.reader.GetStartIndex()); it != slots.end() && it->first <= last; ++it)
                    wanted.insert(*it);
            }
            std::map<std::uint32_t, std::uint32_t> cached;
            for (const CRecordView record : r.cache) {
                // The number in the record is compared with the slot, not assumed equal to it, so
                // ExpectTrueRecords would not do here.
                const auto number = static_cast<std::uint32_t>(std::stoul(std::string(record.Field(2))));
                EXPECT_EQ(record.Line(), RecordLine(number));
                cached[record.Index()] = number;
            }
            EXPECT_EQ(cached, wanted) << readSize << "-byte reads, " << requests.size() << " requests";
            EXPECT_EQ(r.reader.FormatRecordTime(r.reader.GetLastRecordTime()), "Mon, Feb 01, 2021, 10:05:00");
        }
    }
}

// With 20 bytes and a line feed left of record 100, record 101 starts 3486 bytes after the header
// and falls into slot 3486 / 35 + 1 = 100. Without the line feed the 20 bytes and record 101 form
// one line of 55 bytes, which is skipped, and record 102 starts in slot 101. Three bytes more move
// record 101 only within its own slot.
INSTANTIATE_TEST_SUITE_P(
    Damage, ShiftedLinesTest,
    ::testing::Values(
        // Power lost mid-write, then logging went on: the rest of the line is the next record.
        ShiftCase{"CutShortWithoutLineEnd", 20, false, 0, 299},
        ShiftCase{"CutShortWithLineEnd", 20, true, 0, 299},
        ShiftCase{"OnlyItsLineEndLeft", 0, true, 0, 299},
        ShiftCase{"ThreeBytesLonger", 0, false, 3, 300}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DataLogFileTest, StopAskedForEndsTheReadAfterThatChunkKeepingWhatCame)
{
    Reader r(LogText(200));
    ASSERT_TRUE(r.Open());
    logtest::RecordingProgress progress;
    // Counts calls of the progress object, and the refresh reports to it too.
    progress.stopAfterPositions = 4;  // the refresh's one, then three chunks of the block
    r.reader.SetProgress(&progress);
    EXPECT_EQ(r.Read(ReadMode::All, 0), ReadResult::Stopped);
    EXPECT_EQ(progress.positions.size(), 4u);
    // Three chunks of 254 bytes, less the byte before the first record, hold 761 / 35 = 21 whole
    // records. Unlike after a failure, the last chunk counts in full.
    EXPECT_EQ(r.Set(), "(1 - 21)");
    // Stopping is the user's choice and no error, so there is nothing to say.
    EXPECT_EQ(r.reader.GetErrorText(), "");
    ExpectTrueRecords(r.cache);
}

// Answers that cannot be right fail the request with what the panel said, never a silent gap.
TEST(DataLogFileTest, AnswersThatMakeNoSenseFailTheReadSayingWhatThePanelAnswered)
{
    struct Case {
        const char* name;
        std::function<void(FakeLogSource&)> fault;
        std::string text;
        std::string recordSet;
    };
    const Case cases[] = {
        {"a seek that lands elsewhere", [](FakeLogSource& s) { s.seekShift = 5; },
         "Unable to read file LOG.CSV\nThe panel moved to byte 3490 of LOG.CSV instead of byte 3485.", "(91 - 100)"},
        {"a negative size", [](FakeLogSource& s) { s.endPosition = -7; },
         "Unable to read file LOG.CSV\nThe panel gave the size of LOG.CSV as -7 bytes.", "(91 - 100)"},
        {"a file that ends early",
         [](FakeLogSource& s) {
             s.Content().resize(logtest::kHeaderLength + 50 * logtest::kRecordLength);
             // The size from before the cut is still reported, so the reader goes on asking for
             // records that are gone.
             s.reportedSize = 3521;
         },
         "Unable to read file LOG.CSV\nThe panel ended LOG.CSV at byte 1771; its size was given as 3521 bytes.",
         "(1 - 50) & (91 - 100)"},
    };
    // The first request runs without the fault and fills 91 - 100. This shows that a failing
    // request leaves earlier records in place.
    for (const Case& c : cases) {
        Reader r(LogText(100));
        ASSERT_TRUE(r.Open());
        EXPECT_EQ(r.Read(ReadMode::Last, 10), ReadResult::Complete);
        c.fault(r.source);
        EXPECT_EQ(r.Read(ReadMode::All, 0), ReadResult::Failed) << c.name;
        EXPECT_EQ(r.reader.GetErrorText(), c.text) << c.name;
        EXPECT_EQ(r.Set(), c.recordSet) << c.name;
        ExpectTrueRecords(r.cache);
    }
}

TEST(DataLogFileTest, HugeReportedSizeAllocatesOnlyWhatArrives)
{
    Reader r(LogText(300));
    // Set before opening, so the record count is derived from it: 57142856 records, of which the
    // file holds 300.
    r.source.reportedSize = 2'000'000'000;
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.reader.GetRecordCount(), (2'000'000'000u - logtest::kHeaderLength) / logtest::kRecordLength);
    std::size_t most = 0;
    // Sampled at each read, because memory reserved for the announced records could be released
    // again before the request ends.
    r.source.onRead = [&] { most = std::max(most, r.cache.AllocatedBytes()); };
    EXPECT_EQ(r.Read(ReadMode::All, 0), ReadResult::Failed);
    EXPECT_EQ(r.reader.GetErrorText(),
              "Unable to read file LOG.CSV\nThe panel ended LOG.CSV at byte 10521; its size was given as 2000000000 bytes.");
    EXPECT_EQ(r.Set(), "(1 - 300)");
    ExpectTrueRecords(r.cache);
    // 300 records of 35 bytes with four field ranges each, grown by doubling.
    EXPECT_LT(most, 2 * 300 * (35 + 4 * 8) + 1024);
}

TEST(DataLogFileTest, ProgressCountsRecordsPerChunk)
{
    Reader r(LogText(100));
    ASSERT_TRUE(r.Open());
    // Set after opening, so that it sees the one request alone.
    logtest::RecordingProgress progress;
    r.reader.SetProgress(&progress);
    r.Read(ReadMode::First, 50);
    // The refresh's record, then the block of 1,750 bytes in reads of 254.
    EXPECT_EQ(progress.ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {0, 50}}));
    // Whole records so far after each read: 254 bytes hold 7, 508 hold 14, 762 hold 21, and the
    // shorter last read completes 50. The leading 1 is the refresh's.
    EXPECT_EQ(progress.positions, (std::vector<std::uint32_t>{1, 7, 14, 21, 29, 36, 43, 50}));
    EXPECT_EQ(progress.statuses.back(), "Reading 50 of 50 records...");
    // Searched for in the list, as the test requires this status to appear but not at a certain
    // place.
    EXPECT_NE(std::find(progress.statuses.begin(), progress.statuses.end(), "Reading 1 of 50 records..."),
              progress.statuses.end());
}

TEST(DataLogFileTest, NegativeCountReadsTheRecordsEndingAtTheStartIndex)
{
    Reader r(LogText(250));
    ASSERT_TRUE(r.Open());
    // A negative count makes index 40 the last record instead of the first: -10 gives 31 to 40,
    // and -40 reaches back exactly to record 1.
    for (const auto& [count, set] :
         std::vector<std::pair<std::string, std::string>>{{"-10", "(31 - 40)"}, {"-40", "(1 - 40)"}}) {
        READ_CHOICE choice;
        choice.nOption = ReadOption::FromIndex;
        choice.strFromIndex = "40";
        // Without an end index the count decides how far the request goes.
        choice.bToIndex = false;
        choice.strCount = count;
        READ_REQUEST request;
        READ_REFUSAL refusal;
        ASSERT_TRUE(MakeReadRequest(choice, r.reader.GetRecordCount(), request, refusal)) << refusal.text;
        // The reader is shared by both cases, so the cache is emptied to make the set show this
        // request's records alone.
        r.cache.Clear();
        RunReadRequest(r.reader, request);
        EXPECT_EQ(r.Set(), set);
    }
}

}  // namespace
