/*
 * Exchanges one-byte requests for fixed-size replies over one loopback connection, the server
 * answering on its own thread. Construct the server first, since the client needs its Port(). Both
 * ends must use the same reply size, because nothing in the stream marks a reply's end.
 */
#include "bench/BarePingPong.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>

namespace qorbench {

namespace {

bool ReadExactly(int fd, std::uint8_t* p, std::size_t n)
{
    while (n > 0) {
        // TCP may split a reply: 255 bytes can arrive as 200 and then 55. Zero means the peer
        // closed the connection.
        const ssize_t r = ::recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// Turns off Nagle's algorithm, which could hold back small segments and distort the timing.
void NoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

}  // namespace

BarePongServer::BarePongServer(std::size_t replySize)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the system choose a free port, which getsockname then writes into a.
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_listen, 1);
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this, replySize] {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        NoDelay(fd);
        std::array<std::uint8_t, 255> reply{};
        std::uint8_t request = 0;
        while (ReadExactly(fd, &request, 1)) ::send(fd, reply.data(), replySize, MSG_NOSIGNAL);
        ::close(fd);
    });
}

BarePongServer::~BarePongServer()
{
    // Blocks until the client has closed its connection, which ends the thread's read loop.
    m_thread.join();
    ::close(m_listen);
}

BarePingClient::BarePingClient(int port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(port);
    ::connect(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    NoDelay(m_fd);
}

BarePingClient::~BarePingClient()
{
    ::close(m_fd);
}

bool BarePingClient::RoundTrip(std::size_t replySize)
{
    std::array<std::uint8_t, 255> reply{};
    const std::uint8_t request = 0;
    return ::send(m_fd, &request, 1, MSG_NOSIGNAL) == 1 && ReadExactly(m_fd, reply.data(), replySize);
}

}  // namespace qorbench
