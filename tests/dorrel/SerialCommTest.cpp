/*
 * Exercises CSerialComm's request and reply exchange over Ethernet, from plain echoes to silent,
 * late, torn and surplus answers. Open gives the object its mode and address, Call makes one
 * exchange and gathers error, reply and detail, and the Echo handler counts how often a request
 * was really executed. That count tells a resend answered with the earlier reply from a request
 * run twice. Some tests use a loopback panel or a scripted peer; others plug in a link with a fake
 * clock, so the length of the waits can be compared exactly.
 */
#include "dorrel/SerialComm.h"
#include "dorrel/TransportErrors.h"
#include "tests/support/LoopbackPanel.h"
#include "tests/support/PanelSessionLink.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/SilenceAwareLink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>

using namespace std::chrono_literals;
using qortest::LoopbackPanel;
using qortest::ReplyFrame;
using qortest::ScriptedPeer;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Only for tests whose panel stays silent: a wait that is to be answered runs its full length.
const dorrel::TransportTimeouts kShortWaits{1000ms, 200ms, 1};

CSerialComm Open(int port, dorrel::TransportTimeouts timeouts = {})
{
    CSerialComm comm;
    comm.SetTimeouts(timeouts);
    comm.SetCommModeToEthernetCE();
    comm.SetIPAndPort("127.0.0.1", port);
    return comm;
}

// Takes the object by value, so a test can move in one built on its own link, or one that has lost
// its address, and get it back configured. Its timeouts are not touched.
CSerialComm Open(CSerialComm comm, int port)
{
    comm.SetCommModeToEthernetCE();
    comm.SetIPAndPort("127.0.0.1", port);
    return comm;
}

struct Exchange {
    std::uint32_t error = 0;
    std::vector<std::uint8_t> reply;
    std::string detail;
};

// Runs one exchange. capacity is the size of the buffer offered for the reply, which lets a test
// make it too small; on an error the reply comes back empty, so leftover buffer content cannot
// pass for an answer.
Exchange Call(CSerialComm& comm, std::uint8_t code, std::vector<std::uint8_t> data = {}, std::size_t capacity = 255)
{
    std::vector<std::uint8_t> reply(capacity);
    // Starts at an implausible value: if a successful call left it unset, the reply would come out
    // 65535 bytes long and match no expected data.
    std::uint32_t len = 0xFFFF;
    Exchange e;
    e.error = comm.ProccessMsgCode_NoThread(code, false, data, reply, &len);
    if (e.error == 0) reply.resize(len);
    else reply.clear();
    e.reply = reply;
    e.detail = comm.GetErrorDetail();
    return e;
}

// Answers with status 0 and the request's own data, counting each run. The counter is held by
// reference and is atomic, so the handler may run on another thread than the test.
dorrel::PanelHandler Echo(std::atomic<int>& calls)
{
    return [&calls](std::uint8_t, std::span<const std::uint8_t> data) {
        ++calls;
        return dorrel::PanelReply{0, std::vector<std::uint8_t>(data.begin(), data.end())};
    };
}

// Binds to port 0 so that the system picks a free port, reads the choice back with getsockname and
// closes the socket without ever listening. A connection to that port is then refused.
int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

TEST(SerialComm, CarriesRequestAndReplyBytesIntact)
{
    LoopbackPanel panel;
    std::atomic<int> calls{0};
    panel.SetHandler(Echo(calls));
    CSerialComm comm = Open(panel.Port());
    for (std::size_t size : {0u, 1u, 255u}) {
        std::vector<std::uint8_t> data(size);
        // Gives up to 255 distinct values, with a zero byte at i = 90, so neither a shifted byte
        // nor a stop at zero goes unnoticed.
        for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i ^ 0x5A);
        const Exchange e = Call(comm, 143, data);
        EXPECT_EQ(e.error, 0u);
        EXPECT_EQ(e.reply, data);
    }
    EXPECT_EQ(calls.load(), 3);
    EXPECT_EQ(panel.Server().GetConnectionCount(), 1u);
}

