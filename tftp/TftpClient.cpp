#include "tftp/TftpClient.h"

#include "dorrel/Ipv4Address.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Large enough that the local file sees one system call per many blocks.
constexpr std::size_t kFileBufferSize = 64 * 1024;

constexpr std::uint16_t kErrorUnknownTransferId = 5;

}  // namespace

CTFTPClient::CTFTPClient(IUdpSockets& sockets) : m_sockets(sockets) {}

CTFTPClient::~CTFTPClient()
{
    Close();
}

void CTFTPClient::Close()
{
    m_pFile = nullptr;
    m_ownedFile.reset();
    if (m_socket != INVALID_UDP_SOCKET) {
        m_sockets.CloseSocket(m_socket);
        m_socket = INVALID_UDP_SOCKET;
    }
    m_nState = State::Idle;
}

void CTFTPClient::ClearError()
{
    m_nErrorLength = 0;
}

void CTFTPClient::AddError(std::string_view message)
{
    const std::size_t room = m_szError.size() - 1;
    const std::string_view text = GetErrorText();
    if (!text.empty() && text.find(message) != std::string_view::npos) return;
    auto append = [&](std::string_view s) {
        const std::size_t n = std::min(s.size(), room - m_nErrorLength);
        std::copy_n(s.begin(), n, m_szError.begin() + static_cast<std::ptrdiff_t>(m_nErrorLength));
        m_nErrorLength += n;
    };
    if (!text.empty()) append("\n");
    append(message);
    m_szError[m_nErrorLength] = '\0';
}

TFTP_RESULT CTFTPClient::Start(TftpDirection direction, std::string_view remoteName,
                               const std::filesystem::path& localPath, std::string_view serverIp)
{
    if (!OpenSocket(serverIp)) return TFTP_FAILED;
    m_nDuplicates = 0;
    if (direction == TftpDirection::Get) {
        if (!OpenFile(localPath, "wb")) return TFTP_FAILED;
        return SendReadRequest(remoteName);
    }
    if (!OpenFile(localPath, "rb")) return TFTP_FAILED;
    CTFTPPacket request;
    if (!request.MakeRequest(TFTP_WRQ, remoteName)) {
        AddError("Can't create read req.");
        return TFTP_FAILED;
    }
    // The write request is not resent: a lost one fails the start.
    if (!SendPacket(request) || !WaitForAck(0, kWaitMs)) return TFTP_FAILED;
    m_nState = State::Putting;
    m_nBlock = 1;
    m_nBytes = 0;
    return TFTP_IN_PROGRESS;
}

TFTP_RESULT CTFTPClient::StartGet(std::string_view remoteName, std::FILE* file, std::string_view serverIp)
{
    if (!OpenSocket(serverIp)) return TFTP_FAILED;
    m_nDuplicates = 0;
    m_pFile = file;
    if (!m_pFile) {
        AddError("Can't open file.");
        return TFTP_FAILED;
    }
    return SendReadRequest(remoteName);
}

TFTP_RESULT CTFTPClient::SendReadRequest(std::string_view remoteName)
{
    if (!m_lastSent.MakeRequest(TFTP_RRQ, remoteName)) {
        AddError("Can't create write req.");
        return TFTP_FAILED;
    }
    if (!SendPacket(m_lastSent)) return TFTP_FAILED;
    m_nState = State::Getting;
    m_nBlock = 1;
    m_nBytes = 0;
    return TFTP_IN_PROGRESS;
}

bool CTFTPClient::OpenSocket(std::string_view serverIp)
{
    Close();
    m_socket = m_sockets.Socket();
    if (m_socket == INVALID_UDP_SOCKET) {
        AddError("Could not create socket.");
        return false;
    }
    const std::optional<std::uint32_t> address = dorrel::ParseIpv4Address(serverIp);
    if (!address) {
        AddError("Invalid server address.");
        return false;
    }
    // Not bound: the system picks the local port, our transfer identifier, at the first send.
    m_peer = {*address, kServerPort};
    m_bPeerPortKnown = false;
    return true;
}

