/*
 * Feeds a UDP client from a fuzz script. Select reads the next event and prepares a datagram, a
 * failure or a timeout; RecvFrom then hands the prepared datagram over, and SendTo records what
 * the client sends. The flags set by Select carry a failure to the following send or receive.
 * FUZZ_CHECK stops the run when the client uses a closed or foreign handle or reads with nothing
 * waiting. Sent and received datagrams go into one traffic list in order.
 */
#include "fuzz/FuzzSockets.h"

#include <algorithm>

namespace qorfuzz {

namespace {

// The one handle given out; any other value passed back fails the checks.
constexpr UDP_SOCKET kSocket = 7;

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t w)
{
    // High byte first, as TFTP wants it: 3 is written as 0, 3.
    out.push_back(static_cast<std::uint8_t>(w >> 8));
    out.push_back(static_cast<std::uint8_t>(w & 0xFF));
}

}  // namespace

UDP_SOCKET ScriptedSockets::Socket()
{
    FUZZ_CHECK(!m_open);  // one socket at a time
    m_open = true;
    return kSocket;
}

void ScriptedSockets::CloseSocket(UDP_SOCKET s)
{
    FUZZ_CHECK(m_open && s == kSocket);
    m_open = false;
}

int ScriptedSockets::SendTo(UDP_SOCKET s, std::span<const std::uint8_t> bytes, const IPV4_ENDPOINT& to)
{
    FUZZ_CHECK(m_open && s == kSocket);
    FUZZ_CHECK(!bytes.empty() && bytes.size() <= 1024);
    // Fails one send and clears the flag; the lost datagram is not entered in the traffic.
    if (m_failNextSend) {
        m_failNextSend = false;
        return -1;
    }
    m_traffic.push_back({true, to, {bytes.begin(), bytes.end()}});
    return static_cast<int>(bytes.size());
}

UdpWait ScriptedSockets::Select(UDP_SOCKET s, std::chrono::milliseconds)
{
    FUZZ_CHECK(m_open && s == kSocket);
    // A datagram that was waiting and not read is still there.
    if (m_hasPending || m_failNextReceive) return UdpWait::Readable;
    for (;;) {
        if (m_script.Empty()) return UdpWait::TimedOut;
        // The remainder keeps any byte a valid kind: 14 gives 2, a FullData.
        const auto kind =
            static_cast<SocketEvent>(m_script.Byte() % static_cast<std::uint8_t>(SocketEvent::Count));
        m_from = {kServer, kTransferPort};
        m_pending.clear();
        switch (kind) {
        case SocketEvent::Datagram: {
            const auto bytes = m_script.Bytes(m_script.Byte());
            m_pending.assign(bytes.begin(), bytes.end());
            break;
        }
        case SocketEvent::Data: {
            const std::uint16_t block = static_cast<std::uint16_t>(m_script.Byte() << 8 | m_script.Byte());
            // Up to 600 bytes lets a block exceed the 512 that plain TFTP allows.
            const auto bytes = m_script.Bytes(std::min<std::size_t>(m_script.Word(), 600));
            PutWord(m_pending, 3);
            PutWord(m_pending, block);
            m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
            break;
        }
        case SocketEvent::FullData: {
            const std::uint16_t block = static_cast<std::uint16_t>(m_script.Byte() << 8 | m_script.Byte());
            PutWord(m_pending, 3);
            PutWord(m_pending, block);
            // Keeps the four header bytes and fills the other 512 with one script byte.
            m_pending.resize(4 + 512, m_script.Byte());
            break;
        }
        case SocketEvent::Error: {
            PutWord(m_pending, 5);
            PutWord(m_pending, static_cast<std::uint16_t>(m_script.Byte() << 8 | m_script.Byte()));
            const auto message = m_script.Bytes(m_script.Byte());
            m_pending.insert(m_pending.end(), message.begin(), message.end());
            m_pending.push_back(0);
            break;
        }
        case SocketEvent::Ack:
            PutWord(m_pending, 4);
            PutWord(m_pending, static_cast<std::uint16_t>(m_script.Byte() << 8 | m_script.Byte()));
            break;
        case SocketEvent::OtherPort:
        case SocketEvent::OtherHost: {
            const auto bytes = m_script.Bytes(m_script.Byte());
            m_pending.assign(bytes.begin(), bytes.end());
            m_from = kind == SocketEvent::OtherPort ? IPV4_ENDPOINT{kServer, kOtherPort}
                                                    : IPV4_ENDPOINT{kOtherHost, kTransferPort};
            break;
        }
        // An empty datagram still counts as waiting, so RecvFrom returns 0 for it, not -1.
        case SocketEvent::Empty:
            break;
        case SocketEvent::TimedOut:
            return UdpWait::TimedOut;
        case SocketEvent::WaitFails:
            return UdpWait::Failed;
        case SocketEvent::ReceiveFails:
            // The wait reports data and the read after it fails, so the client meets the error in
            // RecvFrom.
            m_failNextReceive = true;
            return UdpWait::Readable;
        case SocketEvent::SendFails:
            m_failNextSend = true;
            // Goes on with the loop, so the same wait takes the next event.
            continue;
        case SocketEvent::Count:
            return UdpWait::TimedOut;
        }
        m_hasPending = true;
        return UdpWait::Readable;
    }
}

int ScriptedSockets::RecvFrom(UDP_SOCKET s, std::span<std::uint8_t> buffer, IPV4_ENDPOINT& from)
{
    FUZZ_CHECK(m_open && s == kSocket);
    if (m_failNextReceive) {
        m_failNextReceive = false;
        return -1;
    }
    FUZZ_CHECK(m_hasPending);  // the client reads only after a wait said a datagram is there
    m_hasPending = false;
    from = m_from;
    // A datagram longer than the buffer loses its tail, as with a real UDP socket, and the traffic
    // keeps the part handed over.
    const std::size_t n = std::min(buffer.size(), m_pending.size());
    std::copy_n(m_pending.begin(), n, buffer.begin());
    m_traffic.push_back({false, m_from, {m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(n)}});
    return static_cast<int>(n);
}

}  // namespace qorfuzz
