#pragma once
// The system's UDP sockets with every readability wait cut to a short time, so that a test of
// silence takes milliseconds instead of 10 s. It records the waits asked for and counts sends.

#include "tftp/UdpSockets.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace qortest {

class ShortWaitSockets final : public IUdpSockets {
public:
    explicit ShortWaitSockets(std::chrono::milliseconds cap = std::chrono::milliseconds(100)) : m_cap(cap) {}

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
        return SystemUdpSockets().Select(s, std::min(timeout, m_cap));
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
    std::chrono::milliseconds m_cap;
    std::atomic<int> m_sends{0};
    mutable std::mutex m_mutex;
    std::vector<std::chrono::milliseconds> m_waits;
};

}  // namespace qortest
