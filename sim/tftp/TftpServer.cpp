/*
 * Serves one folder over TFTP, with a listening thread that takes requests and a separate thread
 * and UDP socket for each transfer. ListenLoop filters datagrams and hands read and write requests
 * to Serve, which starts a Session; Session::Run checks mode and name and goes on to ServeRead or
 * ServeWrite. Both move blocks in lock step through Exchange, which sends a packet and waits in
 * Receive for the matching answer. Stop writes one byte to a pipe that the listener and the
 * sessions poll, then joins them. The transfer list is changed under m_transferMutex.
 */
#include "sim/tftp/TftpServer.h"

#include "dorrel/Ipv4Address.h"
#include "tftp/TftpPacket.h"
#include "tftp/UdpSockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <utility>

namespace qorsim {

namespace {

// RFC 1350 error codes.
constexpr std::uint16_t kNotDefined = 0;
constexpr std::uint16_t kFileNotFound = 1;
constexpr std::uint16_t kAccessViolation = 2;
constexpr std::uint16_t kDiskFull = 3;
constexpr std::uint16_t kIllegalOperation = 4;

// Also the length of the linger after a write and the longest sleep of the listening thread, so a
// change here moves those too.
constexpr int kRetransmitMs = 1000;
// Resends after the first send: 1 + 5 sends with 1000 ms of waiting each, so a silent client holds
// a transfer for about 6 seconds.
constexpr int kMaxRetransmits = 5;
constexpr std::size_t kMaxTransfers = 64;
constexpr std::size_t kBlock = CTFTPPacket::kBlockSize;

// Takes both values in host byte order, so 0x7F000001 becomes 127.0.0.1. Port 0 lets bind pick a
// free one.
sockaddr_in ToSockaddr(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

// A name for a file directly in the served folder: no separators, no parent, nothing hidden
// (which also keeps the temporary files of writes out of reach).
bool IsPlainName(std::string_view name)
{
    return !name.empty() && name.front() != '.' && name.find_first_of("/\\:") == std::string_view::npos;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The four-iterator form compares lengths too, so "octets" does not pass for "octet".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter because tolower is undefined for negative values other than EOF, which
        // a plain char above 127 may give.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Sole owner of a descriptor, closed on scope exit; a negative value means there is none. Release
// hands the descriptor on and leaves -1, so the destructor then closes nothing.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// One transfer on its own socket, connected to the client so that the system drops the
// datagrams of anybody else.
class Session {
public:
    // Takes ownership of fd but only borrows stopFd and root. Both belong to the TftpServer, which
    // joins the session threads before it closes the pipe.
    Session(int fd, int stopFd, const std::filesystem::path& root) : m_socket(fd), m_stopFd(stopFd), m_root(root) {}

    void Run(std::span<const std::uint8_t> request);

private:
    enum class Wait { Datagram, TimedOut, Ended };

    void ServeRead(const std::string& name);
    void ServeWrite(const std::string& name);
    bool Send(const CTFTPPacket& packet);
    void SendError(std::uint16_t code, std::string_view message);
    // Waits for the next datagram into m_in; Ended on stop, on a socket error (the client's
    // port is gone) and on an ERROR packet from the client.
    Wait Receive(int timeoutMs);
    // Sends `packet` and waits until `accept` takes a reply, resending on silence.
    template <typename Accept>
    bool Exchange(const CTFTPPacket& packet, Accept accept);

    FileDescriptor m_socket;
    int m_stopFd;
    const std::filesystem::path& m_root;
    // Overwritten by each Receive that reads a datagram, so an accept callback must take what it
    // needs before the next wait.
    CTFTPPacket m_in;
};

bool Session::Send(const CTFTPPacket& packet)
{
    const std::span<const std::uint8_t> datagram = packet.GetDatagram();
    return ::send(m_socket.Get(), datagram.data(), datagram.size(), 0) >= 0;
}

// Sent once and without a check of the result: no reply to an ERROR is awaited, and the callers
// end the transfer anyway.
void Session::SendError(std::uint16_t code, std::string_view message)
{
    CTFTPPacket error;
    error.MakeError(code, message);
    Send(error);
}

Session::Wait Session::Receive(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Rounded up, because rounding down would give poll a timeout of 0 during the last part of
        // a millisecond and make the loop spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p[2] = {{m_socket.Get(), POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        // A negative timeout would make poll wait without end, so a deadline already passed
        // becomes 0, which still picks up a datagram that is waiting.
        const int n = ::poll(p, 2, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (n < 0 && errno == EINTR) continue;
        // The stop pipe is looked at before the socket, so a client that keeps sending cannot
        // delay Stop.
        if (n < 0 || p[1].revents != 0) return Wait::Ended;
        if (n == 0) return Wait::TimedOut;
        m_in.Clear();
        const ssize_t got = ::recv(m_socket.Get(), m_in.GetReceiveBuffer().data(), m_in.GetReceiveBuffer().size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Wait::Ended;
        m_in.SetReceived(static_cast<int>(got));
        return m_in.IsError() ? Wait::Ended : Wait::Datagram;
    }
}

template <typename Accept>
bool Session::Exchange(const CTFTPPacket& packet, Accept accept)
{
    for (int sends = 0; sends <= kMaxRetransmits; ++sends) {
        if (!Send(packet)) return false;
        // One deadline covers the whole wait for this send. Unwanted datagrams use up the time
        // left instead of starting it afresh, so they cannot put off the resend.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRetransmitMs);
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const Wait w = Receive(static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
            if (w == Wait::Ended) return false;
            if (w == Wait::TimedOut) break;
            // Anything else (an old ACK, a repeated block) waits on without a resend, so that
            // duplicates never multiply.
            if (accept()) return true;
        }
    }
    return false;
}

void Session::Run(std::span<const std::uint8_t> request)
{
    // opcode, name, 0, mode, 0, then options (RFC 2347) that this server does not take up.
    const auto text = request.subspan(2);
    const auto nameEnd = std::find(text.begin(), text.end(), std::uint8_t{0});
    // If the name has no terminator the search for the mode is skipped, as nameEnd + 1 would lie
    // past the end; the one test below then catches both cases.
    const auto modeEnd = nameEnd == text.end() ? text.end() : std::find(nameEnd + 1, text.end(), std::uint8_t{0});
    if (modeEnd == text.end()) {
        SendError(kIllegalOperation, "Illegal TFTP operation");
        return;
    }
    const std::string name(text.begin(), nameEnd);
    const std::string mode(nameEnd + 1, modeEnd);
    if (!EqualsNoCase(mode, "octet")) {
        SendError(kNotDefined, "Only octet mode is served");
        return;
    }
    if (!IsPlainName(name)) {
        SendError(kAccessViolation, "Access violation");
        return;
    }
    const std::uint16_t opcode = static_cast<std::uint16_t>(request[0] << 8 | request[1]);
    // ListenLoop passes on only the read and write opcodes, so whatever is not a read is a write.
    if (opcode == TFTP_RRQ)
        ServeRead(name);
    else
        ServeWrite(name);
}

void Session::ServeRead(const std::string& name)
{
    // O_NOFOLLOW makes open fail on a symbolic link, which keeps a link in the folder from leading
    // a read outside it; the client gets an access violation.
    const FileDescriptor file(::open((m_root / name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    // A folder can be opened read-only without error, so the file type has to be checked after
    // open. Checking the open descriptor rather than the path means the file tested is the file
    // read.
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        SendError(file.Get() < 0 && errno == ENOENT ? kFileNotFound : kAccessViolation,
                  file.Get() < 0 && errno == ENOENT ? "File not found" : "Access violation");
        return;
    }
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::size_t filled = 0;
    std::size_t at = 0;
    bool atEnd = false;
    CTFTPPacket data;
    // Block numbers wrap after 65535, as most servers do.
    for (std::uint16_t block = 1;; ++block) {
        // Refills only when less than one block is left, moving the remainder to the front first.
        // Until the end of the file a block is therefore always full, which matters because a
        // short block tells the client that the file is over.
        if (filled - at < kBlock && !atEnd) {
            std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(at), buffer.begin() + static_cast<std::ptrdiff_t>(filled), buffer.begin());
            filled -= at;
            at = 0;
            while (filled < buffer.size() && !atEnd) {
                const ssize_t n = ::read(file.Get(), buffer.data() + filled, buffer.size() - filled);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    SendError(kNotDefined, std::strerror(errno));
                    return;
                }
                atEnd = n == 0;
                filled += static_cast<std::size_t>(n);
            }
        }
        const std::size_t count = std::min(kBlock, filled - at);
        data.MakeData(block, {buffer.data() + at, count});
        at += count;
        if (!Exchange(data, [&] { return m_in.IsAck(block); })) return;
        // A file whose size is an exact multiple of kBlock needs one more, empty block: with two
        // full blocks, the third has count 0 and ends the transfer. An empty file goes out as a
        // single empty block 1.
        if (count < kBlock) return;
    }
}

void Session::ServeWrite(const std::string& name)
{
    // The temporary file lies in the served folder itself, so the rename at the end stays within
    // one file system. A write of "a.csv" goes to ".a.csv." plus six characters chosen by mkstemp.
    std::string pattern = (m_root / ("." + name + ".XXXXXX")).string();
    FileDescriptor file(::mkstemp(pattern.data()));
    if (file.Get() < 0) {
        SendError(kAccessViolation, "Access violation");
        return;
    }
    ::fchmod(file.Get(), 0644);
    // Copied after mkstemp, which has put the real name in place of the X's in pattern.
    const std::filesystem::path temporary = pattern;
    bool placed = false;
    CTFTPPacket ack;
    // ACK 0 accepts the request and asks for block 1. From then on the packet in ack is always the
    // answer to the last block stored, and Exchange repeats it if the next block does not come.
    ack.MakeAck(0);
    std::array<std::uint8_t, kBlock> bytes{};
    for (std::uint16_t expected = 1;; ++expected) {
        int count = 0;
        const bool got = Exchange(ack, [&] {
            return m_in.IsData() && m_in.GetWord(2) == expected && m_in.GetBytes(4, bytes, count);
        });
        if (!got) break;
        // A partial write counts as a failure as well. An empty last block writes 0 bytes, which
        // equals its count and passes.
        if (::write(file.Get(), bytes.data(), static_cast<std::size_t>(count)) != count) {
            SendError(kDiskFull, "Disk full or allocation exceeded");
            break;
        }
        ack.MakeAck(expected);
        if (count < static_cast<int>(kBlock)) {
            // Closed before the rename because close can still report a failed write. Release
            // comes first so that the destructor does not close the same number again, which
            // another thread may have been given by then.
            if (::close(file.Release()) != 0 || std::rename(temporary.c_str(), (m_root / name).c_str()) != 0) {
                SendError(kAccessViolation, "Access violation");
                break;
            }
            // Set only after the rename; on any other way out of the loop the temporary file is
            // removed below. The last ACK follows the rename, so a client that receives it can
            // count on the file being in place.
            placed = true;
            Send(ack);
            // Linger a while in case the last ACK was lost and the block comes again.
            while (Receive(kRetransmitMs) == Wait::Datagram)
                if (m_in.IsData() && m_in.GetWord(2) == expected) Send(ack);
            break;
        }
    }
    if (!placed) ::unlink(temporary.c_str());
}

}  // namespace

TftpServer::TftpServer(std::filesystem::path root) : m_root(std::move(root)) {}

TftpServer::~TftpServer()
{
    Stop();
}

bool TftpServer::Start(std::string_view address, std::uint16_t port, std::string& error)
{
    // Ends an earlier run first, so Start can be called again to move to another address or port.
    Stop();
    const std::optional<std::uint32_t> parsed = dorrel::ParseIpv4Address(address);
    if (!parsed) {
        error = "Not an IPv4 address: " + std::string(address);
        return false;
    }
    m_address = *parsed;
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    FileDescriptor fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const int on = 1;
    sockaddr_in a = ToSockaddr(m_address, port);
    socklen_t len = sizeof a;
    // The chain stops at the first call that fails, so errno still belongs to it when the message
    // is built. getsockname replaces a requested port 0 by the one the system chose.
    if (fd.Get() < 0 || ::setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        error = "TFTP on " + std::string(address) + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(m_stopPipe[0]);
        ::close(m_stopPipe[1]);
        m_stopPipe[0] = m_stopPipe[1] = -1;
        return false;
    }
    m_port = ntohs(a.sin_port);
    // Set before the thread starts, because ListenLoop reads it at once. A value of 0 or more is
    // also what tells Stop that the server runs.
    m_listenFd = fd.Release();
    m_listenThread = std::thread([this] { ListenLoop(); });
    return true;
}

void TftpServer::Stop()
{
    // Makes Stop harmless when nothing runs, as in the destructor after an explicit Stop.
    if (m_listenFd < 0) return;
    const char b = 1;
    // The byte is never read, so the pipe stays readable and this one write wakes the listener and
    // all sessions.
    [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], &b, 1);
    // The listener goes first, since it alone adds transfers; after that Reap(true) sees the
    // complete list. The descriptors are closed last because the threads poll them until they end.
    m_listenThread.join();
    Reap(true);
    ::close(m_listenFd);
    ::close(m_stopPipe[0]);
    ::close(m_stopPipe[1]);
    m_listenFd = -1;
    m_stopPipe[0] = m_stopPipe[1] = -1;
    m_port = 0;
}

void TftpServer::ListenLoop()
{
    for (;;) {
        pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // The timeout lets finished transfers be reaped about once a second even when no requests
        // come in.
        const int n = ::poll(p, 2, kRetransmitMs);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || p[1].revents != 0) return;
        Reap(false);
        if (n == 0) continue;
        Request r;
        r.datagram.resize(CTFTPPacket::kCapacity);
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t got = ::recvfrom(m_listenFd, r.datagram.data(), r.datagram.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &len);
        // Covers a failed recvfrom (-1) and anything shorter than an opcode with two empty,
        // terminated strings.
        if (got < 4) continue;
        r.datagram.resize(static_cast<std::size_t>(got));
        const int opcode = r.datagram[0] << 8 | r.datagram[1];
        if (opcode != TFTP_RRQ && opcode != TFTP_WRQ) continue;
        r.clientAddress = ntohl(from.sin_addr.s_addr);
        r.clientPort = ntohs(from.sin_port);
        // Counted before Serve, so requests turned away as busy or malformed are included.
        ++m_requests;
        Serve(r);
    }
}

void TftpServer::Serve(const Request& request)
{
    // A fresh port on the server's address is the transfer's identifier.
    FileDescriptor fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const sockaddr_in local = ToSockaddr(m_address, 0);
    const sockaddr_in client = ToSockaddr(request.clientAddress, request.clientPort);
    if (fd.Get() < 0 || ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&client), sizeof client) != 0)
        return;
    std::lock_guard lock(m_transferMutex);
    // Counts list entries, including finished ones not yet reaped; ListenLoop reaps just before it
    // reads a request, so few of those remain.
    if (m_transfers.size() >= kMaxTransfers) {
        CTFTPPacket busy;
        busy.MakeError(kNotDefined, "Server busy");
        ::send(fd.Get(), busy.GetDatagram().data(), busy.GetDatagram().size(), 0);
        return;
    }
    // The thread keeps a reference to its entry, which a std::list leaves in place while others
    // are added and erased.
    Transfer& t = m_transfers.emplace_back();
    // The datagram is copied into the thread because the request is a local of ListenLoop and is
    // gone before the transfer ends.
    t.thread = std::thread([this, &t, s = fd.Release(), datagram = request.datagram] {
        Session session(s, m_stopPipe[0], m_root);
        session.Run(datagram);
        t.done = true;
    });
}

void TftpServer::Reap(bool all)
{
    std::lock_guard lock(m_transferMutex);
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        // With all set, join waits for transfers still running, which end soon only because Stop
        // has already written to the pipe. Otherwise just finished ones are joined, so the
        // listener is not held up.
        if (all || it->done) {
            it->thread.join();
            it = m_transfers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace qorsim
