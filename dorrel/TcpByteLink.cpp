/*
 * Moves bytes over one IPv4 TCP connection and reports each outcome as a LinkResult. Connect opens
 * the socket non-blocking to bound the wait, then makes it blocking; Send and zero-wait reads ask
 * per call not to block, while other reads rely on the socket's own time-out. The methods share
 * the descriptor in m_fd: -1 means not connected, and Connect stores a new one just when the
 * connection stands. A failed Send or Receive leaves it open, so disconnecting is up to the
 * caller.
 */
#include "dorrel/TcpByteLink.h"

#include "dorrel/Ipv4Address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

namespace dorrel {

namespace {

LinkResult SystemFailure(LinkStatus status, int error, std::string_view what)
{
    LinkResult r;
    r.status = status;
    r.systemError = error;
    r.detail = std::string(what) + ": " + std::strerror(error);
    return r;
}

// Negative waits become 0 because poll takes a negative value as no limit, and waits too long for
// an int are capped: 3000000000 ms becomes 2147483647.
int ToPollTimeout(std::chrono::milliseconds timeout)
{
    const auto ms = timeout.count();
    if (ms <= 0) return 0;
    return ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ms);
}

// Waits for `events` on fd; returns the poll result (0 = time-out), retrying on EINTR.
int WaitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, ToPollTimeout(timeout));
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace

TcpByteLink::~TcpByteLink()
{
    Disconnect();
}

void TcpByteLink::Disconnect()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

LinkResult TcpByteLink::Connect(std::string_view ip, std::uint16_t port, std::chrono::milliseconds timeout)
{
    Disconnect();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    const std::string ipText(ip);
    const std::optional<std::uint32_t> address = ParseIpv4Address(ip);
    if (!address) {
        LinkResult r;
        r.status = LinkStatus::Failed;
        r.detail = "Not an IPv4 address: " + ipText;
        return r;
    }
    addr.sin_addr.s_addr = htonl(*address);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return SystemFailure(LinkStatus::Failed, errno, "socket");

    const std::string where = "Connect to " + ipText + ":" + std::to_string(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS) {
            // errno is saved first because close may overwrite it.
            const int e = errno;
            ::close(fd);
            return SystemFailure(LinkStatus::Failed, e, where);
        }
        const int n = WaitFor(fd, POLLOUT, timeout);
        if (n == 0) {
            ::close(fd);
            LinkResult r;
            r.status = LinkStatus::TimedOut;
            r.detail = where + ": no answer within " + std::to_string(timeout.count()) + " ms";
            return r;
        }
        // Writable means that the attempt has ended, not that it succeeded; SO_ERROR holds the
        // result, 0 for a connection.
        int soError = 0;
        socklen_t len = sizeof soError;
        if (n < 0) soError = errno;
        else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
        if (soError != 0) {
            ::close(fd);
            return SystemFailure(LinkStatus::Failed, soError, where);
        }
    }
    // Small requests go out at once instead of being held back until earlier data is acknowledged.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Blocking from here on: a reply is awaited by one recv under the socket's own time-out
    // rather than a poll and a recv. Sending and the zero-wait reads ask not to block.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    // The receive time-out belongs to the socket, so the remembered value must be forgotten, or
    // Receive would skip setting it on this new one.
    m_receiveWait.reset();
    return {};
}

LinkResult TcpByteLink::Send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout)
{
    if (m_fd < 0) {
        LinkResult r;
        r.status = LinkStatus::Closed;
        r.detail = "Not connected";
        return r;
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE, which would end the
        // process by default. A short send moves `sent` on, and the loop offers the rest.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The time-out applies to each stall, so a long send that keeps progressing may take
            // longer in total.
            const int w = WaitFor(m_fd, POLLOUT, timeout);
            if (w > 0) continue;
            if (w == 0) {
                LinkResult r;
                r.status = LinkStatus::TimedOut;
                r.detail = "Send stalled for " + std::to_string(timeout.count()) + " ms";
                return r;
            }
        }
        const int e = errno;
        return SystemFailure(e == EPIPE || e == ECONNRESET ? LinkStatus::Closed : LinkStatus::Failed, e, "Send");
    }
    LinkResult r;
    r.bytes = sent;
    return r;
}

LinkResult TcpByteLink::Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout)
{
    if (m_fd < 0) {
        LinkResult r;
        r.status = LinkStatus::Closed;
        r.detail = "Not connected";
        return r;
    }
    // Zero in SO_RCVTIMEO means wait without limit, so a zero wait uses MSG_DONTWAIT instead and
    // leaves the option alone.
    const bool wait = timeout.count() > 0;
    if (wait && m_receiveWait != timeout) {
        // Back-to-back exchanges ask for the same wait, so the option is set about once per connection.
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(us / 1'000'000);
        tv.tv_usec = static_cast<suseconds_t>(us % 1'000'000);
        if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
            return SystemFailure(LinkStatus::Failed, errno, "Receive");
        m_receiveWait = timeout;
    }
    for (;;) {
        // The buffer must not be empty: recv would then return 0, which is read below as a closed
        // connection.
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), wait ? 0 : MSG_DONTWAIT);
        if (n > 0) {
            LinkResult r;
            r.bytes = static_cast<std::size_t>(n);
            return r;
        }
        if (n == 0) {
            LinkResult r;
            r.status = LinkStatus::Closed;
            r.detail = "The panel closed the connection";
            return r;
        }
        if (errno == EINTR) continue;
        // Both an expired socket time-out and a zero-wait read with nothing there end here.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            LinkResult r;
            r.status = LinkStatus::TimedOut;
            return r;
        }
        const int e = errno;
        return SystemFailure(e == ECONNRESET ? LinkStatus::Closed : LinkStatus::Failed, e, "Receive");
    }
}

bool TcpByteLink::ProbeAlive()
{
    if (m_fd < 0) return false;
    std::uint8_t byte = 0;
    // MSG_PEEK leaves the byte in the socket for the next Receive. A result of 0 means that the
    // peer has closed.
    const ssize_t n = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Unread bytes (a late duplicate reply) leave the connection usable.
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

}  // namespace dorrel