TEST(SerialComm, RefusesToExchangeBeforeItHasAnAddressAndClosingThenHarmsNothing)
{
    LoopbackPanel panel;
    std::atomic<int> calls{0};
    panel.SetHandler(Echo(calls));
    CSerialComm comm;
    // Neither mode nor address has been set, so the call must fail, and closing what was never
    // opened must not change that.
    EXPECT_EQ(Call(comm, 18).error, dorrel::kErrNotInitialized);
    comm.CloseComPort();
    comm.EthernetClose();
    EXPECT_EQ(Call(comm, 18).error, dorrel::kErrNotInitialized);
    comm = Open(std::move(comm), panel.Port());
    EXPECT_EQ(Call(comm, 143, {1}).reply, Bytes{1});
    EXPECT_EQ(calls.load(), 1);
}

// How a channel ends: CloseComPort drops the connection, so the next request opens another;
// EthernetClose forgets the address, so the next request goes nowhere until it is given again.
TEST(SerialComm, ClosingDropsTheConnectionAndEthernetCloseForgetsTheAddress)
{
    LoopbackPanel panel;
    std::atomic<int> calls{0};
    panel.SetHandler(Echo(calls));
    CSerialComm comm = Open(panel.Port());
    ASSERT_EQ(Call(comm, 143, {1}).error, 0u);
    ASSERT_EQ(Call(comm, 143, {2}).error, 0u);
    EXPECT_EQ(panel.Server().GetConnectionCount(), 1u);

    comm.CloseComPort();
    Exchange e = Call(comm, 143, {3});
    EXPECT_EQ(e.error, 0u) << e.detail;
    EXPECT_EQ(e.reply, Bytes{3});
    EXPECT_EQ(panel.Server().GetConnectionCount(), 2u);

    comm.EthernetClose();
    EXPECT_EQ(Call(comm, 143, {4}).error, dorrel::kErrNotInitialized);
    EXPECT_EQ(calls.load(), 3);

    comm = Open(std::move(comm), panel.Port());
    e = Call(comm, 143, {5});
    EXPECT_EQ(e.error, 0u) << e.detail;
    EXPECT_EQ(calls.load(), 4);
}

TEST(SerialComm, ReportsBadAddressesAndUnreachablePanels)
{
    // Open sets a valid address first; the three-part text then replaces it, so the address alone
    // is at fault.
    CSerialComm badIp = Open(10001);
    badIp.SetIPAndPort("192.168.1", 10001);
    EXPECT_EQ(Call(badIp, 18).error, dorrel::kErrInvalidArgument);

    CSerialComm badPort = Open(0);
    EXPECT_EQ(Call(badPort, 18).error, dorrel::kErrInvalidArgument);

    CSerialComm refused = Open(UnusedPort());
    const Exchange e = Call(refused, 18);
    EXPECT_EQ(e.error, dorrel::kErrConnect);
    EXPECT_NE(e.detail.find("Connection refused"), std::string::npos) << e.detail;
    EXPECT_NE(dorrel::GetLastSystemError(), 0);
}

TEST(SerialComm, SilentPanelTimesOutAfterOneResendThatIsNotExecutedTwice)
{
    dorrel::FaultPlan silent;
    silent.mute = true;
    LoopbackPanel panel(silent);
    std::atomic<int> calls{0};
    panel.SetHandler(Echo(calls));
    CSerialComm comm = Open(panel.Port(), kShortWaits);
    const auto start = std::chrono::steady_clock::now();
    const Exchange e = Call(comm, 143, {1, 2});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(e.error, dorrel::kErrTimeOut);
    EXPECT_NE(e.detail.find("sent 2 times"), std::string::npos) << e.detail;
    // Two sendings with a 200 ms wait each give at least 400 ms.
    EXPECT_GE(took, 400ms);
    EXPECT_LT(took, 5s);  // a hang, not a slow machine
    // The mute panel runs the request but keeps its reply back, and has to recognise the resend as
    // the same request.
    EXPECT_EQ(calls.load(), 1);
}

