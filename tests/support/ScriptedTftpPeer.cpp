/*
 * Plays the server end of TFTP exchanges over four loopback UDP sockets and builds the raw packets
 * that tests send or compare with. The constructor binds the sockets and starts one thread; Run
 * polls them, hands a datagram to the script, records it and sends the replies to the client it
 * came from. The record is shared with the test's thread under m_mutex, and m_changed wakes a test
 * that waits for more. The destructor stops the thread through a pipe before it closes the
 * sockets.
 */
#include "tests/support/ScriptedTftpPeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace qortest {

namespace {

// High byte first, as TFTP wants it: 0x0102 is appended as 01 02.
void PutWord(Bytes& b, std::uint16_t w)
{
    b.push_back(static_cast<std::uint8_t>(w >> 8));
    b.push_back(static_cast<std::uint8_t>(w));
}

int BoundSocket(const std::string& address, std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    const int on = 1;
    if (fd < 0 || ::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        const std::string why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot bind UDP " + address + ":" + std::to_string(port) + ": " + why +
                                 (port == 69 ? " (is a TFTP daemon holding port 69 on all addresses?)" : ""));
    }
    return fd;
}

// Another loopback address for the foreign sender: 127.x.y.z becomes 127.x.(y+1).z.
std::string OtherAddressOf(const std::string& address)
{
    in_addr a{};
    ::inet_pton(AF_INET, address.c_str(), &a);
    a.s_addr = htonl(ntohl(a.s_addr) + 0x100);
    char text[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

}  // namespace

Bytes TftpData(std::uint16_t block, std::size_t count, std::uint8_t fill)
{
    Bytes b;
    PutWord(b, 3);
    PutWord(b, block);
    b.insert(b.end(), count, fill);
    return b;
}

Bytes TftpData(std::uint16_t block, const Bytes& data)
{
    // A count of 0 leaves just the four header bytes, and the data follows them.
    Bytes b = TftpData(block, 0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes TftpAck(std::uint16_t block)
{
    Bytes b;
    PutWord(b, 4);
    PutWord(b, block);
    return b;
}

Bytes TftpError(std::uint16_t code, std::string_view message)
{
    Bytes b;
    PutWord(b, 5);
    PutWord(b, code);
    b.insert(b.end(), message.begin(), message.end());
    b.push_back(0);
    return b;
}

Bytes TftpRequest(std::uint16_t opcode, std::string_view name)
{
    Bytes b;
    PutWord(b, opcode);
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    for (char c : std::string_view("octet")) b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0);
    return b;
}

ScriptedTftpPeer::ScriptedTftpPeer(const std::string& address, Script script)
    : m_address(address), m_script(std::move(script))
{
    try {
        m_fds[Port69] = BoundSocket(address, 69);
        // Port 0 lets the kernel pick a free port, so the three sockets from here on never compete
        // for a fixed number.
        m_fds[Transfer] = BoundSocket(address, 0);
        m_fds[OtherPort] = BoundSocket(address, 0);
        m_fds[OtherAddress] = BoundSocket(OtherAddressOf(address), 0);
        if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the sockets bound so far are
        // closed here; those not reached are still -1.
        for (int fd : m_fds)
            if (fd >= 0) ::close(fd);
        throw;
    }
    // Comes last, because Run uses the sockets, the pipe and the script from its first moment.
    m_thread = std::thread([this] { Run(); });
}

ScriptedTftpPeer::~ScriptedTftpPeer()
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], &b, 1);
    // The thread must be gone before the descriptors are closed, or Run could poll a number
    // already closed or reused.
    m_thread.join();
    for (int fd : m_fds) ::close(fd);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
}

std::vector<ScriptedTftpPeer::Datagram> ScriptedTftpPeer::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool ScriptedTftpPeer::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping too, so datagrams already recorded count at once.
    // The result is false when the time runs out first.
    return m_changed.wait_for(lock, timeout, [&] { return m_received.size() >= count; });
}

void ScriptedTftpPeer::Run()
{
    for (;;) {
        pollfd p[kSockets + 1];
        for (int i = 0; i < kSockets; ++i) p[i] = {m_fds[i], POLLIN, 0};
        p[kSockets] = {m_stopPipe[0], POLLIN, 0};
        // An interrupted poll leaves the revents at 0, so the pass does nothing and the loop polls
        // again.
        if (::poll(p, kSockets + 1, -1) < 0 && errno != EINTR) return;
        if (p[kSockets].revents != 0) return;
        for (int i = 0; i < kSockets; ++i) {
            if (p[i].revents == 0) continue;
            Datagram in{static_cast<Socket>(i), Bytes(2048)};
            sockaddr_in client{};
            socklen_t len = sizeof client;
            const ssize_t n =
                ::recvfrom(m_fds[i], in.bytes.data(), in.bytes.size(), 0, reinterpret_cast<sockaddr*>(&client), &len);
            if (n < 0) continue;
            // An empty datagram is valid in UDP: n is 0, and the script gets a Datagram without
            // bytes.
            in.bytes.resize(static_cast<std::size_t>(n));
            const std::vector<Datagram> replies = m_script(in);
            {
                std::lock_guard lock(m_mutex);
                // Recorded after the script ran and before a reply leaves, so a client that has
                // its answer finds its datagram here, and a counted datagram has had its effect on
                // the script's state.
                m_received.push_back(in);
            }
            m_changed.notify_all();
            for (const Datagram& out : replies)
                ::sendto(m_fds[out.socket], out.bytes.data(), out.bytes.size(), 0,
                         reinterpret_cast<const sockaddr*>(&client), len);
        }
    }
}

}  // namespace qortest
