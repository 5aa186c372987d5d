// The client against a scripted server on loopback. Each test has its own address, since the
// client always talks to port 69 and tests run in parallel.

#include "tftp/TftpClient.h"
#include "tftp/TftpFetch.h"
#include "tests/support/LinkPlantingSockets.h"
#include "tests/support/ScriptedTftpPeer.h"
#include "tests/support/SilenceAwareSockets.h"
#include "tests/tftp/TftpTestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qortest::Bytes;
using qortest::ScriptedTftpPeer;
using Datagram = ScriptedTftpPeer::Datagram;
using Replies = std::vector<Datagram>;

// Reads a big-endian word, or 0 when the datagram is too short to hold it. No script here looks
// for opcode 0, so a truncated packet matches no branch.
std::uint16_t Word(const Bytes& b, std::size_t at)
{
    return b.size() < at + 2 ? 0 : static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

// DATA block `n` of `content`.
Bytes Block(const Bytes& content, std::uint16_t n)
{
    // Both ends are clamped to the content. With 1000 bytes block 2 covers 512 to 1000, which is
    // 488 bytes; with 512 bytes block 2 is empty, the short block that tells the client the file
    // is over.
    const std::size_t begin = std::min<std::size_t>(content.size(), (n - 1u) * 512u);
    const std::size_t end = std::min(content.size(), begin + 512);
    return qortest::TftpData(n, Bytes(content.begin() + begin, content.begin() + end));
}

// A well-behaved server of `content`: it answers the request and every ACK from its transfer port.
ScriptedTftpPeer::Script Serving(Bytes content)
{
    return [content](const Datagram& in) -> Replies {
        const std::uint16_t opcode = Word(in.bytes, 0);
        if (opcode == 1) return {{ScriptedTftpPeer::Transfer, Block(content, 1)}};
        const std::uint16_t acked = Word(in.bytes, 2);
        // The last block is number size / 512 + 1, and its ACK gets no answer. For 1000 bytes ACK
        // 1 (512) brings block 2 and ACK 2 (1024) brings nothing; for 512 bytes ACK 1 still brings
        // the empty block 2.
        if (opcode == 4 && in.bytes.size() == 4 && acked * 512u <= content.size())
            return {{ScriptedTftpPeer::Transfer, Block(content, static_cast<std::uint16_t>(acked + 1))}};
        return {};
    };
}

// The ACK block numbers that reached one socket of the peer.
std::vector<int> AcksOn(const ScriptedTftpPeer& peer, ScriptedTftpPeer::Socket socket)
{
    std::vector<int> acks;
    for (const Datagram& d : peer.Received())
        if (d.socket == socket && Word(d.bytes, 0) == 4) acks.push_back(Word(d.bytes, 2));
    return acks;
}

// Holds what the tests share: a local file, the silence declarations, the recording sockets and a
// client for gets. The framework builds a new fixture for each test, so send counts and recorded
// waits start empty, but they add up over the cases inside one test.
class TftpClientTest : public ::testing::Test {
protected:
    // Starts a get and steps it to the end; returns every result, Start's first.
    std::vector<int> Get(const std::string& address, const std::string& remote = "LOG.CSV")
    {
        // A declaration left over from an earlier case would cut short a wait of this one.
        silence.Reset();
        std::vector<int> results{client.Start(TftpDirection::Get, remote, local, address)};
        while (results.back() == TFTP_IN_PROGRESS && results.size() < 1000) results.push_back(client.Step());
        return results;
    }

    // Put steps keep the error text, so each put here has a client of its own.
    std::vector<int> Put(const std::string& address, const Bytes& content)
    {
        // Written first, because Start opens the local file of a put and fails if it is missing.
        qortest::WriteFile(local, content);
        silence.Reset();
        putter = std::make_unique<CTFTPClient>(sockets);
        std::vector<int> results{putter->Start(TftpDirection::Put, "UP.CSV", local, address)};
        while (results.back() == TFTP_IN_PROGRESS && results.size() < 100) results.push_back(putter->Step());
        return results;
    }

    std::string ErrorText() const { return std::string(client.GetErrorText()); }
    std::string PutErrorText() const { return std::string(putter->GetErrorText()); }

    qortest::TestFolder folder;
    std::filesystem::path local = folder / "local.bin";
    // Waits run their full 10 s unless a script declares that its peer stays silent.
    qortest::Silence silence;
    // Member order matters: sockets keeps a reference to silence and is handed to client, so
    // silence is built first and destroyed last.
    qortest::SilenceAwareSockets sockets{silence};
    CTFTPClient client{sockets};
    std::unique_ptr<CTFTPClient> putter;
};

constexpr int F = TFTP_FAILED;
constexpr int P = TFTP_IN_PROGRESS;
constexpr int D = TFTP_DONE;

TEST_F(TftpClientTest, FetchesWholeFilesBlockByBlock)
{
    struct Case {
        std::size_t size;
        std::vector<int> results;
    };
    // Start gives the first P, then each step takes one block, and the last one gives D. 1000
    // bytes are two blocks, so P, P, D; 1536 bytes are three full blocks and an empty fourth, so
    // four P and a D.
    const Case cases[] = {{0, {P, D}}, {512, {P, P, D}}, {1000, {P, P, D}}, {1536, {P, P, P, P, D}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes content = qortest::Pattern(c.size);
        ScriptedTftpPeer peer("127.0.69.1", Serving(content));
        EXPECT_EQ(Get(peer.Address()), c.results);
        EXPECT_EQ(client.GetBytesTransferred(), static_cast<std::int32_t>(c.size));
        EXPECT_EQ(qortest::ReadFile(local), content);  // closed, so complete on disk
        EXPECT_EQ(ErrorText(), "");

        // One request and one ACK per block make as many datagrams as there are results. The last
        // ACK may still be on its way when the client is done, hence the wait before looking.
        ASSERT_TRUE(peer.WaitForReceived(c.results.size()));
        const auto received = peer.Received();
        EXPECT_EQ(received.front().socket, ScriptedTftpPeer::Port69);
        EXPECT_EQ(received.front().bytes, qortest::TftpRequest(1, "LOG.CSV"));
        std::vector<int> expectedAcks(c.results.size() - 1);
        for (std::size_t i = 0; i < expectedAcks.size(); ++i) expectedAcks[i] = static_cast<int>(i + 1);
        EXPECT_EQ(AcksOn(peer, ScriptedTftpPeer::Transfer), expectedAcks);

        // A finished transfer leaves the client idle, so a further step fails with a text of its
        // own.
        EXPECT_EQ(client.Step(), F);
        EXPECT_EQ(ErrorText(), "Not started.");
    }
}

TEST_F(TftpClientTest, AnOldBlockIsAcknowledgedAgainUntilTheThirdRepeatInARow)
{
    struct Case {
        int repeats;  // how often the server sends each block again before the next one
        std::vector<int> results;
        std::vector<int> acks;
    };
    // 1024 bytes are blocks 1, 2 and an empty 3. With three repeats the steps see block 1, then
    // two repeats that are acknowledged again, then a third that fails without an ACK: ACKs 1, 1,
    // 1.
    const Case cases[] = {
        {1, {P, P, P, P, P, D}, {1, 1, 2, 2, 3}},
        {2, {P, P, P, P, P, P, P, D}, {1, 1, 1, 2, 2, 2, 3}},  // the count restarts with each new block
        {3, {P, P, P, P, F}, {1, 1, 1}},
    };
    const Bytes content = qortest::Pattern(1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeats);
        // Declared before the peer, whose destructor joins the thread that runs the script, so the
        // captured counter outlives its last use. The same holds for the other captured counters
        // and servers below.
        int sentAgain = 0;
        ScriptedTftpPeer peer("127.0.69.2", [&, serve = Serving(content)](const Datagram& in) -> Replies {
            const std::uint16_t acked = Word(in.bytes, 2);
            // An ACK below 3 brings the same block again until the repeats are used up; then the
            // counter restarts and the normal server sends the next block. Block 3 is the last and
            // is not repeated.
            if (Word(in.bytes, 0) == 4 && acked < 3 && sentAgain < c.repeats) {
                ++sentAgain;
                return {{ScriptedTftpPeer::Transfer, Block(content, acked)}};
            }
            sentAgain = 0;
            return serve(in);
        });
        EXPECT_EQ(Get(peer.Address()), c.results);
        // Repeats add nothing to the count: the failed case ends with block 1 alone, 512 bytes.
        EXPECT_EQ(client.GetBytesTransferred(), c.results.back() == D ? 1024 : 512);
        ASSERT_TRUE(peer.WaitForReceived(c.acks.size() + 1));
        EXPECT_EQ(AcksOn(peer, ScriptedTftpPeer::Transfer), c.acks);
        if (c.results.back() == F) {
            EXPECT_EQ(ErrorText(), "Wrong packet number.");
        }
    }
}

TEST_F(TftpClientTest, OnlyTheServersTransferPortIsHeardAndStraysOnItsAddressAreToldOff)
{
    const Bytes content = qortest::Pattern(700);
    // Either stray would show in the file if it were taken: the first by its filling, the second,
    // an empty block 2, by ending the file after 512 bytes.
    const Bytes junk1 = qortest::TftpData(1, 512, 0xEE);
    const Bytes junk2 = qortest::TftpData(2, 0);
    ScriptedTftpPeer peer("127.0.69.3", [&](const Datagram& in) -> Replies {
        if (Word(in.bytes, 0) == 1)  // before the server's port is known: another address is not it
            return {{ScriptedTftpPeer::OtherAddress, junk1}, {ScriptedTftpPeer::Transfer, Block(content, 1)}};
        if (Word(in.bytes, 0) == 4 && Word(in.bytes, 2) == 1)
            return {{ScriptedTftpPeer::OtherPort, junk2},
                    {ScriptedTftpPeer::OtherAddress, junk2},
                    {ScriptedTftpPeer::Port69, junk2},
                    {ScriptedTftpPeer::Transfer, Block(content, 2)}};
        return {};
    });
    // 700 bytes are two blocks, and the strays take no step of their own: they are dealt with
    // inside the step that waits for the real block.
    EXPECT_EQ(Get(peer.Address()), (std::vector<int>{P, P, D}));
    EXPECT_EQ(qortest::ReadFile(local), content);

    // The five are the request, two ACKs and two errors, one to the second port and one to port
    // 69.
    ASSERT_TRUE(peer.WaitForReceived(5));
    std::vector<Bytes> bySocket[ScriptedTftpPeer::kSockets];
    // Sorted by socket, because the order in which datagrams on different sockets are picked up is
    // not fixed; within one socket the order is that of arrival.
    for (const Datagram& d : peer.Received()) bySocket[d.socket].push_back(d.bytes);
    // Strays from the server's address get an ERROR 5 (RFC 1350); the other address nothing.
    const Bytes unknownTransfer = qortest::TftpError(5, "Unknown transfer ID.");
    EXPECT_EQ(bySocket[ScriptedTftpPeer::Port69], (std::vector<Bytes>{qortest::TftpRequest(1, "LOG.CSV"), unknownTransfer}));
    EXPECT_EQ(bySocket[ScriptedTftpPeer::Transfer], (std::vector<Bytes>{qortest::TftpAck(1), qortest::TftpAck(2)}));
    EXPECT_EQ(bySocket[ScriptedTftpPeer::OtherPort], (std::vector<Bytes>{unknownTransfer}));
    EXPECT_TRUE(bySocket[ScriptedTftpPeer::OtherAddress].empty());
}

TEST_F(TftpClientTest, ALostAckIsResentToTheServersTransferPortAfterTenSeconds)
{
    const Bytes content = qortest::Pattern(512);
    int acksOfOne = 0;
    ScriptedTftpPeer peer("127.0.69.4", [&, serve = Serving(content)](const Datagram& in) -> Replies {
        // The counter moves only for ACKs of block 1, thanks to the order of the conditions, so
        // just the first of them is dropped.
        if (Word(in.bytes, 0) == 4 && Word(in.bytes, 2) == 1 && ++acksOfOne == 1) {
            silence.Expect();  // lost
            return {};
        }
        return serve(in);
    });
    // The resend happens inside the waiting step: 512 bytes give P, P, D just as they do without a
    // loss.
    EXPECT_EQ(Get(peer.Address()), (std::vector<int>{P, P, D}));
    EXPECT_EQ(qortest::ReadFile(local), content);
    ASSERT_TRUE(peer.WaitForReceived(4));
    EXPECT_EQ(AcksOn(peer, ScriptedTftpPeer::Transfer), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(peer.Received().size(), 4u);  // nothing went to port 69 but the request
    const auto waits = sockets.Waits();
    // The sockets record the time asked for, not the time spent, so the full 10 s show here
    // although the silent wait was cut.
    EXPECT_TRUE(std::all_of(waits.begin(), waits.end(), [](auto w) { return w == 10000ms; }));
}

TEST_F(TftpClientTest, ASilentServerGetsTheRequestThreeTimesAndTheStepFails)
{
    ScriptedTftpPeer peer("127.0.69.5", [&](const Datagram&) {
        silence.Expect();
        return Replies{};
    });
    // Start only sends the request and returns P. The one step after it does all three waits and
    // the two resends, then gives up.
    EXPECT_EQ(Get(peer.Address()), (std::vector<int>{P, F}));
    EXPECT_EQ(ErrorText(), "Read wait timeout.\nCan't get packet.");
    EXPECT_EQ(sockets.Sends(), 3);
    EXPECT_EQ(sockets.Waits(), (std::vector<std::chrono::milliseconds>{10000ms, 10000ms, 10000ms}));
    ASSERT_TRUE(peer.WaitForReceived(3));
    for (const Datagram& d : peer.Received()) {
        // No answer came, so no transfer port is known and the resends can only go to port 69.
        EXPECT_EQ(d.socket, ScriptedTftpPeer::Port69);
        EXPECT_EQ(d.bytes, qortest::TftpRequest(1, "LOG.CSV"));
    }
}

TEST_F(TftpClientTest, BadAnswersToTheRequest)
{
    struct Case {
        const char* what;
        Bytes reply;
        std::string text;
    };
    // With its four header bytes and closing zero this packet is 1020 bytes long.
    Bytes longError = qortest::TftpError(2, std::string(1015, 'e'));
    Bytes errorWithoutZero = qortest::TftpError(2, "No");
    errorWithoutZero.pop_back();
    const Case cases[] = {
        {"error", qortest::TftpError(1, "File not found"), "#1:File not found\nCan't get data."},
        {"error without its zero byte", errorWithoutZero, "#2:No\nCan't get data."},
        {"error too long to format", longError, "Can't get error.\nCan't get data."},
        {"next block", qortest::TftpData(2, 10), "Wrong packet number."},
        {"block far ahead", qortest::TftpData(40000, 10), "Wrong packet number."},
        {"ack", qortest::TftpAck(1), "Can't get data."},
        {"3 bytes", {0, 3, 0}, "Can't get data."},
        {"5-byte opcode 4", {0, 4, 0, 1, 0}, "Can't get data."},
        {"513 data bytes", qortest::TftpData(1, 513), "Can't copy data."},
        {"longer than the buffer", qortest::TftpData(1, 1100), "Can't copy data."},
        {"empty datagram", {}, "Connection Closed.\nCan't get packet."},
    };
    // A new peer binds port 69 on the same address in each pass, which works because the one
    // before is destroyed at the end of its pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedTftpPeer peer("127.0.69.6", [&](const Datagram&) { return Replies{{ScriptedTftpPeer::Transfer, c.reply}}; });
        EXPECT_EQ(Get(peer.Address()), (std::vector<int>{P, F}));
        // One client runs the whole table, so an exact match also shows that the text of the case
        // before is gone.
        EXPECT_EQ(ErrorText(), c.text);
        // Not even the oversized blocks, which carry the expected number 1, count as received.
        EXPECT_EQ(client.GetBytesTransferred(), 0);
    }
}

TEST_F(TftpClientTest, RemoteNamesUpTo512CharactersAreRequested)
{
    ScriptedTftpPeer peer("127.0.69.7", [](const Datagram&) { return Replies{}; });
    // One character over the limit fails inside Start, before anything is sent.
    EXPECT_EQ(client.Start(TftpDirection::Get, std::string(513, 'n'), local, peer.Address()), F);
    EXPECT_EQ(ErrorText(), "Can't create write req.");
    EXPECT_EQ(sockets.Sends(), 0);

    // The same client can start again after a failed start. The longest request is 521 bytes:
    // opcode 2, name 512, its zero 1, "octet" 5 and its zero 1.
    EXPECT_EQ(client.Start(TftpDirection::Get, std::string(512, 'n'), local, peer.Address()), P);
    ASSERT_TRUE(peer.WaitForReceived(1));
    EXPECT_EQ(peer.Received().front().bytes, qortest::TftpRequest(1, std::string(512, 'n')));
}

TEST_F(TftpClientTest, StartFailures)
{
    struct Case {
        TftpDirection direction;
        std::string server;
        std::filesystem::path local;
        std::string text;
    };
    // No peer runs here, as these starts must fail before the network is used. The cases are an
    // address with five parts, a target in a folder that does not exist and a source file that
    // does not exist.
    const Case cases[] = {
        {TftpDirection::Get, "127.0.69.8.1", local, "Invalid server address."},
        {TftpDirection::Get, "127.0.69.8", folder / "missing" / "x", "Can't open file."},
        {TftpDirection::Put, "127.0.69.8", folder / "missing.bin", "Can't open file."},
    };
    for (const Case& c : cases) {
        CTFTPClient fresh(sockets);
        EXPECT_EQ(fresh.Start(c.direction, "R", c.local, c.server), F);
        EXPECT_EQ(fresh.GetErrorText(), c.text);
        EXPECT_EQ(fresh.Step(), F);
        // A step on a client that never started adds its line and keeps the reason why the start
        // failed.
        EXPECT_EQ(fresh.GetErrorText(), c.text + "\nNot started.");
    }
    EXPECT_EQ(sockets.Sends(), 0);
}

// A server taking a put: ACK 0 for the request, then an ACK per block, each answer from the
// transfer port unless `answer` says otherwise.
struct PutServer {
    // When set, it decides the answer to DATA packets, and nothing is stored; the write request
    // still gets its ACK 0. The count is 1 for the first send of a block.
    std::function<Replies(const Datagram&, int sendsOfThisBlock)> answer;
    // Filled on the peer's thread. The peer records a datagram under its lock after this ran, so
    // once WaitForReceived has counted the last block a test can read the whole content.
    Bytes stored;
    std::map<int, int> sends;

    Replies operator()(const Datagram& in)
    {
        const std::uint16_t opcode = Word(in.bytes, 0);
        if (opcode == 2) return {{ScriptedTftpPeer::Transfer, qortest::TftpAck(0)}};
        if (opcode != 3) return {};
        const std::uint16_t block = Word(in.bytes, 2);
        const int n = ++sends[block];
        if (answer) return answer(in, n);
        // A block sent again is acknowledged but not stored twice.
        if (n == 1) stored.insert(stored.end(), in.bytes.begin() + 4, in.bytes.end());
        return {{ScriptedTftpPeer::Transfer, qortest::TftpAck(block)}};
    }
};

TEST_F(TftpClientTest, PutsAFileBlockByBlock)
{
    struct Case {
        std::size_t size;
        std::vector<int> results;
    };
    // Start already waits for ACK 0 and gives the first P; then each step sends one block. 512
    // bytes need an empty second block, and an empty file is one empty block.
    const Case cases[] = {{0, {P, D}}, {512, {P, P, D}}, {1000, {P, P, D}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes content = qortest::Pattern(c.size, 7);
        PutServer server;
        // Passed by reference, since std::function would otherwise copy the server and the test's
        // own object would stay empty.
        ScriptedTftpPeer peer("127.0.69.9", std::ref(server));
        EXPECT_EQ(Put(peer.Address(), content), c.results);
        EXPECT_EQ(putter->GetBytesTransferred(), static_cast<std::int32_t>(c.size));
        ASSERT_TRUE(peer.WaitForReceived(c.results.size()));
        EXPECT_EQ(peer.Received().front().bytes, qortest::TftpRequest(2, "UP.CSV"));
        EXPECT_EQ(server.stored, content);
        for (const Datagram& d : peer.Received())
            if (Word(d.bytes, 0) == 3) {
                // Blocks must go to the port ACK 0 came from, not to port 69.
                EXPECT_EQ(d.socket, ScriptedTftpPeer::Transfer);
            }
    }
}

TEST_F(TftpClientTest, AnUnacknowledgedPutBlockIsSentFourTimesAtMost)
{
    struct Case {
        const char* what;
        std::function<Replies(const Datagram&, int)> answer;
        std::vector<int> results;
        int sendsOfBlock1;
        std::string text;
    };
    // The 100 bytes fit in block 1, which is also the last, so one step decides the put. It sends
    // the block once and up to three times more, and the text of a failed attempt stands once
    // however often it happens. It stays even when a later attempt succeeds.
    const Case cases[] = {
        {"first ack lost",
         [&](const Datagram& in, int n) {
             if (n > 1) return Replies{{ScriptedTftpPeer::Transfer, qortest::TftpAck(Word(in.bytes, 2))}};
             silence.Expect();
             return Replies{};
         },
         {P, D}, 2, "Read wait timeout."},
        {"never acknowledged",
         [&](const Datagram&, int) {
             silence.Expect();
             return Replies{};
         },
         {P, F}, 4, "Read wait timeout.\nNo answer."},
        {"errors do not stop the retries",
         [](const Datagram&, int) { return Replies{{ScriptedTftpPeer::Transfer, qortest::TftpError(3, "Disk full")}}; },
         {P, F}, 4, "#3:Disk full\nNo answer."},
        {"5-byte ack", [](const Datagram&, int) { return Replies{{ScriptedTftpPeer::Transfer, {0, 4, 0, 1, 0}}}; },
         {P, F}, 4, "No ACK found.\nNo answer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutServer server;
        server.answer = c.answer;
        ScriptedTftpPeer peer("127.0.69.10", std::ref(server));
        EXPECT_EQ(Put(peer.Address(), qortest::Pattern(100)), c.results);
        EXPECT_EQ(PutErrorText(), c.text);
        // The extra one is the write request.
        ASSERT_TRUE(peer.WaitForReceived(1 + static_cast<std::size_t>(c.sendsOfBlock1)));
        EXPECT_EQ(peer.Received().size(), 1 + static_cast<std::size_t>(c.sendsOfBlock1));
    }
}

TEST_F(TftpClientTest, APutStartsOnlyOnAnExactAckOfBlockZero)
{
    struct Case {
        const char* what;
        Replies replies;
        std::string text;
    };
    const Case cases[] = {
        {"5-byte ack", {{ScriptedTftpPeer::Transfer, {0, 4, 0, 0, 0}}}, "No ACK found."},
        {"ack of block 1", {{ScriptedTftpPeer::Transfer, qortest::TftpAck(1)}}, "No ACK found."},
        {"error", {{ScriptedTftpPeer::Transfer, qortest::TftpError(2, "Access violation")}}, "#2:Access violation"},
        {"silence", {}, "Read wait timeout."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedTftpPeer peer("127.0.69.11", [&](const Datagram&) {
            // An empty answer must be declared silent, or Start would really wait 10 s for its
            // ACK.
            if (c.replies.empty()) silence.Expect();
            return c.replies;
        });
        // The counter runs on over all the cases, so each looks at its own difference.
        const int before = sockets.Sends();
        // Unlike a get, a put waits for its first answer inside Start, so a bad one fails there
        // and no step follows.
        EXPECT_EQ(Put(peer.Address(), qortest::Pattern(10)), (std::vector<int>{F}));
        EXPECT_EQ(PutErrorText(), c.text);
        EXPECT_EQ(sockets.Sends() - before, 1);  // the write request is not resent
    }
}

// The part file a fetch makes beside its target is written through the handle that made it,
// never opened again by its name: a link planted there in the meantime leads nowhere.
TEST_F(TftpClientTest, AFetchNeverWritesThroughALinkPlantedAtItsPartFile)
{
    const Bytes content = qortest::Pattern(1000);
    ScriptedTftpPeer peer("127.0.69.12", Serving(content));
    std::filesystem::create_directories(folder / "out");
    const std::filesystem::path victim = folder / "victim.txt";
    // Lies outside the target folder, so that folder can be checked for being empty at the end.
    qortest::WriteFile(victim, {'k', 'e', 'e', 'p'});
    qortest::LinkPlantingSockets planting(
        folder / "out", [](const std::string& name) { return name.ends_with(".part"); }, victim);
    std::string error;

    EXPECT_FALSE(FetchFileByTftp(peer.Address(), "LOG.CSV", folder / "out" / "LOG.CSV", {}, error, planting));

    // Shows that a link really was planted; otherwise the checks on the victim would prove
    // nothing.
    EXPECT_EQ(planting.Planted(), 1);
    EXPECT_EQ(qortest::ReadFile(victim), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(error.ends_with(" was replaced while it was written.")) << error;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "out"));  // no target, and the planted link is gone
}

// A local file that cannot take the bytes: /dev/full refuses every write that reaches it. A
// small file fails when the client closes it; a larger one at the write that fills the
// stream's buffer.
TEST_F(TftpClientTest, AFullDiskFailsTheFetch)
{
    struct Case {
        std::size_t size;
        std::string text;
    };
    // 1000 bytes stay in the stream's buffer until the close. 70000 bytes are 137 blocks, more
    // than the buffer holds but well within the step limit of Get.
    for (const Case& c : {Case{1000, "File write error"}, Case{70000, "fwrite error"}}) {
        SCOPED_TRACE(c.size);
        ScriptedTftpPeer peer("127.0.69.13", Serving(qortest::Pattern(c.size)));
        // Get uses the fixture's path, so this sends its output to the device.
        local = "/dev/full";
        const std::vector<int> results = Get(peer.Address());
        // Only the last result is compared, as the step at which the large file fails depends on
        // the size of the stream's buffer.
        EXPECT_EQ(results.back(), F);
        EXPECT_EQ(ErrorText(), c.text);
    }
}

// Sockets whose calls fail as a test says, without any network.
class FailingSockets final : public IUdpSockets {
public:
    enum class Failing { Socket, Send, Select, Receive };
    explicit FailingSockets(Failing failing) : m_failing(failing) {}

    // Any valid handle will do: the other methods ignore it, and no real socket stands behind it.
    UDP_SOCKET Socket() override { return m_failing == Failing::Socket ? INVALID_UDP_SOCKET : 7; }
    int SendTo(UDP_SOCKET, std::span<const std::uint8_t> bytes, const IPV4_ENDPOINT&) override
    {
        // Reporting the full length counts as a successful send.
        return m_failing == Failing::Send ? -1 : static_cast<int>(bytes.size());
    }
    UdpWait Select(UDP_SOCKET, std::chrono::milliseconds) override
    {
        // Without a select failure a datagram seems to be waiting, which leads the client on to
        // RecvFrom.
        return m_failing == Failing::Select ? UdpWait::Failed : UdpWait::Readable;
    }
    // Fails in every mode, so the Receive case needs no test here; the other modes stop the client
    // earlier.
    int RecvFrom(UDP_SOCKET, std::span<std::uint8_t>, IPV4_ENDPOINT&) override { return -1; }
    void CloseSocket(UDP_SOCKET) override {}

private:
    Failing m_failing;
};

TEST_F(TftpClientTest, SocketFailuresGiveTheirTexts)
{
    using Failing = FailingSockets::Failing;
    struct Case {
        Failing failing;
        std::vector<int> results;
        std::string text;
    };
    // Creating the socket and sending happen inside Start, so those cases end with a single F.
    // Waiting and receiving come with the first step, after a P.
    const Case cases[] = {
        {Failing::Socket, {F}, "Could not create socket."},
        {Failing::Send, {F}, ""},  // a failed send adds no text of its own
        {Failing::Select, {P, F}, "Select error.\nCan't get packet."},
        {Failing::Receive, {P, F}, "recv error.\nCan't get packet."},
    };
    for (const Case& c : cases) {
        FailingSockets failing(c.failing);
        CTFTPClient fresh(failing);
        std::vector<int> results{fresh.Start(TftpDirection::Get, "LOG.CSV", local, "127.0.69.14")};
        // Stepped only after a good start, since a step after a failed one would add "Not
        // started." to the text.
        if (results.back() == P) results.push_back(fresh.Step());
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(fresh.GetErrorText(), c.text);
    }
}

}  // namespace
