#pragma once
// A bare TCP request/reply ping-pong on loopback without any framing: the round-trip limit
// of this machine that the panel channel and the card reads are measured against.

#include <cstddef>
#include <thread>

namespace qorbench {

// Answers every 1-byte request on one connection with `replySize` bytes (at most 255).
class BarePongServer {
public:
    explicit BarePongServer(std::size_t replySize);
    ~BarePongServer();
    BarePongServer(const BarePongServer&) = delete;
    BarePongServer& operator=(const BarePongServer&) = delete;
    int Port() const { return m_port; }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

// The client side: connects to the server and runs one round trip per call.
class BarePingClient {
public:
    explicit BarePingClient(int port);
    ~BarePingClient();
    BarePingClient(const BarePingClient&) = delete;
    BarePingClient& operator=(const BarePingClient&) = delete;
    bool RoundTrip(std::size_t replySize);

private:
    int m_fd = -1;
};

}  // namespace qorbench
