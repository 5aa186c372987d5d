/*
 * Joins the program's end of a byte link straight to a panel session, with no thread between them.
 * Send feeds the session, lets the plan reshape the frames it made and queues the result; Receive
 * empties that queue. Connect has to come first and starts with a new session and an empty queue,
 * but the send number runs on across connections.
 */
#include "tests/support/PanelSessionLink.h"

#include <algorithm>

namespace qortest {

PanelSessionLink::PanelSessionLink(dorrel::PanelHandler handler, FakeClock& clock, Plan plan)
    : m_handler(std::move(handler)), m_clock(clock), m_plan(std::move(plan))
{
}

dorrel::LinkResult PanelSessionLink::Connect(std::string_view, std::uint16_t, std::chrono::milliseconds)
{
    Disconnect();
    m_session = std::make_unique<dorrel::PanelSession>(m_handler);
    ++m_connections;
    return {};
}

void PanelSessionLink::Disconnect()
{
    m_session.reset();
    m_incoming.clear();
}

dorrel::LinkResult PanelSessionLink::Send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds)
{
    if (!m_session) return {dorrel::LinkStatus::Closed, 0, 0, "Not connected"};
    std::vector<Bytes> frames;
    const bool ok = m_session->OnBytes(bytes, [&](const dorrel::PanelSession::Event& e) {
        if (e.kind != dorrel::PanelSession::Event::Kind::BadStream) frames.emplace_back(e.frame.begin(), e.frame.end());
    });
    // Returns before the count goes up, so sends the session rejects do not use up a number in the
    // plan.
    if (!ok) return {dorrel::LinkStatus::Closed, 0, 0, "The panel could not read the request"};
    ++m_sends;
    for (Bytes& chunk : m_plan ? m_plan(m_sends, frames) : frames)
        if (!chunk.empty()) m_incoming.push_back(std::move(chunk));
    return {dorrel::LinkStatus::Ok, bytes.size(), 0, {}};
}

dorrel::LinkResult PanelSessionLink::Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout)
{
    if (!m_session) return {dorrel::LinkStatus::Closed, 0, 0, "Not connected"};
    if (m_incoming.empty()) {
        m_clock.now += timeout;
        return {dorrel::LinkStatus::TimedOut, 0, 0, {}};
    }
    Bytes& chunk = m_incoming.front();
    // One call never joins two chunks, and a chunk larger than the buffer is spread out: 10 bytes
    // read through a buffer of 4 arrive as 4, 4 and 2.
    const std::size_t n = std::min(buffer.size(), chunk.size());
    std::copy_n(chunk.begin(), n, buffer.begin());
    chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    if (chunk.empty()) m_incoming.pop_front();
    return {dorrel::LinkStatus::Ok, n, 0, {}};
}

}  // namespace qortest
