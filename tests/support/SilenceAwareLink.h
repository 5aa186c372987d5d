#pragma once
// A TCP link for transport tests whose reply waits run their full length unless the test has
// declared them silent (qortest::Silence): a dropped reply then costs no real time, and a reply
// that comes never depends on its speed.

#include "dorrel/SerialComm.h"
#include "dorrel/TcpByteLink.h"
#include "tests/support/Silence.h"

#include <memory>

namespace qortest {

class SilenceAwareLink final : public dorrel::IByteLink {
public:
    explicit SilenceAwareLink(Silence& silence) : m_silence(silence) {}

    dorrel::LinkResult Connect(std::string_view ip, std::uint16_t port, std::chrono::milliseconds timeout) override
    {
        return m_link.Connect(ip, port, timeout);
    }
    dorrel::LinkResult Send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) override
    {
        return m_link.Send(bytes, timeout);
    }
    dorrel::LinkResult Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override
    {
        dorrel::LinkResult result{dorrel::LinkStatus::TimedOut, 0, 0, {}};
        m_silence.Wait(timeout, [&](std::chrono::milliseconds slice) {
            result = m_link.Receive(buffer, slice);
            return result.status != dorrel::LinkStatus::TimedOut;
        });
        return result;
    }
    void Disconnect() override { m_link.Disconnect(); }
    bool IsConnected() const override { return m_link.IsConnected(); }
    bool ProbeAlive() override { return m_link.ProbeAlive(); }

private:
    Silence& m_silence;
    dorrel::TcpByteLink m_link;
};

// The program's transport with its own time-outs, over a SilenceAwareLink.
inline CSerialComm SilenceAwareTransport(Silence& silence)
{
    return CSerialComm(std::make_unique<SilenceAwareLink>(silence), dorrel::SteadyClock::Instance());
}

}  // namespace qortest
