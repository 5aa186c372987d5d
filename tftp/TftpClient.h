#pragma once
// Fetches one whole file from a TFTP server (RFC 1350, octet mode, server port 69) into a
// local file, or sends a local file to it. The caller drives the transfer: Start, then Step
// once per block until the result is no longer TFTP_IN_PROGRESS. The client has no thread and
// no timer; each call blocks for at most its bounded waits.

#include "tftp/PartFile.h"
#include "tftp/TftpPacket.h"
#include "tftp/UdpSockets.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

enum TFTP_RESULT : int {
    TFTP_FAILED = 1,
    TFTP_IN_PROGRESS = 2,
    TFTP_DONE = 3,
};

enum class TftpDirection { Get, Put };

class CTFTPClient {
public:
    static constexpr std::uint16_t kServerPort = 69;
    static constexpr int kWaitMs = 10000;

    // `sockets` stands in for the system's sockets in tests (a shorter readability wait).
    explicit CTFTPClient(IUdpSockets& sockets = SystemUdpSockets());
    virtual ~CTFTPClient();
    CTFTPClient(const CTFTPClient&) = delete;
    CTFTPClient& operator=(const CTFTPClient&) = delete;

    // Get: fetches the server's file `remoteName` into `localPath`. Put: sends `localPath` to
    // the server as `remoteName`. `serverIp` is dotted decimal.
    TFTP_RESULT Start(TftpDirection direction, std::string_view remoteName, const std::filesystem::path& localPath,
                      std::string_view serverIp);
    // Get into a stream the caller has opened for binary writing, such as a file it created
    // exclusively: it is written through, never opened again by name. The client flushes it
    // at the end and leaves closing it to the caller.
    TFTP_RESULT StartGet(std::string_view remoteName, std::FILE* file, std::string_view serverIp);
    TFTP_RESULT Step();
    // Closes the local file and the socket without telling the server.
    void Close();

    std::int32_t GetBytesTransferred() const { return m_nBytes; }
    std::string_view GetErrorText() const { return {m_szError.data(), m_nErrorLength}; }

private:
    enum class State { Idle, Getting, Putting };

    void AddError(std::string_view message);
    void ClearError();
    bool OpenSocket(std::string_view serverIp);
    bool OpenFile(const std::filesystem::path& path, const char* mode);
    TFTP_RESULT SendReadRequest(std::string_view remoteName);
    bool CloseFile();
    bool SendPacket(const CTFTPPacket& packet);
    bool ReceivePacket(CTFTPPacket& packet, int ms);
    bool AcceptSource(const IPV4_ENDPOINT& from);
    bool WaitForAck(std::int32_t block, int ms);
    bool TakeErrorPacket(const CTFTPPacket& packet);
    TFTP_RESULT GetStep();
    TFTP_RESULT PutStep();

    IUdpSockets& m_sockets;
    std::array<char, 1024> m_szError{};
    std::size_t m_nErrorLength = 0;
    std::vector<char> m_fileBuffer;  // the buffer of a stream the client opened, made once per client
    PartFilePtr m_ownedFile;      // a local file the client opened itself
    std::FILE* m_pFile = nullptr;  // the local stream: the client's own or the caller's
    std::int32_t m_nBlock = 0;
    std::int32_t m_nBytes = 0;
    State m_nState = State::Idle;
    CTFTPPacket m_lastSent;
    UDP_SOCKET m_socket = INVALID_UDP_SOCKET;
    IPV4_ENDPOINT m_peer;
    bool m_bPeerPortKnown = false;
    std::int32_t m_nDuplicates = 0;
    CTFTPPacket m_received;
    CTFTPPacket m_data;                                        // the DATA block of a put
    std::array<std::uint8_t, CTFTPPacket::kBlockSize> m_block{};  // one block's data bytes
};
