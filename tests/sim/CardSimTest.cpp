// The card service against the emulated panel on loopback, through both request families.

#include "card/CardFileAccess.h"
#include "link/CommInterface.h"
#include "tests/support/CardSim.h"
#include "tests/support/PanelSessionLink.h"
#include "tests/support/SilenceAwareLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using qortest::CardSim;

namespace {

namespace fs = std::filesystem;

// The two routes to the same card operations. File commands travel as command 143, packets inside
// command 128, and they report refusals in different places.
enum class Family { Commands, Packets };

// Found by GoogleTest through the enum's namespace, so it has to stay beside Family.
void PrintTo(Family f, std::ostream* os)
{
    *os << (f == Family::Commands ? "file commands" : "file packets");
}

// Becomes part of the test's name, where spaces are not allowed, hence the different spelling from
// PrintTo.
std::string FamilyName(const ::testing::TestParamInfo<Family>& info)
{
    return info.param == Family::Commands ? "FileCommands" : "FilePackets";
}

// One operation's channel and card service, with the request family the panel would choose.
struct Client {
    Client(int port, Family f, CSerialComm transport = CSerialComm())
        : comm("127.0.0.1", port, std::move(transport)), card(&comm), family(f)
    {
    }
    // This and the next two methods hide the choice of family, so one test body can run unchanged
    // over both.
    bool List(CDirData& listing, std::string_view pattern)
    {
        return family == Family::Commands ? card.ListFiles(listing, pattern) : card.ListFilesByPacket(listing, pattern);
    }
    bool Delete(std::string_view name)
    {
        return family == Family::Commands ? card.DeleteFile(name) : card.DeleteFileByPacket(name);
    }
    bool Rename(std::string_view from, std::string_view to)
    {
        return family == Family::Commands ? card.RenameFile(from, to) : card.RenameFileByPacket(from, to);
    }
    // Reads a whole file by card reads; empty when any step fails.
    std::optional<std::string> ReadFile(std::string_view name, std::size_t* largestPiece = nullptr)
    {
        std::uint32_t size = 0;
        // OpenFile also fails for an empty file, so an empty file gives nullopt here, not an empty
        // string.
        if (!card.OpenFile(name, true, size)) return std::nullopt;
        std::string content;
        // A read of zero bytes marks the end. A file of 10000 bytes read in pieces of 254 takes 39
        // full reads (9906 bytes), one of 94 and one of zero.
        for (;;) {
            std::uint8_t piece[255];
            std::size_t n = 0;
            if (!card.SendFileCommand(CCardFileAccess::kFileRead, {}, piece, n)) return std::nullopt;
            if (n == 0) break;
            if (largestPiece) *largestPiece = std::max(*largestPiece, n);
            content.append(reinterpret_cast<const char*>(piece), n);
        }
        // The total must equal the size announced at opening, so a read that stops early counts as
        // a failure and never passes as shorter content.
        if (!card.SendFileCommand(CCardFileAccess::kFileClose) || content.size() != size) return std::nullopt;
        return content;
    }

