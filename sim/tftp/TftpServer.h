#pragma once
// The emulated panel's TFTP server (RFC 1350, octet mode): serves the files of one folder,
// the card, to read requests and takes new files by write requests. Each transfer runs on
// its own thread from a fresh port (its transfer identifier). Only plain file names directly
// in the folder are served; a file written is moved into place only once it is complete.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qorsim {

class TftpServer {
public:
    explicit TftpServer(std::filesystem::path root);
    ~TftpServer();
    TftpServer(const TftpServer&) = delete;
    TftpServer& operator=(const TftpServer&) = delete;

    // Binds an IPv4 address; port 0 picks a free port.
    bool Start(std::string_view address, std::uint16_t port, std::string& error);
    std::uint16_t GetPort() const { return m_port; }
    // Ends every transfer (a file being written is dropped) and closes the port.
    void Stop();

    // Requests taken (read and write), so tests can see what reached the server.
    unsigned GetRequestCount() const { return m_requests.load(); }

private:
    struct Request {
        std::uint32_t clientAddress = 0;  // host byte order
        std::uint16_t clientPort = 0;
        std::vector<std::uint8_t> datagram;
    };
    struct Transfer {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void ListenLoop();
    void Serve(const Request& request);
    void Reap(bool all);

    std::filesystem::path m_root;
    std::uint32_t m_address = 0;  // host byte order
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::thread m_listenThread;
    std::mutex m_transferMutex;
    std::list<Transfer> m_transfers;
    std::atomic<unsigned> m_requests{0};
};

}  // namespace qorsim
