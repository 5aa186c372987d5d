#pragma once
// A byte link whose panel is a dorrel::PanelSession in the same thread, for tests of the
// transport's rules without sockets or real time: each request is answered at once, as the
// test's plan says, and a wait for bytes that are not there moves a fake clock on by the whole
// wait.

#include "dorrel/ByteLink.h"
#include "dorrel/Clock.h"
#include "dorrel/PanelSession.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qortest {

class FakeClock final : public dorrel::IClock {
public:
    Millis Now() override { return now; }
    Millis now{0};
};

class PanelSessionLink final : public dorrel::IByteLink {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Gets the number of the send (from 1, resends included) and the frames the panel made for
    // it (its reply, or its stored reply again for a resend); returns what reaches the program,
    // one Receive for each element. Without a plan every frame arrives on its own.
    using Plan = std::function<std::vector<Bytes>(int send, const std::vector<Bytes>& frames)>;

    PanelSessionLink(dorrel::PanelHandler handler, FakeClock& clock, Plan plan = {});

    dorrel::LinkResult Connect(std::string_view ip, std::uint16_t port, std::chrono::milliseconds timeout) override;
    dorrel::LinkResult Send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) override;
    dorrel::LinkResult Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
    void Disconnect() override;
    bool IsConnected() const override { return m_session != nullptr; }
    bool ProbeAlive() override { return IsConnected(); }

    int Connections() const { return m_connections; }

private:
    dorrel::PanelHandler m_handler;
    FakeClock& m_clock;
    Plan m_plan;
    std::unique_ptr<dorrel::PanelSession> m_session;  // a new panel session per connection
    std::deque<Bytes> m_incoming;
    int m_sends = 0;
    int m_connections = 0;
};

}  // namespace qortest