bool CTFTPClient::OpenFile(const std::filesystem::path& path, const char* mode)
{
    m_ownedFile.reset(std::fopen(path.c_str(), mode));
    m_pFile = m_ownedFile.get();
    if (!m_pFile) {
        AddError("Can't open file.");
        return false;
    }
    m_fileBuffer.resize(kFileBufferSize);
    std::setvbuf(m_pFile, m_fileBuffer.data(), _IOFBF, m_fileBuffer.size());
    return true;
}

bool CTFTPClient::CloseFile()
{
    std::FILE* file = std::exchange(m_pFile, nullptr);
    if (m_ownedFile) return std::fclose(m_ownedFile.release()) == 0;
    return std::fflush(file) == 0 && std::ferror(file) == 0;
}

TFTP_RESULT CTFTPClient::Step()
{
    switch (m_nState) {
    case State::Getting:
        return GetStep();
    case State::Putting:
        return PutStep();
    case State::Idle:
        break;
    }
    AddError("Not started.");
    return TFTP_FAILED;
}

bool CTFTPClient::SendPacket(const CTFTPPacket& packet)
{
    if (m_socket == INVALID_UDP_SOCKET) {
        AddError("Not connected.");
        return false;
    }
    if (!packet.IsValid()) {
        AddError("Invalid packet.");
        return false;
    }
    const std::span<const std::uint8_t> datagram = packet.GetDatagram();
    if (datagram.empty()) return true;
    return m_sockets.SendTo(m_socket, datagram, m_peer) == static_cast<int>(datagram.size());
}

// Transfer identifiers: only the server's address counts, and once the server has answered,
// only the port it answered from. That port replaces 69 for every later send.
bool CTFTPClient::AcceptSource(const IPV4_ENDPOINT& from)
{
    if (from.address != m_peer.address) return false;
    if (!m_bPeerPortKnown) {
        m_peer.port = from.port;
        m_bPeerPortKnown = true;
        return true;
    }
    return from.port == m_peer.port;
}

bool CTFTPClient::ReceivePacket(CTFTPPacket& packet, int ms)
{
    using Clock = std::chrono::steady_clock;
    if (m_socket == INVALID_UDP_SOCKET) {
        AddError("Not connected.");
        return false;
    }
    packet.Clear();
    const std::chrono::milliseconds wait = std::chrono::seconds(ms / 1000);
    const Clock::time_point deadline = Clock::now() + wait;
    std::chrono::milliseconds left = wait;
    for (;;) {
        switch (m_sockets.Select(m_socket, left)) {
        case UdpWait::Failed:
            AddError("Select error.");
            return false;
        case UdpWait::TimedOut:
            AddError("Read wait timeout.");
            return false;
        case UdpWait::Readable:
            break;
        }
        IPV4_ENDPOINT from;
        const int n = m_sockets.RecvFrom(m_socket, packet.GetReceiveBuffer(), from);
        if (n < 0) {
            AddError("recv error.");
            return false;
        }
        if (AcceptSource(from)) {
            if (n == 0) {
                AddError("Connection Closed.");
                return false;
            }
            packet.SetReceived(n);
            return true;
        }
        // A stray datagram. The server's address on another port is most likely a second
        // transfer the server started for a resent request: tell it to stop, as RFC 1350
        // asks. Other addresses get no answer, so that we never reflect forged datagrams, and
        // nobody gets an answer to an ERROR packet, so that two such peers cannot ping-pong.
        packet.SetReceived(n);
        if (from.address == m_peer.address && !packet.IsError()) {
            CTFTPPacket reply;
            reply.MakeError(kErrorUnknownTransferId, "Unknown transfer ID.");
            m_sockets.SendTo(m_socket, reply.GetDatagram(), from);
        }
        packet.Clear();
        // Strays do not prolong the wait: it goes on only for the time remaining.
        left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds::zero()) {
            AddError("Read wait timeout.");
            return false;
        }
    }
}

bool CTFTPClient::TakeErrorPacket(const CTFTPPacket& packet)
{
    if (!packet.IsError()) return false;
    std::array<char, 1024> text{};
    if (packet.FormatError(text))
        AddError(text.data());
    else
        AddError("Can't get error.");
    return true;
}

bool CTFTPClient::WaitForAck(std::int32_t block, int ms)
{
    if (!ReceivePacket(m_received, ms)) return false;
    if (m_received.IsAck(block)) return true;
    if (!TakeErrorPacket(m_received)) AddError("No ACK found.");
    return false;
}

