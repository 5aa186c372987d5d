#pragma once
// The panel's side of the framing, independent of sockets: request bytes in, reply bytes out.

#include "dorrel/Frame.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace dorrel {

struct PanelReply {
    std::uint8_t status = 0;  // 0, or an error code for the client to report
    std::vector<std::uint8_t> payload;
};

// Runs one request; called once per distinct request, never for a resent one.
using PanelHandler = std::function<PanelReply(std::uint8_t code, std::span<const std::uint8_t> data)>;

class PanelSession {
public:
    explicit PanelSession(PanelHandler handler);

    struct Event {
        enum class Kind { Reply, Replay, BadStream } kind = Kind::Reply;
        std::span<const std::uint8_t> frame;  // the reply frame to send (Reply and Replay)
    };

    // Feeds received bytes and calls `onEvent` for each complete request. Returns false once
    // the stream is unusable (a framing fault); the connection should then be closed.
    bool OnBytes(std::span<const std::uint8_t> bytes, const std::function<void(const Event&)>& onEvent);

private:
    PanelHandler m_handler;
    FrameDecoder m_decoder;
    bool m_hasLast = false;
    std::uint8_t m_lastNumber = 0;
    std::vector<std::uint8_t> m_lastReply;
};

}  // namespace dorrel
