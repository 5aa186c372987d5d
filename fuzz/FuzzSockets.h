#pragma once
// UDP sockets whose datagrams a fuzz input scripts, standing in for the system's under the
// TFTP client; every wait ends at once. What the client sends is kept for checks.

#include "fuzz/FuzzCheck.h"
#include "tftp/UdpSockets.h"

#include <cstdint>
#include <vector>

namespace qorfuzz {

// One event per wait of the client: a kind byte, then what the kind takes.
enum class SocketEvent : std::uint8_t {
    Datagram,     // length byte, bytes: from the server's transfer port
    Data,         // block word (big-endian), length word (little-endian, cut to 600), bytes
    FullData,     // block word, fill byte: a DATA packet of 512 bytes
    Error,        // code word, length byte, message: an ERROR packet
    Ack,          // block word
    OtherPort,    // length byte, bytes: from the server's address on another port
    OtherHost,    // length byte, bytes: from another address
    Empty,        // an empty datagram from the server's transfer port
    TimedOut,
    WaitFails,
    ReceiveFails,
    SendFails,    // the client's next send fails; then the next event
    Count
};

// A datagram the client sent (to `peer`) or took in (from `peer`).
struct Datagram {
    bool sent = false;
    IPV4_ENDPOINT peer;
    std::vector<std::uint8_t> bytes;
};

class ScriptedSockets final : public IUdpSockets {
public:
    static constexpr std::uint32_t kServer = 0x0A000005;  // 10.0.0.5
    static constexpr std::uint32_t kOtherHost = 0x0A000006;
    static constexpr std::uint16_t kTransferPort = 40001;
    static constexpr std::uint16_t kOtherPort = 40002;

    explicit ScriptedSockets(ByteReader& script) : m_script(script) {}

    UDP_SOCKET Socket() override;
    int SendTo(UDP_SOCKET s, std::span<const std::uint8_t> bytes, const IPV4_ENDPOINT& to) override;
    UdpWait Select(UDP_SOCKET s, std::chrono::milliseconds timeout) override;
    int RecvFrom(UDP_SOCKET s, std::span<std::uint8_t> buffer, IPV4_ENDPOINT& from) override;
    void CloseSocket(UDP_SOCKET s) override;

    // What went out and came in, in the order it happened.
    const std::vector<Datagram>& Traffic() const { return m_traffic; }

private:
    ByteReader& m_script;
    bool m_open = false;
    bool m_failNextSend = false;
    bool m_failNextReceive = false;
    IPV4_ENDPOINT m_from;
    std::vector<std::uint8_t> m_pending;
    bool m_hasPending = false;
    std::vector<Datagram> m_traffic;
};

}  // namespace qorfuzz