TFTP_RESULT CTFTPClient::GetStep()
{
    ClearError();
    if (m_socket == INVALID_UDP_SOCKET) {
        AddError("Not connected.");
        return TFTP_FAILED;
    }
    if (!m_pFile) {
        AddError("File not opened.");
        return TFTP_FAILED;
    }
    // Three waits at most; after the first two the last packet sent goes out again.
    for (int failures = 1; !ReceivePacket(m_received, kWaitMs); ++failures) {
        if (failures == 3) {
            AddError("Can't get packet.");
            return TFTP_FAILED;
        }
        if (!SendPacket(m_lastSent)) return TFTP_FAILED;
    }
    TakeErrorPacket(m_received);
    if (!m_received.IsData()) {
        AddError("Can't get data.");
        return TFTP_FAILED;
    }
    int count = 0;
    if (!m_received.GetBytes(CTFTPPacket::kHeaderSize, m_block, count)) {
        AddError("Can't copy data.");
        return TFTP_FAILED;
    }
    const bool last = count < CTFTPPacket::kBlockSize;
    // Compared as 32-bit numbers and never wrapped: after block 65535 every block is old.
    const std::uint16_t block = m_received.GetWord(2);
    if (block > m_nBlock) {
        AddError("Wrong packet number.");
        return TFTP_FAILED;
    }
    if (block < m_nBlock) {
        // An old block again, most likely because our ACK was lost: acknowledge it again.
        if (++m_nDuplicates == 3) {
            m_nDuplicates = 0;
            AddError("Wrong packet number.");
            return TFTP_FAILED;
        }
        m_lastSent.MakeAck(block);
        return SendPacket(m_lastSent) ? TFTP_IN_PROGRESS : TFTP_FAILED;
    }
    m_nDuplicates = 0;
    const auto size = static_cast<std::size_t>(count);
    if (std::fwrite(m_block.data(), 1, size, m_pFile) != size) {
        AddError("fwrite error");
        return TFTP_FAILED;
    }
    if (std::ferror(m_pFile)) {
        AddError("File write error");
        return TFTP_FAILED;
    }
    ++m_nBlock;
    m_nBytes += count;
    m_lastSent.MakeAck(block);
    if (!SendPacket(m_lastSent)) return TFTP_FAILED;
    if (!last) return TFTP_IN_PROGRESS;
    // Closing writes out what the stream still holds; a failure there is a failed transfer.
    const bool closed = CloseFile();
    m_nState = State::Idle;
    if (!closed) {
        AddError("File write error");
        return TFTP_FAILED;
    }
    return TFTP_DONE;
}

TFTP_RESULT CTFTPClient::PutStep()
{
    if (m_socket == INVALID_UDP_SOCKET) {
        AddError("Not connected.");
        return TFTP_FAILED;
    }
    if (!m_pFile) {
        AddError("File not opened.");
        return TFTP_FAILED;
    }
    // Block numbers are never wrapped: block 65536 cannot be named on the wire.
    if (m_nBlock > 0xFFFF) {
        AddError("Wrong packet number.");
        return TFTP_FAILED;
    }
    std::size_t count = 0;
    if (!std::feof(m_pFile)) {
        count = std::fread(m_block.data(), 1, m_block.size(), m_pFile);
        if (std::ferror(m_pFile)) {
            AddError("File read error");
            return TFTP_FAILED;
        }
    }
    const bool last = count < m_block.size();
    m_data.MakeData(static_cast<std::uint16_t>(m_nBlock), {m_block.data(), count});
    if (!SendPacket(m_data)) return TFTP_FAILED;
    // Four sends at most; an ERROR packet only adds its text and does not stop the retries.
    for (int failures = 1; !WaitForAck(m_nBlock, kWaitMs); ++failures) {
        if (failures == 4) {
            AddError("No answer.");
            return TFTP_FAILED;
        }
        if (!SendPacket(m_data)) return TFTP_FAILED;
    }
    m_nBytes += static_cast<std::int32_t>(count);
    ++m_nBlock;
    if (!last) return TFTP_IN_PROGRESS;
    CloseFile();
    m_nState = State::Idle;
    return TFTP_DONE;
}
