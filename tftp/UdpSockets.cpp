/*
 * Implements the socket interface on BSD calls, behind one shared object that SystemUdpSockets
 * hands out. The object keeps no state, so the caller holds the handle from Socket until it passes
 * it to CloseSocket. Sending, waiting and receiving each start over when a signal interrupts them,
 * so a caller sees failure only for other errors. Endpoints are in host byte order outside and are
 * converted here.
 */
#include "tftp/UdpSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

int Fd(UDP_SOCKET s)
{
    return static_cast<int>(s);
}

sockaddr_in ToSockaddr(const IPV4_ENDPOINT& e)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(e.address);
    a.sin_port = htons(e.port);
    return a;
}

class BsdUdpSockets final : public IUdpSockets {
public:
    UDP_SOCKET Socket() override
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        return fd < 0 ? INVALID_UDP_SOCKET : fd;
    }

    int SendTo(UDP_SOCKET s, std::span<const std::uint8_t> bytes, const IPV4_ENDPOINT& to) override
    {
        const sockaddr_in a = ToSockaddr(to);
        for (;;) {
            const ssize_t n =
                ::sendto(Fd(s), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
            if (n >= 0) return static_cast<int>(n);
            if (errno != EINTR) return -1;
        }
    }

    UdpWait Select(UDP_SOCKET s, std::chrono::milliseconds timeout) override
    {
        using Clock = std::chrono::steady_clock;
        // The end time is fixed once, so a wait restarted after a signal uses only the time that
        // is left.
        const Clock::time_point deadline = Clock::now() + timeout;
        for (;;) {
            // Rounded up, so that 0.3 ms left waits 1 ms instead of polling with 0 and ending
            // early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{Fd(s), POLLIN, 0};
            // poll takes an int and waits forever on a negative one, so a deadline already past
            // becomes 0, a single check.
            const int n = ::poll(&p, 1, left <= 0 ? 0 : left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left));
            if (n > 0) return UdpWait::Readable;
            if (n == 0) return UdpWait::TimedOut;
            if (errno != EINTR) return UdpWait::Failed;
        }
    }

    int RecvFrom(UDP_SOCKET s, std::span<std::uint8_t> buffer, IPV4_ENDPOINT& from) override
    {
        for (;;) {
            sockaddr_in a{};
            socklen_t len = sizeof a;
            const ssize_t n = ::recvfrom(Fd(s), buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&a), &len);
            if (n >= 0) {
                from.address = ntohl(a.sin_addr.s_addr);
                from.port = ntohs(a.sin_port);
                return static_cast<int>(n);
            }
            if (errno != EINTR) return -1;
        }
    }

    void CloseSocket(UDP_SOCKET s) override { ::close(Fd(s)); }
};

}  // namespace

IUdpSockets& SystemUdpSockets()
{
    static BsdUdpSockets sockets;
    return sockets;
}
