#pragma once
// A raw TCP peer on 127.0.0.1 that reads request frames and answers with whatever bytes the
// test scripts, for replies no well-behaved panel would send.

#include "dorrel/Frame.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace qortest {

class ScriptedPeer {
public:
    // Gets each decoded request; returns the raw bytes to send back (possibly none).
    // `close` set to true closes the connection after sending.
    using Script = std::function<std::vector<std::uint8_t>(const dorrel::FrameHeader& request,
                                                           std::span<const std::uint8_t> data, bool& close)>;

    explicit ScriptedPeer(Script script);
    ~ScriptedPeer();
    int Port() const { return m_port; }
    int Requests() const { return m_requests.load(); }

private:
    void Run();

    Script m_script;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// A well-formed reply frame for a request.
std::vector<std::uint8_t> ReplyFrame(const dorrel::FrameHeader& request, std::vector<std::uint8_t> payload,
                                     std::uint8_t status = 0);

}  // namespace qortest