    // Must stay before card, which is constructed with a pointer to it and so needs it to exist
    // first and be destroyed last.
    CCommInterface comm;
    CCardFileAccess card;
    Family family;
};

// Keeps the listing's order, so comparing the result checks the order as well as the names.
std::vector<std::string> Names(const CDirData& listing)
{
    std::vector<std::string> names;
    for (int i = 0; i < listing.GetCount(); ++i) names.push_back(listing.GetAt(i).m_strName);
    return names;
}

void SetModified(const fs::path& path, int y, int mo, int d, int h, int mi, int s)
{
    // tm counts years from 1900 and months from zero: February 2021 becomes 121 and 1. The values
    // are local time.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    t.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Produces the same bytes for the same size and seed, so a test can recompute the expected content
// later without keeping it. The bytes can include zeros, so files made from it are binary.
std::string Pattern(std::size_t size, unsigned seed)
{
    std::string s(size, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper bits because the low bits of such a generator repeat after very few
        // steps.
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

// A refused request: the channel shows the panel's file system error for file commands, while
// a packet carries `result` as its own text.
void ExpectRefused(const Client& c, const std::string& result, const std::string& operationText)
{
    if (c.family == Family::Commands) {
        // rfind with position 0 can only match at the start, so this is a prefix test; whatever
        // detail follows the error code is left open.
        EXPECT_EQ(c.comm.GetErrorText().rfind("File System Error.\nCommand: 143\nError Code: 24", 0), 0u)
            << c.comm.GetErrorText();
        EXPECT_EQ(c.card.GetErrorText(), operationText);
    } else {
        EXPECT_EQ(c.card.GetErrorText(), "Error: " + result + "\n" + operationText);
    }
}

// GoogleTest builds a new fixture for each test, so every test starts with its own panel and card
// folder.
class CardSimFamilyTest : public ::testing::TestWithParam<Family> {
protected:
    CardSim m_sim;
};

TEST_P(CardSimFamilyTest, ListsMatchingNamesWithSizesFoldersAndModificationTimes)
{
    // 37 characters long, so it is over the packet limit of 32.
    const std::string longName = "A_NAME_OF_MORE_THAN_32_CHARACTERS.CSV";
    m_sim.Write("LOG1.CSV", std::string(256, 'x'));
    m_sim.Write("log2.csv", "1");
    m_sim.Write("NOTES.TXT", "notes");
    m_sim.Write("README", "r");
    m_sim.Write(longName, "l");
    fs::create_directory(m_sim.Path("SUB"));
    // This file lies beside the card folder. Neither it nor the link to it may appear in a
    // listing, although LINK.CSV would match *.CSV.
    m_sim.Write("../outside.csv", "secret");
    fs::create_symlink("../outside.csv", m_sim.Path("LINK.CSV"));
    SetModified(m_sim.Path("LOG1.CSV"), 2021, 2, 28, 13, 45, 9);

    const bool commands = GetParam() == Family::Commands;
    auto withLong = [&](std::vector<std::string> names) {
        if (commands) names.insert(names.begin(), longName);  // packet entries hold at most 32 characters
        return names;
    };
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Names come in byte order, capitals before small letters, which puts log2.csv last and the
    // long name, starting with A_, first.
    const std::vector<std::string> all = withLong({"LOG1.CSV", "NOTES.TXT", "README", "SUB", "log2.csv"});
    // An empty pattern and * list the same as *.*, which also takes in README with no dot.
    // Matching ignores case, so *.CSV finds log2.csv. A pattern that matches nothing is a
    // successful, empty listing.
    const Case cases[] = {
        {"*.*", all},
        {"*", all},
        {"", all},
        {"*.CSV", withLong({"LOG1.CSV", "log2.csv"})},
        {"LOG?.CSV", {"LOG1.CSV", "log2.csv"}},
        {"NOTHING*", {}},
    };
    for (const Case& c : cases) {
        // A new client for each pattern keeps the error texts and connection of one case out of
        // the next.
        Client client(m_sim.Port(), GetParam());
        CDirData listing;
        ASSERT_TRUE(client.List(listing, c.pattern)) << client.comm.GetErrorText() << client.card.GetErrorText();
        EXPECT_EQ(Names(listing), c.names) << c.pattern;
    }
    Client client(m_sim.Port(), GetParam());
    CDirData listing;
    ASSERT_TRUE(client.List(listing, "*.*"));
    for (int i = 0; i < listing.GetCount(); ++i) {
        const DIR_DATA e = listing.GetAt(i);
        EXPECT_TRUE(e.m_dateTime.IsValid()) << e.m_strName;
        if (e.m_strName == "LOG1.CSV") {
            EXPECT_EQ(e.m_strSize, "256");
            // The same local time that SetModified was given must come back, with the weekday
            // worked out from the date.
            EXPECT_EQ(FormatCardDateTime(e.m_dateTime), "Sun, Feb 28, 2021, 13:45:09");
            EXPECT_TRUE(e.IsCsvFile());
        }
        if (e.m_strName == "SUB") {
            EXPECT_TRUE(e.IsDirectory() && e.m_strSize == "0");
        }
    }
}

TEST_P(CardSimFamilyTest, DeletesAndRenamesFilesAndExplainsRefusals)
{
    m_sim.Write("LOG1.CSV", "one");
    m_sim.Write("log2.csv", "two");
    Client c(m_sim.Port(), GetParam());
    ASSERT_TRUE(c.Rename("LOG1.CSV", "NEW.CSV"));
    EXPECT_FALSE(m_sim.Exists("LOG1.CSV"));
    EXPECT_EQ(m_sim.Read("NEW.CSV"), "one");

    // Names on the card are unique without regard to case.
    EXPECT_FALSE(c.Rename("NEW.CSV", "LOG2.CSV"));
    ExpectRefused(c, "Filenames are not unique", "Error in renaming file.\nCould not rename NEW.CSV.");
    // A refused rename must leave both files as they were, without overwriting the target.
    EXPECT_EQ(m_sim.Read("NEW.CSV"), "one");
    EXPECT_EQ(m_sim.Read("log2.csv"), "two");

    Client d(m_sim.Port(), GetParam());
    // The lookup ignores case too: LOG2.CSV deletes the file stored as log2.csv.
    ASSERT_TRUE(d.Delete("LOG2.CSV"));
    EXPECT_FALSE(m_sim.Exists("log2.csv"));
    EXPECT_FALSE(d.Delete("MISSING.CSV"));
    ExpectRefused(d, "Source file not found", "Error in deleting file.\nCould not delete MISSING.CSV.");
}

TEST_P(CardSimFamilyTest, NoNameReachesOutsideTheCard)
{
    // The file the names below try to reach, one level above the card's folder.
    m_sim.Write("../outside.txt", "outside");
    fs::create_directory(m_sim.Path("SUB"));
    m_sim.Write("SUB/inner.csv", "inner");
    m_sim.Write("A.CSV", "a");
    const std::string absolute = fs::absolute(m_sim.Path("../outside.txt")).string();
    // Covers a relative and an absolute way out, a subfolder written with either slash, and the
    // two dot names. All get the same refusal, even SUB/inner.csv, which exists on the card.
    for (const std::string& name : {std::string("../outside.txt"), absolute, std::string("SUB/inner.csv"),
                                   std::string("SUB\\inner.csv"), std::string(".."), std::string(".")}) {
        Client c(m_sim.Port(), GetParam());
        EXPECT_FALSE(c.Delete(name)) << name;
        ExpectRefused(c, "Source filename invalid", "Error in deleting file.\nCould not delete " + name + ".");
    }
    // Source and target are checked separately and have their own texts, so each direction is
    // tried alone.
    Client c(m_sim.Port(), GetParam());
    EXPECT_FALSE(c.Rename("A.CSV", "../stolen.csv"));
    ExpectRefused(c, "New filename invalid", "Error in renaming file.\nCould not rename A.CSV.");
    Client r(m_sim.Port(), GetParam());
    EXPECT_FALSE(r.Rename("../outside.txt", "INSIDE.TXT"));
    ExpectRefused(r, "Source filename invalid", "Error in renaming file.\nCould not rename ../outside.txt.");

    // Reading and backup are done with file commands whatever the test's parameter is.
    Client files(m_sim.Port(), Family::Commands);
    EXPECT_FALSE(files.ReadFile("../outside.txt"));
    EXPECT_FALSE(files.card.BackupFile(absolute));
    // SUB exists but is a folder, so it cannot be opened as a file.
    EXPECT_FALSE(files.ReadFile("SUB"));

    // Refusals alone are not enough: nothing may have been changed, moved or created, and a
    // refused backup must not even make the BACKUP folder.
    EXPECT_EQ(m_sim.Read("../outside.txt"), "outside");
    EXPECT_EQ(m_sim.Read("SUB/inner.csv"), "inner");
    EXPECT_EQ(m_sim.Read("A.CSV"), "a");
    EXPECT_FALSE(m_sim.Exists("../stolen.csv"));
    EXPECT_FALSE(m_sim.Exists("INSIDE.TXT"));
    EXPECT_FALSE(m_sim.Exists("BACKUP"));
}

// Each test runs twice, under names such as
// BothFamilies/CardSimFamilyTest.NoNameReachesOutsideTheCard/FilePackets.
INSTANTIATE_TEST_SUITE_P(BothFamilies, CardSimFamilyTest, ::testing::Values(Family::Commands, Family::Packets),
                         FamilyName);

TEST(CardSim, ReadsFilesByCardReadsInWholeAndShortPiecesAndSeeks)
{
    const std::string content = Pattern(10000, 7);
    // With pieces of 7 the same 10000 bytes take 1428 full reads, one of 4 and one of zero, so
    // reassembly is tested with a different split.
    for (std::size_t readSize : {std::size_t{254}, std::size_t{7}}) {
        qorsim::CardFaults faults;
        faults.readSize = readSize;
        CardSim sim(faults);
        sim.Write("DATA.CSV", content);
        sim.Write("EMPTY.CSV", "");
        Client c(sim.Port(), Family::Commands);
        std::size_t largest = 0;
        // The file is opened under a name in the other case, and the largest piece seen must be
        // exactly the configured read size.
        EXPECT_EQ(c.ReadFile("data.csv", &largest), content);
        EXPECT_EQ(largest, readSize);

        std::uint32_t size = 0;
        ASSERT_TRUE(c.card.OpenFile("DATA.CSV", true, size));
        std::int32_t position = 0;
        // Five bytes back from the end of 10000 is position 9995.
        ASSERT_TRUE(c.card.SeekFile(CCardFileAccess::kSeekFromEnd, -5, position));
        EXPECT_EQ(position, 9995);
        std::uint8_t piece[255];
        std::size_t n = 0;
        ASSERT_TRUE(c.card.SendFileCommand(CCardFileAccess::kFileRead, {}, piece, n));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(piece), n), content.substr(9995, n));
        // Seeking past the end is accepted; the read that follows simply finds nothing.
        ASSERT_TRUE(c.card.SeekFile(CCardFileAccess::kSeekFromStart, 20000, position));
        ASSERT_TRUE(c.card.SendFileCommand(CCardFileAccess::kFileRead, {}, piece, n));
        EXPECT_EQ(n, 0u);

        // Bytes the panel appends to an open file come through on the next read.
        ASSERT_TRUE(c.card.SeekFile(CCardFileAccess::kSeekFromEnd, 0, position));
        // This empty read leaves the position at the old end, which is where the appended bytes
        // will start.
        ASSERT_TRUE(c.card.SendFileCommand(CCardFileAccess::kFileRead, {}, piece, n));
        EXPECT_EQ(n, 0u);
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next read.
        std::ofstream(sim.Path("DATA.CSV"), std::ios::app | std::ios::binary) << "MORE";
        ASSERT_TRUE(c.card.SendFileCommand(CCardFileAccess::kFileRead, {}, piece, n));
        // The expected text is cut to the read size, since one read cannot return more. Both sizes
        // here exceed the four bytes, so all of MORE is expected.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(piece), n), std::string("MORE").substr(0, readSize));
        // A refused seek fails the exchange, after which the channel connects afresh.
        EXPECT_FALSE(c.card.SeekFile(CCardFileAccess::kSeekFromEnd, -20000, position));

        EXPECT_FALSE(c.card.OpenFile("MISSING.CSV", true, size));
        // An empty file is closed again by OpenFile, so it is not left in use.
        EXPECT_FALSE(c.card.OpenFile("EMPTY.CSV", true, size));
        // The delete works only if the file is not open, which makes it the check on OpenFile. It
        // also shows that one channel can carry both families.
        EXPECT_TRUE(c.card.DeleteFileByPacket("EMPTY.CSV")) << c.card.GetErrorText();
    }
}

TEST(CardSim, BacksUpOneFileAndAllCsvFilesIntoTheBackupFolder)
{
    CardSim sim;
    sim.Write("A.CSV", "first");
    sim.Write("b.csv", "bee");
    sim.Write("NOTES.TXT", "no");
    Client c(sim.Port(), Family::Commands);
    ASSERT_TRUE(c.card.BackupFile("A.CSV"));
    EXPECT_EQ(sim.Read("BACKUP/A.CSV"), "first");
    // The content changes so that the next backup has to replace the existing copy; had it skipped
    // the file, "first" would remain.
    sim.Write("A.CSV", "second");
    // Takes in b.csv despite its small letters and leaves NOTES.TXT out, as the folder listing
    // below confirms.
    ASSERT_TRUE(c.card.SendFileCommand(CCardFileAccess::kFileBackupAllCsv));
    EXPECT_EQ(sim.Read("BACKUP/A.CSV"), "second");
    EXPECT_EQ(sim.Read("BACKUP/b.csv"), "bee");
    std::vector<std::string> backed;
    for (const auto& e : fs::directory_iterator(sim.Path("BACKUP"))) backed.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before comparing.
    std::sort(backed.begin(), backed.end());
    EXPECT_EQ(backed, (std::vector<std::string>{"A.CSV", "b.csv"}));  // no temporary copies left behind

    // One missing file makes the whole call fail, and the text names that file, not the ones
    // around it.
    EXPECT_FALSE(c.card.BackupFiles(std::vector<std::string>{"b.csv", "MISSING.CSV", "A.CSV"}));
    EXPECT_EQ(c.card.GetErrorText(), "Unable to backup MISSING.CSV.");
}

TEST(CardSim, AFileOpenOnAnotherConnectionIsInUseUntilClosed)
{
    CardSim sim;
    sim.Write("LOG.CSV", "data");
    // Held by pointer so that its connection can be ended in the middle of the test.
    auto reader = std::make_unique<Client>(sim.Port(), Family::Commands);
    std::uint32_t size = 0;
    ASSERT_TRUE(reader->card.OpenFile("LOG.CSV", true, size));

    // Every attempt uses its own connection, since the file is held by the reader's.
    Client packets(sim.Port(), Family::Packets);
    EXPECT_FALSE(packets.Delete("LOG.CSV"));
    EXPECT_EQ(packets.card.GetErrorText(), "Error: File may be in use.\nError in deleting file.\nCould not delete LOG.CSV.");
    Client packets2(sim.Port(), Family::Packets);
    EXPECT_FALSE(packets2.Rename("LOG.CSV", "OTHER.CSV"));
    EXPECT_EQ(packets2.card.GetErrorText(), "Error: File may be in use.\nError in renaming file.\nCould not rename LOG.CSV.");
    Client commands(sim.Port(), Family::Commands);
    EXPECT_FALSE(commands.Delete("LOG.CSV"));
    EXPECT_TRUE(sim.Exists("LOG.CSV"));

    // Dropping the reader's channel ends its connection, which releases the file.
    reader.reset();
    // The panel notices the closed connection in its own time, so the delete is retried with a new
    // client, up to 100 times with 20 ms between tries, about two seconds of waiting.
    bool deleted = false;
    for (int i = 0; i < 100 && !deleted; ++i) {
        Client c(sim.Port(), Family::Packets);
        deleted = c.Delete("LOG.CSV");
        if (!deleted) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(deleted);
}

TEST(CardSim, CardLevelFaultsComeBackWithTheirTexts)
{
    qorsim::CardFaults faults;
    // This status refuses every request sent below, even the listing, and the text says the card
    // is write protected.
    faults.cardStatus = 130;
    {
        CardSim sim(faults);
        sim.Write("A.CSV", "a");
        Client c(sim.Port(), Family::Packets);
        EXPECT_FALSE(c.Delete("A.CSV"));
        EXPECT_EQ(c.card.GetErrorText(), "Error: Card is Write Protected\nError in deleting file.\nCould not delete A.CSV.");
        EXPECT_TRUE(sim.Exists("A.CSV"));
        Client l(sim.Port(), Family::Packets);
        CDirData listing;
        EXPECT_FALSE(l.List(listing, "*.*"));
        EXPECT_EQ(l.card.GetErrorText(), "Error: Card is Write Protected\nError in Getting Remote file list.");
    }
    faults.cardStatus = 1;  // not an error: the card works
    // Gives single files a result of their own. The names match without regard to case, so a.csv
    // applies to A.CSV: 241 comes back as a file in use, 3 as names that are not unique.
    faults.namedResults = {{"a.csv", 241}, {"B.CSV", 3}};
    CardSim sim(faults);
    sim.Write("A.CSV", "a");
    sim.Write("B.CSV", "b");
    sim.Write("C.CSV", "c");
    Client c(sim.Port(), Family::Packets);
    EXPECT_FALSE(c.Delete("A.CSV"));
    EXPECT_EQ(c.card.GetErrorText(), "Error: File may be in use.\nError in deleting file.\nCould not delete A.CSV.");
    Client r(sim.Port(), Family::Packets);
    EXPECT_FALSE(r.Rename("B.CSV", "D.CSV"));
    EXPECT_EQ(r.card.GetErrorText(), "Error: Filenames are not unique\nError in renaming file.\nCould not rename B.CSV.");
    Client cmd(sim.Port(), Family::Commands);
    EXPECT_FALSE(cmd.card.BackupFile("A.CSV"));
    // The result text is left empty because ExpectRefused does not look at it for file commands.
    ExpectRefused(cmd, "", "Unable to backup A.CSV.");
    // A file without a named result is deleted normally, so the faults touch only the files they
    // name.
    Client ok(sim.Port(), Family::Packets);
    EXPECT_TRUE(ok.Delete("C.CSV"));
    EXPECT_TRUE(sim.Exists("A.CSV") && sim.Exists("B.CSV") && !sim.Exists("C.CSV"));
}

TEST(CardSim, TransportFaultsShowTheChannelsTextAndNothingRunsTwice)
{
    struct Case {
        dorrel::FaultPlan faults;
        const char* channelText;
        bool timesOut;  // only then is the reply wait short
    };
    dorrel::FaultPlan garbage, torn, slow;
    garbage.garbageEvery = 1;
    torn.tornEvery = 2;
    // Five times the 200 ms that the client for this case waits, so the reply is certain to come
    // too late.
    slow.replyDelay = 1000ms;
    const Case cases[] = {
        {garbage, "Incorrect Communication Packet  (Incorrect Format).\nCommand: 143\nError Code: 15", false},
        {torn, "Error in transmitting data.\nCommand: 143\nError Code: 35", false},
        {slow, "Incorrect Communication Packet  (Time Out Error). \nCheck cable and communication port.\nCommand: 143\nError Code: 2", true},
    };
    for (const Case& c : cases) {
        CardSim sim({}, c.faults);
        sim.Write("A.CSV", "a");
        Client client(sim.Port(), Family::Commands, c.timesOut ? qortest::QuickTransport(200ms) : CSerialComm());
        CDirData listing;
        EXPECT_FALSE(client.List(listing, "*.*"));
        // The card service reports the same text for every transport fault; the cause is found
        // only in the channel's text.
        EXPECT_EQ(client.card.GetErrorText(), "Error in Getting Remote file list.");
        EXPECT_EQ(client.comm.GetErrorText().rfind(c.channelText, 0), 0u) << client.comm.GetErrorText();
    }

    // A dropped reply is recovered by the resend, which the panel answers without deleting twice.
    dorrel::FaultPlan drop;
    drop.dropEvery = 1;
    CardSim sim({}, drop);
    sim.Write("A.CSV", "a");
    // Declared before the client, whose transport is built from it.
    qortest::Silence silence;
    Client client(sim.Port(), Family::Packets, qortest::SilenceAwareTransport(silence));
    silence.Expect();  // the wait for the dropped reply
    EXPECT_TRUE(client.Delete("A.CSV")) << client.card.GetErrorText();
    // The panel counts one request although the client sent it twice, which shows that the resend
    // was answered and not carried out again.
    EXPECT_EQ(sim.Server().GetRequestCount(), 1u);
    EXPECT_FALSE(sim.Exists("A.CSV"));

    // A connection closed while a file is open: the next read fails, it does not end the file silently.
    // Whether the close is seen before the read goes out (a new connection without the open file)
    // or after (the reply never comes) depends on timing.
    dorrel::FaultPlan close;
    close.closeAfter = 5;
    CardSim closing({}, close);
    // Reading 1000 bytes takes at least four pieces of at most 255, besides the open, the empty
    // read and the close, so the connection ends before the file has been read.
    closing.Write("A.CSV", std::string(1000, 'a'));
    Client reader(closing.Port(), Family::Commands);
    EXPECT_FALSE(reader.ReadFile("A.CSV"));
    const std::string text = reader.comm.GetErrorText();
    EXPECT_TRUE(text.rfind("File System Error.\nCommand: 143\nError Code: 24", 0) == 0 ||
                text.rfind("Error in transmitting data.\nCommand: 143\nError Code: 35", 0) == 0)
        << text;
}

TEST(CardSim, MalformedRequestsAreRefusedAndTheSessionGoesOn)
{
    // Builds a packet from two marker bytes, the total length, the payload and a checksum. A
    // payload of 4 bytes gives 8 in all, so the length byte is 8. The deltas spoil one field each.
    auto packet = [](std::vector<std::uint8_t> payload, int lengthDelta = 0, int checksumDelta = 0) {
        std::vector<std::uint8_t> p(payload.size() + 4);
        p[0] = 0x71;
        p[1] = 0x14;
        // The wrong length is in place before the checksum is computed, so the checksum agrees
        // with it and only the length is at fault.
        p[2] = static_cast<std::uint8_t>(payload.size() + 4 + lengthDelta);
        std::copy(payload.begin(), payload.end(), p.begin() + 3);
        p.back() = static_cast<std::uint8_t>(CCardFileAccess::PacketChecksum(p, 0, p.size() - 2) + checksumDelta);
        return p;
    };
    struct Case {
        std::uint8_t code;
        std::vector<std::uint8_t> data;
        int error;  // the exchange's error code, or 0 when the reply is a refused packet
    };
    // Command 143 and the unknown code 99 are refused as failed exchanges with an error code.
    // Packets under 128 are refused in the reply, so their rows have 0.
    const Case cases[] = {
        {143, {}, 11},
        {143, {3, 0, 'A'}, 11},
        {143, {3, 7, 'A', 0}, 11},
        {143, {0}, 24},
        {143, {2, 0, 0, 0, 0, 0}, 24},
        {143, {2, 0}, 11},
        {143, {7}, 24},
        {143, {99}, 11},
        {143, {13, 'A', 0, 'B', 0}, 11},
        {143, {14, 'A', 0}, 11},
        {99, {}, 3},
        {128, packet({14, 2, 'A', 0}, 0, 1), 0},
        {128, packet({14, 2, 'A', 0}, 1), 0},
        {128, packet({14, 9, 'A', 0}), 0},
        {128, packet({11}), 0},
        {128, packet({11, 1}), 0},
        {128, packet({11, 0, 5, 'A', 0}), 0},
        {128, packet({42}), 0},
        {128, {0x71, 0x14}, 0},
    };
    CardSim sim;
    sim.Write("A", "a");
    // One connection serves all the cases, so each refusal must leave it usable for the next.
    CCommInterface comm("127.0.0.1", sim.Port());
    for (const Case& c : cases) {
        std::uint8_t reply[255] = {};
        std::uint32_t len = 0;
        const bool ok = comm.ProcessMsgCode(c.code, c.data, reply, len);
        if (c.error != 0) {
            EXPECT_FALSE(ok);
            EXPECT_NE(comm.GetErrorText().find("Error Code: " + std::to_string(c.error)), std::string::npos)
                << comm.GetErrorText();
        } else {
            // For a packet the exchange itself succeeds. A reply starting with the two marker
            // bytes would mean the packet was accepted; a shorter or different one is a refusal.
            ASSERT_TRUE(ok);
            EXPECT_FALSE(len >= 2 && reply[0] == 0x71 && reply[1] == 0x14) << "packet taken: " << int(c.data[3]);
        }
    }
    // Some spoiled packets name this file, so it must still be there, and an ordinary request must
    // still be answered on the same connection.
    EXPECT_TRUE(sim.Exists("A"));
    EXPECT_TRUE(comm.ReadDeviceInfo());
}

TEST(CardSim, ConcurrentConnectionsChangeTheCardSafely)
{
    CardSim sim;
    constexpr int kThreads = 4;
    constexpr int kFiles = 8;
    // name('F', 2, 5) gives F2_5.CSV. The check at the end reads the numbers back by position,
    // which requires the thread number to stay a single digit.
    auto name = [](char prefix, int t, int i) { return std::string(1, prefix) + std::to_string(t) + "_" + std::to_string(i) + ".CSV"; };
    // Every file has its own seed, t * 100 + i, so content that ended up under another name would
    // be noticed.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kFiles; ++i) sim.Write(name('F', t, i), Pattern(3000, static_cast<unsigned>(t * 100 + i)));
    // Each thread writes only its own element, so no lock is needed; the main thread reads them
    // after the join.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads start.
        threads.emplace_back([&, t] {
            Client c(sim.Port(), Family::Commands);
            for (int i = 0; i < kFiles && failures[t].empty(); ++i) {
                // The backup of all CSV files also meets files that other threads are renaming or
                // deleting at that moment, and must succeed all the same.
                const bool ok = c.Rename(name('F', t, i), name('G', t, i)) && c.card.BackupFile(name('G', t, i)) &&
                                c.card.SendFileCommand(CCardFileAccess::kFileBackupAllCsv) && c.Delete(name('G', t, i));
                if (!ok) failures[t] = c.comm.GetErrorText() + "\n" + c.card.GetErrorText();
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (const std::string& f : failures) EXPECT_EQ(f, "");
    // Every copy in the backup folder is whole, whichever connection made it, and none is a temporary.
    std::set<std::string> expected;
    // Every G name must have a copy, since its thread backed it up. An F copy is allowed but not
    // required: it appears when another thread's full backup ran before the rename.
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kFiles; ++i) {
            EXPECT_FALSE(sim.Exists(name('F', t, i)) || sim.Exists(name('G', t, i)));
            EXPECT_TRUE(sim.Exists("BACKUP/" + name('G', t, i)));
            for (char prefix : {'F', 'G'}) expected.insert(name(prefix, t, i));
        }
    }
    for (const auto& e : fs::directory_iterator(sim.Path("BACKUP"))) {
        const std::string file = e.path().filename().string();
        // Stops at an unknown name, because the lines below rely on its form to read the numbers.
        ASSERT_TRUE(expected.count(file)) << file;
        // For G2_5.CSV the thread is the digit at index 1. The file number starts at index 3,
        // where stoi reads 5 and stops at the dot, giving seed 205.
        const int t = file[1] - '0';
        const int i = std::stoi(file.substr(3));
        EXPECT_EQ(sim.Read("BACKUP/" + file), Pattern(3000, static_cast<unsigned>(t * 100 + i))) << file;
    }
}

}  // namespace

namespace {

// The card service against the emulated panel's session in the same thread, without sockets:
// for listings of tens of thousands of entries.
struct InProcessCard {
    // The link is handed in ready-made, so the address and port serve only to fill the
    // constructor. Link and transport share one fake clock, so both see the same time.
    explicit InProcessCard(const qorsim::CardFaults& faults)
        : card(folder.Path()),
          comm("127.0.0.1", 1,
               CSerialComm(std::make_unique<qortest::PanelSessionLink>(
                               qorsim::MakeCardHandlerFactory(card, {}, faults)(), clock),
                           clock)),
          access(&comm)
    {
    }

    // Each member is built from earlier ones: the card from the folder, the channel from card and
    // clock, the service from the channel. Reordering them would use members before they exist.
    qortest::TempFolder folder;
    qorsim::CardFolder card;
    qortest::FakeClock clock;
    CCommInterface comm;
    CCardFileAccess access;
};

}  // namespace

TEST(CardSim, ACommandListingEndsAt65535Entries)
{
    struct Case {
        std::size_t extraEntries;
        bool listed;
    };
    // The limit counts A.CSV too: 65534 extra entries make exactly 65535 and pass, one more makes
    // 65536 and fails. The endless list shows that the client stops by itself.
    for (const Case c : {Case{65534, true}, Case{65535, false}, Case{qorsim::CardFaults::kEndless, false}}) {
        SCOPED_TRACE(c.extraEntries);
        InProcessCard panel({.extraEntries = c.extraEntries});
        std::ofstream(panel.folder.Path() / "A.CSV") << "a";
        CDirData listing;
        EXPECT_EQ(panel.access.ListFiles(listing, "*.*"), c.listed);
        // The entries read before the stop are kept, so even a failed listing holds 65535.
        EXPECT_EQ(listing.GetCount(), 65535);
        EXPECT_EQ(listing.GetAt(0).m_strName, "A.CSV");
        // Index 0 is A.CSV and the extra names count from X0, so index 65534 holds X65533.CSV.
        EXPECT_EQ(listing.GetAt(65534).m_strName, "X65533.CSV");
        EXPECT_EQ(panel.access.GetErrorText(),
                  c.listed ? "" : "The panel listed more than 65535 entries without ending its list; the listing was "
                                  "stopped there.\nError in Getting Remote file list.");
        // The limit belongs to the card service; no exchange failed, so the channel has no error
        // to show.
        EXPECT_EQ(panel.comm.GetErrorText(), "");
    }
}
