// The card service against a panel whose replies each test scripts byte by byte.

#include "card/CardFileAccess.h"
#include "link/CommInterface.h"
#include "tests/support/CardSim.h"
#include "tests/support/LoopbackPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One request as the panel received it: the command code and the bytes that came with it. For file
// commands the first data byte is the sub-command; for packets it is the first header byte.
struct Request {
    std::uint8_t code = 0;
    std::vector<std::uint8_t> data;
};

using Bytes = std::vector<std::uint8_t>;

// The tail carries what a string view of a literal leaves out, above all the closing NUL.
// Text("\x06*.*", {0}) gives 06, the three mask characters and 00.
Bytes Text(std::string_view text, Bytes tail = {})
{
    Bytes b(text.begin(), text.end());
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A packet reply: header, card status, then the sub-command's bytes from offset 4.
dorrel::PanelReply PacketReply(std::uint8_t status, Bytes body = {}, std::uint8_t first = 0x71)
{
    // The length byte counts the whole reply: four bytes before the body and one after it. A body
    // of {0, 3} gives 7.
    Bytes r{first, 0x14, static_cast<std::uint8_t>(body.size() + 5), status};
    r.insert(r.end(), body.begin(), body.end());
    // This is where a request has its checksum. It stays 0 here and the operations still succeed,
    // so these tests do not cover the checksum of a reply.
    r.push_back(0);
    // The outer 0 is the status of the exchange itself; the card's status travels inside the
    // bytes, at offset 3. The two fail in different ways.
    return {0, r};
}

Bytes PacketEntry(std::string_view name, std::uint8_t last)
{
    // Offset 0 holds the last-entry flag, the name starts at 2 and the fixed fields fill 34 to 48.
    // The zeros around the name end it, so a test name must stay under 32 characters or it runs
    // into the size.
    Bytes body(49, 0);
    body[0] = last;
    std::copy(name.begin(), name.end(), body.begin() + 2);
    // The size comes first, high byte first: 00 00 01 00 is 256. After four zero bytes come hour,
    // minute, second, day, month and the year, also high byte first: 0x07E5 is 2021.
    const Bytes fields{0x00, 0x00, 0x01, 0x00, 0, 0, 0, 0, 13, 45, 9, 28, 2, 0x07, 0xE5};
    std::copy(fields.begin(), fields.end(), body.begin() + 34);
    return body;
}

// Builds the request that the service is expected to send, independently of its own code. The
// length counts three header bytes, the payload and the checksum. For {11, 1} the length is 6 and
// the bytes 71 14 06 0B 01 add up to 0x97, which goes last.
Bytes Packet(Bytes payload)
{
    Bytes p{0x71, 0x14, static_cast<std::uint8_t>(payload.size() + 4)};
    p.insert(p.end(), payload.begin(), payload.end());
    unsigned sum = 0;
    for (std::uint8_t b : p) sum += b;
    p.push_back(static_cast<std::uint8_t>(sum));
    return p;
}

// Connects a real CCardFileAccess through a CCommInterface to a panel on the loopback address. A
// test sets a script with Answer, runs an operation, then compares the recorded requests, the
// result and the error text. Calling Answer again replaces the script but keeps the requests, so
// tests that count per case clear them first.
class ScriptedCardTest : public ::testing::Test {
protected:
    using Script = std::function<dorrel::PanelReply(const Request&)>;

    // Every request is recorded; `script` answers it (an empty reply after status 0 by default).
    void Answer(Script script)
    {
        m_panel.SetHandler([this, script](std::uint8_t code, std::span<const std::uint8_t> data) {
            Request r{code, Bytes(data.begin(), data.end())};
            // The script runs with this lock held, so it must not call Requests() or
            // SubCommands(), which take the same lock.
            std::lock_guard lock(m_mutex);
            m_requests.push_back(r);
            return script ? script(r) : dorrel::PanelReply{0, {0}};
        });
    }

    std::vector<Request> Requests()
    {
        // Returns a copy made under the lock, so a test can go through it while the panel goes on
        // answering.
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // The sub-commands of the file commands sent so far.
    Bytes SubCommands()
    {
        Bytes subs;
        // A request without data is marked 0xFF, which keeps its place in the sequence.
        for (const Request& r : Requests()) subs.push_back(r.data.empty() ? 0xFF : r.data[0]);
        return subs;
    }

    // The order of the members matters: the panel must exist before m_comm asks for its port, and
    // m_comm before m_card takes its address. Destruction runs the other way, so the panel goes
    // last.
    qortest::LoopbackPanel m_panel;
    std::mutex m_mutex;
    std::vector<Request> m_requests;
    CCommInterface m_comm{"127.0.0.1", m_panel.Port()};
    CCardFileAccess m_card{&m_comm};

    void SetUp() override { Answer(nullptr); }
};

TEST_F(ScriptedCardTest, CommandListingReadsEntriesUntilNoDataOrAZeroFirstByte)
{
    // After the name and its NUL come four size bytes, high byte first (00 00 01 00 is 256), then
    // 13:45:09, day 28, month 2 and year 0x07E5, which is 2021. Unlike a packet entry, nothing
    // lies between size and time.
    const Bytes valid = Text("LOG1.CSV", {0, 0x00, 0x00, 0x01, 0x00, 13, 45, 9, 28, 2, 0x07, 0xE5});
    // February 30 does not exist. The entry must still be listed, with a date that is not valid.
    const Bytes badDay = Text("LOG2.CSV", {0, 0x00, 0x00, 0x01, 0x00, 13, 45, 9, 30, 2, 0x07, 0xE5});
    // A listing ends on a reply with nothing after the status byte, or on one whose first byte
    // after it is 0. The X in the second form must not become an entry.
    for (const Bytes& end : {Bytes{0}, Bytes{0, 0, 'X'}}) {
        m_requests.clear();
        int next = 0;
        Answer([&](const Request& r) -> dorrel::PanelReply {
            if (r.code != 143 || r.data[0] != 7) return {0, {0}};
            switch (next++) {
            case 0:
                return {0, Concat({0}, valid)};
            case 1:
                return {0, Concat({0}, badDay)};
            default:
                return {0, end};
            }
        });
        CDirData listing;
        ASSERT_TRUE(m_card.ListFiles(listing, "*.*"));
        ASSERT_EQ(listing.GetCount(), 2);
        EXPECT_EQ(listing.GetAt(0).m_strName, "LOG1.CSV");
        EXPECT_EQ(listing.GetAt(0).m_strSize, "256");
        EXPECT_EQ(FormatCardDateTime(listing.GetAt(0).m_dateTime), "Sun, Feb 28, 2021, 13:45:09");
        EXPECT_EQ(listing.GetAt(1).m_strName, "LOG2.CSV");
        EXPECT_FALSE(listing.GetAt(1).m_dateTime.IsValid());
        // 21 goes out first, 6 begins the listing with the mask, 7 asks for an entry and 8 ends
        // it. Two entries take three 7s, as the third brings the end.
        EXPECT_EQ(SubCommands(), (Bytes{21, 6, 7, 7, 7, 8}));
        EXPECT_EQ(Requests()[1].data, Text("\x06*.*", {0}));
    }
    EXPECT_EQ(m_card.GetErrorText(), "");
}

TEST_F(ScriptedCardTest, ACommandListingStopsAtAFailedExchangeKeepingWhatItParsed)
{
    int next = 0;
    Answer([&](const Request& r) -> dorrel::PanelReply {
        if (r.data[0] != 7) return {0, {0}};
        // The first entry stops after its size, 00 00 00 09, with no time at all, and is still
        // listed. The next exchange fails with status 24.
        return next++ == 0 ? dorrel::PanelReply{0, Concat({0}, Text("A.CSV", {0, 0, 0, 0, 9}))} : dorrel::PanelReply{24, {}};
    });
    CDirData listing;
    EXPECT_FALSE(m_card.ListFiles(listing, "*.*"));
    ASSERT_EQ(listing.GetCount(), 1);
    EXPECT_EQ(listing.GetAt(0).m_strName, "A.CSV");
    EXPECT_EQ(listing.GetAt(0).m_strSize, "9");
    EXPECT_EQ(m_card.GetErrorText(), "Error in Getting Remote file list.");
    // Finding the text at position 0 means that the message starts with it; what follows may vary.
    // The card keeps the operation's text, while the link keeps the details of the exchange.
    EXPECT_EQ(m_comm.GetErrorText().rfind("File System Error.\nCommand: 143\nError Code: 24", 0), 0u)
        << m_comm.GetErrorText();
    EXPECT_EQ(SubCommands(), (Bytes{21, 6, 7, 7}));  // no end command after a failure
}

TEST_F(ScriptedCardTest, PacketListingHonoursTheCountAndAnEarlyLastEntryFlag)
{
    int next = 0;
    Answer([&](const Request& r) -> dorrel::PanelReply {
        // Byte 3 is the first after the packet header, and byte 4 is the step of listing 11: 0
        // begins, 1 asks for the next entry, 2 ends. The begin is answered with a count of 3, but
        // the second entry has its last flag set.
        if (r.data[3] != 11 || r.data[4] != 1) return PacketReply(0, {0, 3});
        const bool second = next++ == 1;
        return PacketReply(0, PacketEntry(second ? "SECOND.CSV" : "FIRST.CSV", second ? 1 : 0));
    });
    CDirData listing;
    ASSERT_TRUE(m_card.ListFilesByPacket(listing, "*.*"));
    ASSERT_EQ(listing.GetCount(), 2);
    EXPECT_EQ(listing.GetAt(1).m_strName, "SECOND.CSV");
    EXPECT_EQ(listing.GetAt(1).m_strSize, "256");
    EXPECT_EQ(FormatCardDateTime(listing.GetAt(1).m_dateTime), "Sun, Feb 28, 2021, 13:45:09");
    const auto requests = Requests();
    // One begin, two entries and one end: the flag stops the listing before the third entry that
    // the count announced.
    ASSERT_EQ(requests.size(), 4u);
    for (const Request& r : requests) EXPECT_EQ(r.code, 128);
    // The 4 is the length of the mask with its closing NUL.
    EXPECT_EQ(requests[0].data, Packet({11, 0, 4, '*', '.', '*', 0}));
    EXPECT_EQ(requests[1].data, Packet({11, 1}));
    EXPECT_EQ(requests[3].data, Packet({11, 2}));
}

TEST_F(ScriptedCardTest, PacketListingWithCountZeroSendsTheEndAtOnce)
{
    Answer([](const Request&) { return PacketReply(0, {0, 0}); });
    CDirData listing;
    ASSERT_TRUE(m_card.ListFilesByPacket(listing, ""));
    EXPECT_EQ(listing.GetCount(), 0);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    // An empty mask is sent as length 0 with no NUL after it, so its length is not 1.
    EXPECT_EQ(requests[0].data, Packet({11, 0, 0}));
    EXPECT_EQ(requests[1].data, Packet({11, 2}));
}

TEST_F(ScriptedCardTest, PacketListingFailsOnABadHeaderOrCardErrorKeepingTheEntries)
{
    struct Case {
        dorrel::PanelReply failing;
        const char* text;
    };
    // The first reply is spoilt in its leading header byte, the second by a card status. The card
    // status has a text of its own, which comes before the text of the operation.
    const Case cases[] = {
        {PacketReply(0, PacketEntry("X", 0), 0x00), "Error in Getting Remote file list."},
        {PacketReply(129, PacketEntry("X", 0)), "Error: No Card\nError in Getting Remote file list."},
    };
    for (const Case& c : cases) {
        int next = 0;
        Answer([&](const Request& r) -> dorrel::PanelReply {
            // With five entries announced, neither the count nor a flag ends the listing after the
            // first entry; the failing reply does.
            if (r.data[4] != 1) return PacketReply(0, {0, 5});
            return next++ == 0 ? PacketReply(0, PacketEntry("ONE.CSV", 0)) : c.failing;
        });
        // A new service object for each case, so its error text cannot come from the case before.
        CCardFileAccess card(&m_comm);
        CDirData listing;
        EXPECT_FALSE(card.ListFilesByPacket(listing, "*"));
        EXPECT_EQ(listing.GetCount(), 1);
        EXPECT_EQ(card.GetErrorText(), c.text);
    }
}

TEST_F(ScriptedCardTest, AListingWhoseBeginOrEndStepFails)
{
    enum Step { kBegin, kEnd };
    struct Case {
        const char* what;
        bool packets;
        Step failing;
        bool listed;  // a failed end of a command listing is ignored
        int entries;
        const char* text;
    };
    const Case cases[] = {
        {"command begin", false, kBegin, false, 0, "Error in Getting Remote file list."},
        {"command end", false, kEnd, true, 1, ""},
        {"packet begin", true, kBegin, false, 0, "Error in Getting Remote file list."},
        {"packet end", true, kEnd, false, 1, "Error in Getting Remote file list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_requests.clear();
        int nexts = 0;
        // The step is byte 4 of a packet but byte 0 of a command, and the begin and end values are
        // 0 and 2 against 6 and 8. One script can so break either step of both kinds of listing.
        Answer([&](const Request& r) -> dorrel::PanelReply {
            const std::uint8_t step = c.packets ? r.data[4] : r.data[0];
            const std::uint8_t failing = c.packets ? (c.failing == kBegin ? 0 : 2) : (c.failing == kBegin ? 6 : 8);
            if (step == failing) return {24, {}};
            if (c.packets) {
                if (step == 0) return PacketReply(0, {0, 1});
                return step == 1 ? PacketReply(0, PacketEntry("ONE.CSV", 1)) : PacketReply(0);
            }
            // The first 7 gets an entry, the second falls through to a bare status byte, which
            // ends the listing and lets the end command be reached.
            if (step == 7 && nexts++ == 0) return {0, Concat({0}, Text("ONE.CSV", {0, 0, 0, 0, 9}))};
            return {0, {0}};
        });
        CCardFileAccess card(&m_comm);
        CDirData listing;
        EXPECT_EQ(c.packets ? card.ListFilesByPacket(listing, "*") : card.ListFiles(listing, "*"), c.listed);
        EXPECT_EQ(listing.GetCount(), c.entries);
        EXPECT_EQ(card.GetErrorText(), c.text);
        EXPECT_EQ(m_comm.GetErrorText().rfind("File System Error.\nCommand: " + std::string(c.packets ? "128" : "143"), 0), 0u)
            << m_comm.GetErrorText();
        // Nothing follows a failed begin; a command listing sends no end after a failure.
        EXPECT_EQ(Requests().size(), c.packets ? (c.failing == kBegin ? 1u : 3u) : (c.failing == kBegin ? 2u : 5u));
    }
}

TEST_F(ScriptedCardTest, PacketDeleteAndRenameSendTheDocumentedBytes)
{
    Answer([](const Request&) { return PacketReply(0, {0}); });
    ASSERT_TRUE(m_card.DeleteFileByPacket("A.CSV"));
    ASSERT_TRUE(m_card.RenameFileByPacket("A.CSV", "BB.CSV"));
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Written out in full as a check on the Packet helper. 0x0C is the length of the whole packet,
    // 12 bytes, and 6 is the length of A.CSV with its NUL. The first eleven bytes add up to 512,
    // so the checksum is 0.
    EXPECT_EQ(requests[0].data, (Bytes{0x71, 0x14, 0x0C, 14, 6, 'A', '.', 'C', 'S', 'V', 0, 0x00}));
    // Each name has its own length in front and its NUL behind: 6 for A.CSV, 7 for BB.CSV. The
    // literal is split because A would otherwise be read as part of the hex escape.
    EXPECT_EQ(requests[1].data, Packet(Concat(Text("\x0F\x06" "A.CSV", {0, 7}), Text("BB.CSV", {0}))));
    const Bytes sent = requests[1].data;
    // Both bounds are included, so the range ends at size - 2, the last byte before the checksum
    // itself.
    EXPECT_EQ(CCardFileAccess::PacketChecksum(sent, 0, sent.size() - 2), sent.back());
}

TEST_F(ScriptedCardTest, PacketReplyCodesBecomeTheirTextsBeforeTheOperationsText)
{
    const std::string del = "Error in deleting file.\nCould not delete A.CSV.";
    const std::string ren = "Error in renaming file.\nCould not rename A.CSV.";
    struct Case {
        bool rename;
        dorrel::PanelReply reply;
        std::string text;  // empty: success
    };
    // The leading byte, the card status and the result code can each fail a reply. Result codes
    // mean different things to the two operations: 2 is a missing source for delete but a bad new
    // name for rename. A card error hides the result code, as status 136 with code 3 shows.
    // Statuses 127 and 137 lie just outside the reported range and count as success; a leading
    // byte of 0x70 gives the operation's text alone.
    const Case cases[] = {
        {false, PacketReply(0, {0}), ""},
        {false, PacketReply(0, {1}), "Error: Source filename invalid\n" + del},
        {false, PacketReply(0, {2}), "Error: Source file not found\n" + del},
        {false, PacketReply(0, {3}), "Error: Unknown\n" + del},
        {false, PacketReply(0, {4}), "Error: Unknown\n" + del},
        {false, PacketReply(0, {241}), "Error: File may be in use.\n" + del},
        {false, PacketReply(0, {99}), "Error: Unknown\n" + del},
        {true, PacketReply(0, {1}), "Error: Source filename invalid\n" + ren},
        {true, PacketReply(0, {2}), "Error: New filename invalid\n" + ren},
        {true, PacketReply(0, {3}), "Error: Filenames are not unique\n" + ren},
        {true, PacketReply(0, {4}), "Error: Rename failed\n" + ren},
        {true, PacketReply(0, {241}), "Error: File may be in use.\n" + ren},
        {true, PacketReply(0, {5}), "Error: Unknown\n" + ren},
        {false, PacketReply(0, {0}, 241), "Error: File may be in use.\n" + del},
        {true, PacketReply(0, {0}, 241), "Error: File may be in use.\n" + ren},
        {false, PacketReply(0, {0}, 0x70), del},
        {false, PacketReply(130, {0}), "Error: Card is Write Protected\n" + del},
        {true, PacketReply(136, {3}), "Error: Format Error\n" + ren},
        {false, PacketReply(128, {0}), "Error: Unexpected Error\n" + del},
        {false, PacketReply(127, {0}), ""},
        {false, PacketReply(137, {0}), ""},
        {true, PacketReply(1, {0}), ""},
    };
    for (const Case& c : cases) {
        Answer([&](const Request&) { return c.reply; });
        CCardFileAccess card(&m_comm);
        const bool ok = c.rename ? card.RenameFileByPacket("A.CSV", "B.CSV") : card.DeleteFileByPacket("A.CSV");
        EXPECT_EQ(ok, c.text.empty()) << c.text;
        EXPECT_EQ(card.GetErrorText(), c.text);
    }
}

TEST_F(ScriptedCardTest, ListOperationsStopAtTheFirstFailingName)
{
    const std::vector<std::string> names{"A.CSV", "B.CSV", "C.CSV"};
    struct Case {
        std::function<bool(CCardFileAccess&)> run;
        // Picks out the request that names B.CSV, which is the one that gets the failing reply.
        std::function<bool(const Request&)> isB;
        std::function<dorrel::PanelReply(bool failing)> reply;
        const char* text;
    };
    auto commandNamed = [](std::uint8_t sub) {
        // Compares the whole request: the sub-command, the name and its NUL. A wrong byte would
        // miss the failing reply, and the operation would then succeed where the test expects
        // failure.
        return [sub](const Request& r) { return r.data == Text(std::string(1, static_cast<char>(sub)) + "B.CSV", {0}); };
    };
    auto commandReply = [](bool failing) { return failing ? dorrel::PanelReply{24, {}} : dorrel::PanelReply{0, {0}}; };
    // In the packet case the name starts at byte 5, after three header bytes, the sub-command and
    // the length. The size is tested first so that a shorter request is not read past its end.
    const Case cases[] = {
        {[&](CCardFileAccess& c) { return c.DeleteFiles(names); }, commandNamed(13), commandReply,
         "Error in deleting file.\nCould not delete B.CSV."},
        {[&](CCardFileAccess& c) { return c.BackupFiles(names); }, commandNamed(16), commandReply,
         "Unable to backup B.CSV."},
        {[&](CCardFileAccess& c) { return c.DeleteFilesByPacket(names); },
         [](const Request& r) { return r.data.size() > 5 && r.data[5] == 'B'; },
         [](bool failing) { return PacketReply(0, {static_cast<std::uint8_t>(failing ? 2 : 0)}); },
         "Error: Source file not found\nError in deleting file.\nCould not delete B.CSV."},
    };
    for (const Case& c : cases) {
        m_requests.clear();
        Answer([&](const Request& r) { return c.reply(c.isB(r)); });
        CCardFileAccess card(&m_comm);
        EXPECT_FALSE(c.run(card));
        EXPECT_EQ(card.GetErrorText(), c.text);
        // Requests for A and B went out and none for C. Names already handled before the failure
        // stay handled.
        EXPECT_EQ(Requests().size(), 2u) << c.text;
    }
    m_requests.clear();
    // An empty list succeeds without talking to the panel.
    EXPECT_TRUE(m_card.DeleteFiles({}));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(ScriptedCardTest, NamesTooLongForTheRequestBuffersAreRefusedWithoutSending)
{
    const std::string n = "N";
    auto rep = [](std::size_t k) { return std::string(k, 'N'); };
    // One flag serves for both checks below: an accepted name succeeds and reaches the panel,
    // while a refused one fails with nothing sent, not even the first step of an open or a
    // listing.
    struct Case {
        std::function<bool(CCardFileAccess&)> run;
        bool sent;
        std::string text;  // the start of the service text when refused
    };
    std::uint32_t size = 0;
    CDirData listing;
    // A command holds at most 256 bytes. Delete needs the sub-command, the name and a NUL, so 254
    // characters fit; rename needs a second NUL, so 200 + 53 fit; open has an extra flag byte, so
    // 254 do not. A packet holds at most 255 bytes, with four around the payload. Delete adds a
    // sub-command, a length and a NUL, which leaves 248; rename adds five bytes, which leaves 246,
    // or 123 + 123. The packet listing has a step byte as well, so 248 is already too long.
    const Case cases[] = {
        {[&](CCardFileAccess& c) { return c.DeleteFile(rep(254)); }, true, ""},
        {[&](CCardFileAccess& c) { return c.DeleteFile(rep(255)); }, false,
         "The name " + rep(255) + " is too long for the panel: 255 characters, at most 254.\nError in deleting file."},
        {[&](CCardFileAccess& c) { return c.BackupFile(rep(255)); }, false, "The name " + rep(255)},
        {[&](CCardFileAccess& c) { return c.RenameFile(rep(200), rep(53)); }, true, ""},
        {[&](CCardFileAccess& c) { return c.RenameFile(rep(200), rep(54)); }, false,
         "The names " + rep(200) + " and " + rep(54) +
             " are too long for the panel: 254 characters together, at most 253.\nError in renaming file."},
        {[&](CCardFileAccess& c) { return c.OpenFile(rep(254), true, size); }, false, "The name"},
        {[&](CCardFileAccess& c) { return c.ListFiles(listing, rep(255)); }, false, "The name"},
        {[&](CCardFileAccess& c) { return c.DeleteFileByPacket(rep(248)); }, true, ""},
        {[&](CCardFileAccess& c) { return c.DeleteFileByPacket(rep(249)); }, false, "The name"},
        {[&](CCardFileAccess& c) { return c.RenameFileByPacket(rep(123), rep(123)); }, true, ""},
        {[&](CCardFileAccess& c) { return c.RenameFileByPacket(rep(124), rep(123)); }, false, "The names"},
        {[&](CCardFileAccess& c) { return c.ListFilesByPacket(listing, rep(248)); }, false, "The name"},
        {[&](CCardFileAccess& c) { return c.DeleteFile(std::string("A\0B", 3)); }, false,
         "A name that contains a NUL character cannot be sent to the panel.\nError in deleting file."},
        {[&](CCardFileAccess& c) { return c.SendFileCommand(13, Bytes(256, 'x')); }, false,
         "File command 13 cannot be sent"},
        {[&](CCardFileAccess& c) { return c.SendFilePacket(Bytes(252, 14)); }, false, "A file packet cannot be sent"},
    };
    // Code 128 carries packets, which need a reply with a packet header; the plain commands need
    // just a status byte.
    Answer([](const Request& r) { return r.code == 128 ? PacketReply(0, {0}) : dorrel::PanelReply{0, {0}}; });
    for (const Case& c : cases) {
        m_requests.clear();
        CCardFileAccess card(&m_comm);
        const bool ok = c.run(card);
        EXPECT_EQ(ok, c.sent) << c.text;
        EXPECT_EQ(!Requests().empty(), c.sent) << c.text;
        EXPECT_EQ(card.GetErrorText().rfind(c.text, 0), 0u) << card.GetErrorText();
    }
    m_requests.clear();
    ASSERT_TRUE(m_card.DeleteFile(rep(254)));
    // The longest accepted name fills the request exactly: 1 + 254 + 1 bytes.
    EXPECT_EQ(Requests().at(0).data.size(), 256u);
}

TEST_F(ScriptedCardTest, OpenFileFindsTheSizeBySeekingAndClosesAgainOnFailureSayingWhy)
{
    struct Case {
        std::int32_t end;
        std::int32_t start;
        bool requireNonEmpty;
        bool ok;
        std::size_t seekBytes;  // of the position in each seek's answer
        const char* text;
    };
    // The first two columns are the positions that the panel reports after the seek to the end and
    // the seek back to the start. The first is taken as the size and must not be negative; the
    // second must be 0. An empty file fails only if the caller asked for a non-empty one.
    const Case cases[] = {
        {1000, 0, true, true, 4, ""},
        {0, 0, true, false, 4, "LOG is empty."},
        {0, 0, false, true, 4, ""},
        {1000, 5, true, false, 4, "The panel put the start of LOG at byte 5."},
        {-2, 0, true, false, 4, "The panel gave the size of LOG as -2 bytes."},
        {-2, 0, false, false, 4, "The panel gave the size of LOG as -2 bytes."},
        {1000, 0, true, false, 2, "The panel answered a seek with 2 bytes instead of a 4-byte position."},
        {1000, 0, true, false, 0, "The panel answered a seek with 0 bytes instead of a 4-byte position."},
    };
    for (const Case& c : cases) {
        m_requests.clear();
        Answer([&](const Request& r) -> dorrel::PanelReply {
            if (r.data[0] != 2) return {0, {0}};
            // Byte 5 of a seek says where it counts from: 1 is the end, 0 the start. A position of
            // -2 becomes 0xFFFFFFFE and so reaches the service with its sign bit set.
            const auto p = static_cast<std::uint32_t>(r.data[5] == 1 ? c.end : c.start);
            // Positions go low byte first, unlike the sizes in listings: 1000 is E8 03 00 00 after
            // the status byte.
            Bytes reply{0, static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                        static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)};
            // Cuts the position short but keeps the status byte, so 2 position bytes make a reply
            // of 3.
            reply.resize(1 + c.seekBytes);
            return {0, reply};
        });
        CCardFileAccess card(&m_comm);
        // Starts at a value that no case expects, which shows that a failed open sets the size to
        // 0 instead of leaving it alone.
        std::uint32_t size = 77;
        EXPECT_EQ(card.OpenFile("LOG", c.requireNonEmpty, size), c.ok) << c.text;
        EXPECT_EQ(size, c.ok ? static_cast<std::uint32_t>(c.end) : 0u);
        EXPECT_EQ(card.GetErrorText(), c.text);
        const auto requests = Requests();
        ASSERT_GE(requests.size(), 3u);
        // The byte before the name depends on the caller's demand: 0 when the file must not be
        // empty, 1 when it may be.
        EXPECT_EQ(requests[1].data, Text("\x03", {static_cast<std::uint8_t>(c.requireNonEmpty ? 0 : 1), 'L', 'O', 'G', 0}));
        EXPECT_EQ(requests[2].data, (Bytes{2, 0, 0, 0, 0, 1}));
        if (c.seekBytes == 4) {
            EXPECT_EQ(requests[3].data, (Bytes{2, 0, 0, 0, 0, 0}));
            // A successful open leaves the file open for the caller. After a failure the service
            // itself sends 4, the close.
            EXPECT_EQ(SubCommands(), (c.ok ? Bytes{21, 3, 2, 2} : Bytes{21, 3, 2, 2, 4}));
        } else {
            // A short answer to the first seek ends the attempt: no second seek, just the close.
            EXPECT_EQ(SubCommands(), (Bytes{21, 3, 2, 4}));
        }
    }
    // An open the panel refuses closes nothing.
    m_requests.clear();
    Answer([](const Request& r) { return r.data[0] == 3 ? dorrel::PanelReply{24, {}} : dorrel::PanelReply{0, {0}}; });
    std::uint32_t size = 0;
    EXPECT_FALSE(m_card.OpenFile("LOG", true, size));
    EXPECT_EQ(SubCommands(), (Bytes{21, 3}));
}

TEST_F(ScriptedCardTest, ReadsCopyAfterTheStatusByteUpToTheCapacityAndEndOnANonZeroStatus)
{
    // The longest reply in this test: a status byte of 0 and 254 bytes of content.
    Bytes full(255, 0x5A);
    full[0] = 0;
    struct Case {
        Bytes reply;
        std::size_t capacity;
        std::size_t copied;
    };
    // The copied count is the smaller of the capacity and the bytes after the status, so 254 or 10
    // here. A status of 1 drops the x and y behind it, and an entirely empty reply copies nothing.
    // None of these is an error: the call still returns true.
    const Case cases[] = {
        {full, 255, 254},
        {full, 10, 10},
        {Bytes{1, 'x', 'y'}, 255, 0},
        {Bytes{0}, 255, 0},
        {Bytes{}, 255, 0},
    };
    for (const Case& c : cases) {
        Answer([&](const Request&) { return dorrel::PanelReply{0, c.reply}; });
        Bytes out(c.capacity, 0);
        // Starts at a wrong value, so the cases that expect 0 show that the call sets the count
        // even when it copies nothing.
        std::size_t n = 999;
        ASSERT_TRUE(m_card.SendFileCommand(CCardFileAccess::kFileRead, {}, out, n));
        EXPECT_EQ(n, c.copied);
        if (n > 0) {
            EXPECT_EQ(out[n - 1], 0x5A);
        }
    }
}

TEST(CardFileAccess, PacketChecksumSumsTheRangeModulo256)
{
    const Bytes b{1, 2, 3, 250};
    // 1 + 2 + 3 + 250 is 256, which wraps to 0.
    EXPECT_EQ(CCardFileAccess::PacketChecksum(b, 0, 3), 0);
    EXPECT_EQ(CCardFileAccess::PacketChecksum(b, 1, 2), 5);
    // A first index beyond the last is an empty range with sum 0.
    EXPECT_EQ(CCardFileAccess::PacketChecksum(b, 2, 1), 0);
    EXPECT_EQ(CCardFileAccess::PacketChecksum(b, 3, 3), 250);
}

}  // namespace