TEST(SerialComm, ADroppedReplyIsRecoveredByTheResend)
{
    dorrel::FaultPlan faults;
    faults.dropEvery = 2;
    LoopbackPanel panel(faults);
    std::atomic<int> calls{0};
    panel.SetHandler(Echo(calls));
    qortest::Silence silence;
    CSerialComm comm = Open(qortest::SilenceAwareTransport(silence), panel.Port());
    for (std::uint8_t i = 0; i < 3; ++i) {
        if (i == 1) silence.Expect();  // the second reply is dropped
        const Exchange e = Call(comm, 143, {i});
        EXPECT_EQ(e.error, 0u) << e.detail;
        EXPECT_EQ(e.reply, std::vector<std::uint8_t>{i});
    }
    // Three requests, three runs: the resend of the second one was answered without running it
    // again.
    EXPECT_EQ(calls.load(), 3);
}

TEST(SerialComm, ALateReplyAndItsDuplicateDoNotConfuseTheNextExchange)
{
    // The reply to the first request comes only after the resend, followed by the panel's
    // answer to the resend, which is the same reply again.
    std::vector<std::uint8_t> late;
    // The plan decides what arrives after each sending: send counts sendings from 1, frames holds
    // the panel's replies to that one, and the result lists the chunks to deliver.
    auto plan = [&late](int send, const std::vector<Bytes>& frames) -> std::vector<Bytes> {
        if (send == 1) {
            late = frames.at(0);
            return {};
        }
        if (send == 2) return {late, frames.at(0)};
        return frames;
    };
    qortest::FakeClock clock;
    std::atomic<int> calls{0};
    // The port only has to be other than 0, which would be refused as an invalid argument.
    CSerialComm comm = Open(CSerialComm(std::make_unique<qortest::PanelSessionLink>(Echo(calls), clock, plan), clock), 1);
    EXPECT_EQ(Call(comm, 143, {7}).reply, std::vector<std::uint8_t>{7});
    EXPECT_EQ(clock.now, dorrel::TransportTimeouts{}.reply);  // one wait ran out
    // The duplicate of the first reply is still waiting here and must be passed over, not taken as
    // the answer to this request.
    const Exchange second = Call(comm, 143, {8});
    EXPECT_EQ(second.error, 0u) << second.detail;
    EXPECT_EQ(second.reply, std::vector<std::uint8_t>{8});
    EXPECT_EQ(calls.load(), 2);  // the resend was answered without running the request again
}

TEST(SerialComm, APanelThatClosedTheConnectionIsReconnectedBeforeTheNextRequest)
{
    dorrel::FaultPlan faults;
    faults.closeAfter = 1;
    LoopbackPanel panel(faults);
    std::atomic<int> calls{0};
    panel.SetHandler(Echo(calls));
    CSerialComm comm = Open(panel.Port());
    EXPECT_EQ(Call(comm, 143, {1}).error, 0u);
    // Gives the panel's close time to arrive, so that it is noticed before the second request is
    // sent.
    std::this_thread::sleep_for(50ms);
    const Exchange e = Call(comm, 143, {2});
    EXPECT_EQ(e.error, 0u) << e.detail;
    EXPECT_EQ(panel.Server().GetConnectionCount(), 2u);
}

TEST(SerialComm, GarbageAndTornRepliesFail)
{
    dorrel::FaultPlan garbage;
    garbage.garbageEvery = 1;
    LoopbackPanel junk(garbage);
    CSerialComm a = Open(junk.Port());
    EXPECT_EQ(Call(a, 143, {1}).error, dorrel::kErrFormat);

    dorrel::FaultPlan torn;
    torn.tornEvery = 1;
    LoopbackPanel half(torn);
    half.SetIdentity(qortest::IdentityBlock(186, 'k', 20, 200));
    CSerialComm b = Open(half.Port());
    const Exchange e = Call(b, 18);
    // Part of a reply followed by a close counts as a transmission error, while half a frame
    // followed by silence counts as a timeout.
    EXPECT_EQ(e.error, dorrel::kErrTransmit);
    EXPECT_NE(e.detail.find("closed the connection after"), std::string::npos) << e.detail;
}

