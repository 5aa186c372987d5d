/*
 * Serves panel sessions over TCP and spoils replies on demand. Start opens the listening socket
 * and a thread that accepts clients; each client gets a thread running Serve, which passes
 * received bytes to its own session and sends the resulting frames, delayed, dropped, garbled or
 * cut as the current fault plan says. Stop wakes the accept loop and delayed replies through a
 * pipe, and ends blocking receives by shutting the client sockets down. m_connMutex guards the
 * connection list and its descriptors, m_faultMutex the plan.
 */
#include "dorrel/PanelServer.h"

#include "dorrel/Ipv4Address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace dorrel {

namespace {

// One send may take only part of the bytes, so the rest is offered again. MSG_NOSIGNAL turns a
// vanished client into an error return instead of a SIGPIPE that would end the process.
bool SendAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// Zero switches a fault off; 3 hits the replies 3, 6, 9 and so on.
bool Hits(unsigned every, unsigned count)
{
    return every != 0 && count % every == 0;
}

// The reply frame followed by a copy numbered as the client's next request, as one write, so
// that the copy is there before the client can send that request.
std::vector<std::uint8_t> WithExtraCopy(std::span<const std::uint8_t> frame)
{
    std::vector<std::uint8_t> out(frame.begin(), frame.end());
    // The number after 255 is 1, so the copy never carries 0.
    const FrameHeader header{static_cast<std::uint8_t>(frame[1] == 255 ? 1 : frame[1] + 1), frame[2], frame[3]};
    EncodeFrame(header, frame.subspan(kFrameHeaderSize, frame.size() - kFrameHeaderSize - kFrameTrailerSize), out);
    return out;
}

}  // namespace

PanelServer::PanelServer(HandlerFactory factory, FaultPlan faults) : m_factory(std::move(factory)), m_faults(faults) {}

PanelServer::~PanelServer()
{
    Stop();
}

// Serve copies the plan for each event, so a change also reaches open connections, from their next
// event on.
void PanelServer::SetFaults(const FaultPlan& faults)
{
    std::lock_guard lock(m_faultMutex);
    m_faults = faults;
}

FaultPlan PanelServer::Faults()
{
    std::lock_guard lock(m_faultMutex);
    return m_faults;
}

bool PanelServer::Start(std::string_view address, std::uint16_t port, std::string& error)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    const std::string text(address);
    const std::optional<std::uint32_t> parsed = ParseIpv4Address(address);
    if (!parsed) {
        error = "not an IPv4 address: " + text;
        return false;
    }
    addr.sin_addr.s_addr = htonl(*parsed);
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    if (m_listenFd < 0 || ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listenFd, 16) != 0) {
        // The text is built before Stop, whose own system calls may overwrite errno.
        error = "listen on " + text + ":" + std::to_string(port) + ": " + std::strerror(errno);
        Stop();
        return false;
    }
    // Port 0 lets the system choose one, so the real port is read back from the socket.
    socklen_t len = sizeof addr;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void PanelServer::Stop()
{
    if (m_stopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], &byte, 1);
    }
    // The accept thread ends first, so that no connection can join the list while Reap empties it.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    Reap(true);
    for (int* fd : {&m_listenFd, &m_stopPipe[0], &m_stopPipe[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void PanelServer::Reap(bool all)
{
    std::unique_lock lock(m_connMutex);
    if (all) {
        for (Connection& c : m_connections)
            if (c.fd >= 0) ::shutdown(c.fd, SHUT_RDWR);
    }
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (all || it->done.load()) {
            // Serve takes this mutex just before it ends; joining its thread with the lock held
            // would wait forever.
            lock.unlock();
            if (it->thread.joinable()) it->thread.join();
            lock.lock();
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

// Waits on the stop pipe instead of sleeping: true after the full delay, false as soon as the
// server stops. Nobody reads the stop byte, so it wakes every waiting thread.
bool PanelServer::Pause(std::chrono::milliseconds delay) const
{
    if (delay.count() <= 0) return true;
    pollfd p{m_stopPipe[0], POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(delay.count())) == 0;
}

void PanelServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++m_connectionsAccepted;
        // Threads of ended connections are collected when the next client arrives, or at the
        // latest by Stop.
        Reap(false);
        std::lock_guard lock(m_connMutex);
        Connection& c = m_connections.emplace_back();
        c.fd = fd;
        // The thread keeps a reference to its list entry, so entries must not move while others
        // are added or erased.
        c.thread = std::thread([this, fd, &c] { Serve(fd, c); });
    }
}

void PanelServer::Serve(int fd, Connection& self)
{
    // The factory runs on the connection's thread, so calls to it may overlap.
    PanelSession session(m_factory());
    // Counted per connection, so the fault intervals start anew with each client, while m_requests
    // runs on across all of them.
    unsigned answered = 0;
    bool open = true;
    std::array<std::uint8_t, 4096> buffer{};
    while (open) {
        // Blocking receive; Stop() shuts the socket down to end it.
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const bool streamOk = session.OnBytes(std::span(buffer.data(), static_cast<std::size_t>(n)), [&](const PanelSession::Event& e) {
            // One receive may yield several events; after the connection is given up, the
            // remaining ones are ignored.
            if (!open || e.kind == PanelSession::Event::Kind::BadStream) {
                open = false;
                return;
            }
            const FaultPlan faults = Faults();
            if (e.kind == PanelSession::Event::Kind::Reply) ++m_requests;
            if (faults.mute) return;
            if (e.kind == PanelSession::Event::Kind::Reply) {
                ++answered;
                if (!Pause(faults.replyDelay)) {
                    open = false;
                    return;
                }
                // The first fault that hits wins: with dropEvery 2 and garbageEvery 4, the fourth
                // reply is dropped and no junk is sent.
                if (Hits(faults.dropEvery, answered)) return;
                if (Hits(faults.garbageEvery, answered)) {
                    std::vector<std::uint8_t> junk(e.frame.size());
                    // Seeded with the reply's count, so the same reply gets the same junk in each
                    // run.
                    std::uint32_t x = 0x9E3779B9u ^ answered;
                    for (auto& b : junk) {
                        x = x * 1664525u + 1013904223u;
                        b = static_cast<std::uint8_t>(x >> 24);
                    }
                    // The first byte must not pass for a frame start, so a FrameDecoder waiting
                    // for a frame fails on it at once.
                    if (junk[0] == kFrameStart) junk[0] = 0;
                    open = SendAll(fd, junk);
                    return;
                }
                if (Hits(faults.tornEvery, answered)) {
                    SendAll(fd, std::span(e.frame).first(e.frame.size() / 2));
                    open = false;
                    return;
                }
            }
            const bool extra = e.kind == PanelSession::Event::Kind::Reply && Hits(faults.extraEvery, answered);
            open = (extra ? SendAll(fd, WithExtraCopy(e.frame)) : SendAll(fd, e.frame)) &&
                   !(faults.closeAfter != 0 && answered >= faults.closeAfter);
        });
        open = open && streamOk;
    }
    {
        // The descriptor leaves the list before it is closed. Otherwise Reap could shut down a new
        // socket that had been given the same number.
        std::lock_guard lock(m_connMutex);
        self.fd = -1;
    }
    ::close(fd);
    // Set last, because from here Reap may join this thread and erase the entry.
    self.done = true;
}

}  // namespace dorrel
