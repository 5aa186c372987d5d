// The data-log reader through the card file commands of the emulated panel on loopback: the
// demonstration logs read whole, a log the panel appends to while it is open, short reads, and
// a connection that ends in the middle of a block.

#include "card/CardFileAccess.h"
#include "datalog/DataLogFile.h"
#include "datalog/DataLogSource.h"
#include "datalog/ViewerTexts.h"
#include "link/CommInterface.h"
#include "sim/DemoCard.h"
#include "tests/datalog/LogFixtures.h"
#include "tests/support/CardSim.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace std::chrono_literals;

namespace {

// One viewer's channel, card accessor and reader on the emulated panel.
struct Viewer {
    explicit Viewer(int port) : comm("127.0.0.1", port, qortest::QuickTransport(300ms)), card(&comm), source(card) {}

    // The header line and every cached record, as `qorfm records` prints them.
    std::string Text() const
    {
        std::string text = reader.GetHeader() + "\n";
        for (const CRecordView record : cache) text += record.Line();
        return text;
    }
    // The cached indices as the viewer shows them.
    std::string Set() const { return RecordSetText(cache.IndexRanges()); }

    CCommInterface comm;
    CCardFileAccess card;
    CCardDataLogSource source;
    CRecordCache cache;
    CDataLogFile reader{&source, cache};
};

TEST(CardDataLogTest, AllRecordsOfADemonstrationLogGiveBackTheFile)
{
    qortest::CardSim sim;
    for (const qorsim::DemoLog& log : qorsim::DemoLogs()) {
        if (log.records > 20000) continue;  // the large log is the benchmark's
        const std::string text = qorsim::DemoLogText(log);
        sim.Write(log.name, text);
        Viewer v(sim.Port());
        ASSERT_TRUE(v.reader.Open(log.name)) << log.name;
        EXPECT_EQ(v.reader.GetRecordCount(), log.records);
        EXPECT_EQ(v.reader.ReadRecords(ReadMode::All, 0), ReadResult::Complete);
        EXPECT_EQ(v.Set(), "(1 - " + std::to_string(log.records) + ")");
        EXPECT_TRUE(v.Text() == text) << log.name;
    }
}

TEST(CardDataLogTest, RecordsThePanelAppendsWhileTheFileIsOpenAreSeen)
{
    qortest::CardSim sim;
    sim.Write("LOG.CSV", logtest::LogText(100));
    Viewer v(sim.Port());
    ASSERT_TRUE(v.reader.Open("LOG.CSV"));
    v.reader.ReadRecords(ReadMode::Last, 0);
    EXPECT_EQ(v.Set(), "(91 - 100)");
    {
        std::ofstream out(sim.Path("LOG.CSV"), std::ios::binary | std::ios::app);
        for (std::uint32_t i = 101; i <= 103; ++i) out << logtest::RecordLine(i);
        out << "02/01/2021,10:01:4";  // the panel is writing the next record
    }
    v.reader.ReadRecords(ReadMode::Last, 0);
    EXPECT_EQ(v.reader.GetRecordCount(), 103u);
    EXPECT_EQ(v.Set(), "(91 - 103)");
    EXPECT_EQ(v.reader.FormatRecordTime(v.reader.GetLastRecordTime()), "Mon, Feb 01, 2021, 10:01:43");
    EXPECT_EQ(v.reader.IsHeaderUnchanged(), true);
    for (const CRecordView record : v.cache) EXPECT_EQ(record.Line(), logtest::RecordLine(record.Index()));
}

TEST(CardDataLogTest, ShortReadsStillGiveWholeRecords)
{
    qorsim::CardFaults faults;
    faults.readSize = 13;
    qortest::CardSim sim(faults);
    sim.Write("LOG.CSV", logtest::LogText(60, true));
    Viewer v(sim.Port());
    ASSERT_TRUE(v.reader.Open("LOG.CSV"));
    v.reader.SetReadCount(25);
    v.reader.ReadRecords(ReadMode::AtIndex, 20);
    EXPECT_EQ(v.Set(), "(20 - 44)");
    for (const CRecordView record : v.cache)
        EXPECT_EQ(record.Line(), logtest::RecordLine(record.Index(), true));
}

TEST(CardDataLogTest, PanelThatGoesAwayInTheMiddleOfABlockLeavesCompleteRecordsOnly)
{
    // Identity-free: open takes prepare, open and two seeks, the header a read; then the
    // request's refresh a seek, a seek and a read, the block a seek and 6 reads.
    dorrel::FaultPlan faults;
    faults.closeAfter = 4 + 1 + 3 + 1 + 6;
    qortest::CardSim sim({}, faults);
    sim.Write("LOG.CSV", logtest::LogText(300));
    Viewer v(sim.Port());
    ASSERT_TRUE(v.reader.Open("LOG.CSV"));
    EXPECT_EQ(v.reader.ReadRecords(ReadMode::All, 0), ReadResult::Failed);
    // The records of the sixth read are not vouched for by a later answer.
    EXPECT_EQ(v.Set(), "(1 - 36)") << (5 * 254 - 1) / logtest::kRecordLength << " records in 5 reads";
    for (const CRecordView record : v.cache) EXPECT_EQ(record.Line(), logtest::RecordLine(record.Index()));
    // The link's own text says why.
    EXPECT_FALSE(v.comm.GetErrorText().empty());
    EXPECT_EQ(v.reader.GetErrorText(), "Unable to read file LOG.CSV\n" + v.comm.GetErrorText());
}

}  // namespace

// A panel that sends answers no request asked for, numbered as the next request: a made-up
// answer never reaches the cache, and the read fails saying why.
TEST(CardDataLogTest, AnswersNoRequestAskedForNeverReachTheCache)
{
    for (const unsigned every : {9u, 10u, 11u, 12u, 13u}) {
        SCOPED_TRACE(every);
        dorrel::FaultPlan faults;
        qortest::CardSim sim({}, faults);
        sim.Write("LOG.CSV", logtest::LogText(300));
        Viewer v(sim.Port());
        ASSERT_TRUE(v.reader.Open("LOG.CSV"));
        sim.Server().SetFaults({.extraEvery = every});
        EXPECT_EQ(v.reader.ReadRecords(ReadMode::All, 0), ReadResult::Failed);
        EXPECT_NE(v.reader.GetErrorText().find("(Incorrect message number)"), std::string::npos)
            << v.reader.GetErrorText();
        for (const CRecordView record : v.cache) EXPECT_EQ(record.Line(), logtest::RecordLine(record.Index()));
    }
}
