/*
 * Feeds received bytes through the frame decoder, runs the handler for each new request and passes
 * the encoded reply to the callback. The last reply and its number are kept, so a request
 * repeating that number gets the same bytes without a second run. One call may bring several
 * requests or just part of one, as the decoder keeps its state between calls.
 */
#include "dorrel/PanelSession.h"

#include "dorrel/TransportErrors.h"

namespace dorrel {

PanelSession::PanelSession(PanelHandler handler) : m_handler(std::move(handler)) {}

bool PanelSession::OnBytes(std::span<const std::uint8_t> bytes, const std::function<void(const Event&)>& onEvent)
{
    while (!bytes.empty()) {
        const std::size_t used = m_decoder.Feed(bytes);
        bytes = bytes.subspan(used);
        if (m_decoder.GetState() == FrameDecoder::State::Failed) {
            onEvent(Event{Event::Kind::BadStream, {}});
            return false;
        }
        if (m_decoder.GetState() != FrameDecoder::State::Complete) continue;

        const FrameHeader request = m_decoder.Header();
        if (m_hasLast && request.number == m_lastNumber) {
            // The client resent a request whose reply it missed: answer again, run nothing.
            onEvent(Event{Event::Kind::Replay, std::span(m_lastReply)});
        } else {
            PanelReply reply = m_handler(request.code, m_decoder.Payload());
            if (reply.payload.size() > kMaxFramePayload) {
                reply.status = static_cast<std::uint8_t>(kErrMessageLength);
                reply.payload.clear();
            }
            // The event's span points into this buffer, so the callback must use the frame before
            // the next new request overwrites it.
            m_lastReply.clear();
            EncodeFrame(FrameHeader{request.number, request.code, reply.status}, reply.payload, m_lastReply);
            m_lastNumber = request.number;
            m_hasLast = true;
            onEvent(Event{Event::Kind::Reply, std::span(m_lastReply)});
        }
        m_decoder.Reset();
    }
    return true;
}

}  // namespace dorrel
