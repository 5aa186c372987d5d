#pragma once
// A scripted TFTP server for client tests: it takes requests on ADDRESS:69 and answers with
// whatever datagrams the test scripts, from port 69, from a transfer port of its own, from a
// second port or from another address. Each test gives it its own loopback address, since
// tests run in parallel and the client always talks to port 69.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qortest {

using Bytes = std::vector<std::uint8_t>;

Bytes TftpData(std::uint16_t block, std::size_t count, std::uint8_t fill = 0);
Bytes TftpData(std::uint16_t block, const Bytes& data);
Bytes TftpAck(std::uint16_t block);
Bytes TftpError(std::uint16_t code, std::string_view message);
Bytes TftpRequest(std::uint16_t opcode, std::string_view name);

class ScriptedTftpPeer {
public:
    // The peer's sockets: the request port 69, its transfer port, a second port on the same
    // address, and a port on another address.
    enum Socket { Port69, Transfer, OtherPort, OtherAddress, kSockets };

    struct Datagram {
        Socket socket;  // which socket it came in on, or, in a reply, goes out from
        Bytes bytes;
    };
    // Gets each datagram from the client; returns the datagrams to send back to it.
    using Script = std::function<std::vector<Datagram>(const Datagram& in)>;

    ScriptedTftpPeer(const std::string& address, Script script);
    ~ScriptedTftpPeer();
    ScriptedTftpPeer(const ScriptedTftpPeer&) = delete;
    ScriptedTftpPeer& operator=(const ScriptedTftpPeer&) = delete;

    const std::string& Address() const { return m_address; }
    // Everything the client sent so far.
    std::vector<Datagram> Received() const;
    // Waits (bounded) until the client has sent at least `count` datagrams.
    bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    void Run();

    std::string m_address;
    Script m_script;
    int m_fds[kSockets] = {-1, -1, -1, -1};
    int m_stopPipe[2] = {-1, -1};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Datagram> m_received;
    std::thread m_thread;
};

}  // namespace qortest
