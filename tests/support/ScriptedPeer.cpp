/*
 * Serves one TCP connection at a time from a background thread. Received bytes go through a frame
 * decoder, and each complete request is handed to the script, whose bytes are sent back unchanged.
 * Each wait also watches a pipe, through which the destructor ends the thread. The script runs on
 * that thread, so data it shares with the test needs its own synchronisation.
 */
#include "tests/support/ScriptedPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace qortest {

ScriptedPeer::ScriptedPeer(Script script) : m_script(std::move(script))
{
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port makes bind pick a free one, which getsockname then reads back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listenFd, 4) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("listen");
    m_port = ntohs(addr.sin_port);
    // Started last, because Run uses the listening socket and the pipe at once.
    m_thread = std::thread([this] { Run(); });
}

ScriptedPeer::~ScriptedPeer()
{
    // Run never reads this byte, so the pipe stays readable and whichever poll comes next sees it.
    // The descriptors are closed only after the join, when the thread no longer uses them.
    const char b = 1;
    [[maybe_unused]] auto n = ::write(m_stopPipe[1], &b, 1);
    m_thread.join();
    ::close(m_listenFd);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

void ScriptedPeer::Run()
{
    for (;;) {
        pollfd a[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(a, 2, -1) < 0 || a[1].revents) return;
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0) continue;
        // A new decoder for each connection, so half a frame from the last one is not carried
        // over.
        dorrel::FrameDecoder decoder;
        bool open = true;
        while (open) {
            pollfd p[2] = {{fd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 || p[1].revents) {
                ::close(fd);
                return;
            }
            std::uint8_t buf[2048];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Zero means the client closed and a negative value is an error; either way the peer
            // goes back to accepting.
            if (n <= 0) break;
            std::span<const std::uint8_t> in(buf, static_cast<std::size_t>(n));
            // One read may hold part of a frame or several. Feed tells how many bytes it took, and
            // the rest goes round again after Reset.
            while (open && !in.empty()) {
                in = in.subspan(decoder.Feed(in));
                if (decoder.GetState() == dorrel::FrameDecoder::State::Failed) open = false;
                if (decoder.GetState() != dorrel::FrameDecoder::State::Complete) continue;
                // Counted before the reply is sent, so a client that has its reply finds the
                // request in Requests().
                ++m_requests;
                bool close = false;
                const auto out = m_script(decoder.Header(), decoder.Payload(), close);
                // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise
                // SIGPIPE could end the test program.
                if (!out.empty()) ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
                if (close) open = false;
                decoder.Reset();
            }
        }
        ::close(fd);
    }
}

std::vector<std::uint8_t> ReplyFrame(const dorrel::FrameHeader& request, std::vector<std::uint8_t> payload,
                                     std::uint8_t status)
{
    std::vector<std::uint8_t> out;
    dorrel::EncodeFrame(dorrel::FrameHeader{request.number, request.code, status}, payload, out);
    return out;
}

}  // namespace qortest