TEST(SerialComm, MapsEachMalformedReplyToItsErrorCode)
{
    using Make = std::function<std::vector<std::uint8_t>(const dorrel::FrameHeader&, bool&)>;
    // One answer and the error it must produce. reply builds the answer from the request's header
    // and can set its bool to have the peer close the connection.
    struct Case {
        const char* name;
        Make reply;
        std::uint32_t error;
        std::size_t capacity = 255;
        dorrel::TransportTimeouts timeouts = {};  // short only where the wait must run out
    };
    // A reply of 101 bytes just exceeds a capacity of 100, and a nonzero status in an otherwise
    // good frame, here 6, comes back unchanged as the error.
    const Case cases[] = {
        {"wrong message number",
         [](const dorrel::FrameHeader& r, bool&) { return ReplyFrame({static_cast<std::uint8_t>(r.number + 5), r.code, 0}, {1}); },
         dorrel::kErrMessageNumber},
        {"wrong message code",
         [](const dorrel::FrameHeader& r, bool&) { return ReplyFrame({r.number, 17, 0}, {1}); }, dorrel::kErrMessageCode},
        {"bad checksum",
         [](const dorrel::FrameHeader& r, bool&) {
             auto f = ReplyFrame(r, {1, 2, 3});
             // The header takes seven bytes, so index 8 is the second payload byte: 2 becomes 0xFD
             // and the crc no longer fits.
             f[8] ^= 0xFF;
             return f;
         },
         dorrel::kErrChecksum},
        {"longer than the caller's buffer",
         [](const dorrel::FrameHeader& r, bool&) { return ReplyFrame(r, std::vector<std::uint8_t>(101, 9)); },
         dorrel::kErrMessageLength, 100},
        {"panel reports out of memory", [](const dorrel::FrameHeader& r, bool&) { return ReplyFrame(r, {}, 6); }, 6},
        {"half a frame, then silence",
         [](const dorrel::FrameHeader& r, bool&) {
             auto f = ReplyFrame(r, std::vector<std::uint8_t>(50, 1));
             // Twenty bytes hold the header and 13 of the 50 payload bytes, so the receiver goes
             // on waiting for the rest until its time is up.
             f.resize(20);
             return f;
         },
         dorrel::kErrTimeOut, 255, kShortWaits},
        {"closed without answering",
         [](const dorrel::FrameHeader&, bool& close) {
             close = true;
             return std::vector<std::uint8_t>{};
         },
         dorrel::kErrTransmit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer([&c](const dorrel::FrameHeader& r, std::span<const std::uint8_t>, bool& close) {
            return c.reply(r, close);
        });
        CSerialComm comm = Open(peer.Port(), c.timeouts);
        const auto start = std::chrono::steady_clock::now();
        const Exchange e = Call(comm, 143, {0}, c.capacity);
        EXPECT_EQ(e.error, c.error) << e.detail;
        EXPECT_FALSE(e.detail.empty());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // a hang, not a slow machine
    }
}

namespace {

// A link whose peer accepts the connection and never answers; each wait advances the fake clock.
class SilentLink final : public dorrel::IByteLink {
public:
    // The clock and the counter belong to the test, which reads them after the link itself has
    // been handed over to CSerialComm.
    explicit SilentLink(qortest::FakeClock& clock, int& sends) : m_clock(clock), m_sends(sends) {}
    dorrel::LinkResult Connect(std::string_view, std::uint16_t, std::chrono::milliseconds) override
    {
        m_connected = true;
        return {};
    }
    dorrel::LinkResult Send(std::span<const std::uint8_t> b, std::chrono::milliseconds) override
    {
        ++m_sends;
        // Reports the whole request as sent, so the missing reply is the only failure the caller
        // sees.
        return {dorrel::LinkStatus::Ok, b.size(), 0, {}};
    }
    dorrel::LinkResult Receive(std::span<std::uint8_t>, std::chrono::milliseconds timeout) override
    {
        // Uses up the whole wait at once by moving the clock, so the test takes no real time over
        // it.
        m_clock.now += timeout;
        return {dorrel::LinkStatus::TimedOut, 0, 0, {}};
    }
    void Disconnect() override { m_connected = false; }
    bool IsConnected() const override { return m_connected; }
    bool ProbeAlive() override { return m_connected; }

private:
    qortest::FakeClock& m_clock;
    int& m_sends;
    bool m_connected = false;
};

}  // namespace

TEST(SerialComm, DefaultTimeoutsGiveUpAfterTwoReplyWaits)
{
    qortest::FakeClock clock;
    int sends = 0;
    CSerialComm comm(std::make_unique<SilentLink>(clock, sends), clock);
    comm.SetCommModeToEthernetCE();
    comm.SetIPAndPort("10.0.0.5", 10001);
    EXPECT_EQ(Call(comm, 143, {0}).error, dorrel::kErrTimeOut);
    EXPECT_EQ(sends, 2);
    // One original sending and one resend, each followed by a full reply wait.
    EXPECT_EQ(clock.now, dorrel::TransportTimeouts{}.reply * 2);
}

TEST(SerialComm, AFrameNoRequestAskedForFailsTheExchangeOrTheCheckAfterIt)
{
    // After its reply to the first request the panel sends one frame too many, numbered as the
    // next request: with the reply in one piece, it is refused before the next request goes
    // out; arriving on its own after it, it is taken for the next answer, and the real answer
    // behind it fails the check at the end of the work (or the next exchange).
    struct Case {
        const char* name;
        bool sameChunk;
    };
    for (const Case c : {Case{"with the reply", true}, Case{"after the reply", false}}) {
        SCOPED_TRACE(c.name);
        auto plan = [&c](int send, const std::vector<Bytes>& frames) -> std::vector<Bytes> {
            if (send != 1) return frames;
            // Number 2 and code 143 match the request to come, so the header alone cannot give
            // this frame away; only the time of its arrival can.
            const Bytes extra = qortest::ReplyFrame({2, 143, 0}, {'s', 't', 'a', 'l', 'e'});
            if (!c.sameChunk) return {frames.at(0), extra};
            Bytes both = frames.at(0);
            both.insert(both.end(), extra.begin(), extra.end());
            return {both};
        };
        qortest::FakeClock clock;
        std::atomic<int> calls{0};
        auto link = std::make_unique<qortest::PanelSessionLink>(Echo(calls), clock, plan);
        CSerialComm comm = Open(CSerialComm(std::move(link), clock), 1);
        EXPECT_EQ(Call(comm, 143, {'x', ',', 'y'}).reply, (Bytes{'x', ',', 'y'}));
        const Exchange second = Call(comm, 143, {'1', ',', '2'});
        if (c.sameChunk) {
            // The surplus bytes came with the first reply, so they are found before sending; the
            // text gives the size of the whole frame, not just its five payload bytes.
            EXPECT_EQ(second.error, dorrel::kErrMessageNumber);
            EXPECT_EQ(second.detail, "The panel sent " + std::to_string(qortest::ReplyFrame({2, 143, 0}, {'s', 't', 'a', 'l', 'e'}).size()) +
                                         " bytes that no request asked for");
            EXPECT_EQ(calls.load(), 1) << "the request was not sent";
        } else {
            // Here the extra frame was accepted as the answer, leaving the real one unread for
            // CheckNothingUnasked to find.
            EXPECT_EQ(second.error, 0u);
            EXPECT_EQ(comm.CheckNothingUnasked(), dorrel::kErrMessageNumber);
            EXPECT_EQ(comm.GetErrorDetail(), "One answer too many to request 2");
        }
    }
}

// A resent request may be answered once for each sending; those answers pass, any more fail.
TEST(SerialComm, AnswersToAResentRequestPassButNoMore)
{
    for (const int extra : {1, 2}) {
        SCOPED_TRACE(extra);
        // The first sending gets no answer in time; the resend is answered, and then the late
        // answer to the first sending comes too, `extra` times.
        auto plan = [extra](int send, const std::vector<Bytes>& frames) -> std::vector<Bytes> {
            // With nothing delivered the wait runs out, which brings on the resend.
            if (send == 1) return {};
            if (send != 2) return frames;
            std::vector<Bytes> out = frames;
            // With extra = 1 there are two answers to two sendings, which is allowed; with extra =
            // 2 the third answer is one too many.
            for (int i = 0; i < extra; ++i) out.push_back(frames.at(0));
            return out;
        };
        qortest::FakeClock clock;
        std::atomic<int> calls{0};
        auto link = std::make_unique<qortest::PanelSessionLink>(Echo(calls), clock, plan);
        CSerialComm comm = Open(CSerialComm(std::move(link), clock), 1);
        EXPECT_EQ(Call(comm, 143, {'a'}).error, 0u);
        EXPECT_EQ(comm.CheckNothingUnasked(), extra == 1 ? 0u : dorrel::kErrMessageNumber);
    }
}
