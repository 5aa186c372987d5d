#pragma once
// TCP listener for the panel side: one thread per connection, each with its own
// PanelSession and handler, and faults injected on request.

#include "dorrel/PanelSession.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace dorrel {

// Faults counted per connection over the requests it answers (resends excluded).
struct FaultPlan {
    std::chrono::milliseconds replyDelay{0};
    unsigned dropEvery = 0;     // stay silent on every Nth request
    unsigned garbageEvery = 0;  // answer every Nth request with bytes that are not a frame
    unsigned tornEvery = 0;     // send half of every Nth reply, then close the connection
    unsigned closeAfter = 0;    // close the connection after answering N requests
    unsigned extraEvery = 0;    // send every Nth reply twice, the copy numbered as the next request
    bool mute = false;          // take requests and never answer, not even a resend
};

class PanelServer {
public:
    // Makes the handler of each new connection.
    using HandlerFactory = std::function<PanelHandler()>;

    PanelServer(HandlerFactory factory, FaultPlan faults = {});
    ~PanelServer();
    PanelServer(const PanelServer&) = delete;
    PanelServer& operator=(const PanelServer&) = delete;

    // Binds and listens on an IPv4 address; port 0 picks a free port.
    bool Start(std::string_view address, std::uint16_t port, std::string& error);
    std::uint16_t GetPort() const { return m_port; }
    void Stop();

    void SetFaults(const FaultPlan& faults);
    // Requests handled (not resends), over all connections; lets tests see what reached the panel.
    unsigned GetRequestCount() const { return m_requests.load(); }
    unsigned GetConnectionCount() const { return m_connectionsAccepted.load(); }

private:
    struct Connection {
        std::thread thread;
        int fd = -1;  // guarded by m_connMutex
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(int fd, Connection& self);
    bool Pause(std::chrono::milliseconds delay) const;  // false when stopping
    FaultPlan Faults();
    void Reap(bool all);

    HandlerFactory m_factory;
    std::mutex m_faultMutex;
    FaultPlan m_faults;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::thread m_acceptThread;
    std::mutex m_connMutex;
    std::list<Connection> m_connections;
    std::atomic<unsigned> m_requests{0};
    std::atomic<unsigned> m_connectionsAccepted{0};
};

}  // namespace dorrel
