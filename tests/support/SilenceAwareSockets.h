#pragma once
// The system's UDP sockets for TFTP tests: readability waits run their full length unless the
// test has declared them silent (qortest::Silence), so that a test of silence takes
// milliseconds and a test that expects an answer never depends on its speed. Records the waits
// asked for and counts sends.

#include "tests/support/Silence.h"
#include "tftp/UdpSockets.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace qortest {

class SilenceAwareSockets final : public IUdpSockets {
public:
    explicit SilenceAwareSockets(Silence& silence) : m_silence(silence) {}

    UDP_SOCKET Socket() override { return SystemUdpSockets().Socket(); }
    int SendTo(UDP_SOCKET s, std::span<const std::uint8_t> bytes, const IPV4_ENDPOINT& to) override
    {
        ++m_sends;
        return SystemUdpSockets().SendTo(s, bytes, to);
    }
    UdpWait Select(UDP_SOCKET s, std::chrono::milliseconds timeout) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_waits.push_back(timeout);
        }
        UdpWait result = UdpWait::TimedOut;
        m_silence.Wait(timeout, [&](std::chrono::milliseconds slice) {
            result = SystemUdpSockets().Select(s, slice);
            return result != UdpWait::TimedOut;
        });
        return result;
    }
    int RecvFrom(UDP_SOCKET s, std::span<std::uint8_t> buffer, IPV4_ENDPOINT& from) override
    {
        return SystemUdpSockets().RecvFrom(s, buffer, from);
    }
    void CloseSocket(UDP_SOCKET s) override { SystemUdpSockets().CloseSocket(s); }

    int Sends() const { return m_sends.load(); }
    std::vector<std::chrono::milliseconds> Waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    Silence& m_silence;
    std::atomic<int> m_sends{0};
    mutable std::mutex m_mutex;
    std::vector<std::chrono::milliseconds> m_waits;
};

}  // namespace qortest
