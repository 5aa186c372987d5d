#pragma once
// The few UDP socket calls the TFTP client makes, in the shape of Winsock (socket, sendto,
// select, recvfrom, closesocket), so that another socket layer can stand in: Winsock on
// Windows, or a wrapper in tests that shortens the readability wait.

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

using UDP_SOCKET = std::intptr_t;
inline constexpr UDP_SOCKET INVALID_UDP_SOCKET = -1;

// An IPv4 address and port, both in host byte order.
struct IPV4_ENDPOINT {
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    friend bool operator==(const IPV4_ENDPOINT&, const IPV4_ENDPOINT&) = default;
};

enum class UdpWait { Readable, TimedOut, Failed };

class IUdpSockets {
public:
    virtual ~IUdpSockets() = default;

    // A new unbound IPv4 datagram socket, or INVALID_UDP_SOCKET.
    virtual UDP_SOCKET Socket() = 0;
    // The number of bytes sent, or -1.
    virtual int SendTo(UDP_SOCKET s, std::span<const std::uint8_t> bytes, const IPV4_ENDPOINT& to) = 0;
    // Waits until a datagram can be read, for at most `timeout`.
    virtual UdpWait Select(UDP_SOCKET s, std::chrono::milliseconds timeout) = 0;
    // One datagram, cut to the buffer's size: the number of bytes received (0 for an empty
    // datagram), or -1.
    virtual int RecvFrom(UDP_SOCKET s, std::span<std::uint8_t> buffer, IPV4_ENDPOINT& from) = 0;
    virtual void CloseSocket(UDP_SOCKET s) = 0;
};

// The operating system's sockets.
IUdpSockets& SystemUdpSockets();
