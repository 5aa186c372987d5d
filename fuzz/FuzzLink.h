#pragma once
// A panel at the other end of the transport whose answers a fuzz input scripts, and the same
// link answering from a real handler (the emulated panel) while it writes the script down, so
// that seed inputs come from the panel's own replies.

#include "dorrel/ByteLink.h"
#include "dorrel/Clock.h"
#include "dorrel/Frame.h"
#include "dorrel/PanelSession.h"
#include "fuzz/FuzzCheck.h"
#include "link/CommInterface.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qorfuzz {

// Moves on by a millisecond whenever it is read, so that every wait of the transport ends.
class StepClock final : public dorrel::IClock {
public:
    Millis Now() override { return m_now += Millis(1); }

private:
    Millis m_now{0};
};

// One answer of the scripted panel: a kind byte, then what the kind takes. The kind's high
// four bits, when not 0, cut the answer into pieces of that many bytes as it arrives.
enum class ReplyKind : std::uint8_t {
    Payload,      // length byte, payload: a good reply
    LongPayload,  // length word (little-endian), payload
    Status,       // status byte: a reply carrying that error status
    Silence,      // nothing comes; a resend gets the next answer
    Raw,          // length byte, bytes sent exactly as given
    Twice,        // length byte, payload: the reply, then a copy numbered as the next request
    StaleFirst,   // length byte, payload: a copy numbered as the previous request, then the reply
    Close,        // the panel closes the connection
    Count
};

class ScriptedLinkBase : public dorrel::IByteLink {
public:
    // `delivered` collects every byte the panel sends, for checks against what was parsed.
    explicit ScriptedLinkBase(std::vector<std::uint8_t>& delivered) : m_delivered(delivered) {}

    dorrel::LinkResult Connect(std::string_view ip, std::uint16_t port, std::chrono::milliseconds timeout) override;
    dorrel::LinkResult Send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) override;
    dorrel::LinkResult Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
    void Disconnect() override;
    bool IsConnected() const override { return m_connected; }
    bool ProbeAlive() override { return m_connected; }

protected:
    // Queues the answer to one request frame.
    virtual void Answer(const dorrel::FrameHeader& request, std::span<const std::uint8_t> data) = 0;
    // Bytes for the program to receive, in pieces of at most `piece` bytes (0: no limit).
    void Queue(std::span<const std::uint8_t> bytes, std::size_t piece);
    // The connection closes once the queued bytes are read.
    void CloseAfterQueued() { m_closePending = true; }

private:
    std::vector<std::uint8_t>& m_delivered;
    bool m_connected = false;
    bool m_closePending = false;
    std::deque<std::uint8_t> m_incoming;
    std::size_t m_piece = 0;  // 0: as much as the reader takes
};

// Answers as the fuzz input says; once the input is used up the panel stays silent.
class ScriptedLink final : public ScriptedLinkBase {
public:
    ScriptedLink(ByteReader& script, std::vector<std::uint8_t>& delivered) : ScriptedLinkBase(delivered), m_script(script)
    {
    }

private:
    void Answer(const dorrel::FrameHeader& request, std::span<const std::uint8_t> data) override;

    ByteReader& m_script;
};

// Answers through a panel handler and appends each answer to `script` as a Payload,
// LongPayload or Status record.
class RecordingLink final : public ScriptedLinkBase {
public:
    RecordingLink(dorrel::PanelHandler handler, std::vector<std::uint8_t>& script,
                  std::vector<std::uint8_t>& delivered)
        : ScriptedLinkBase(delivered), m_handler(std::move(handler)), m_script(script)
    {
    }

private:
    void Answer(const dorrel::FrameHeader& request, std::span<const std::uint8_t> data) override;

    dorrel::PanelHandler m_handler;
    std::vector<std::uint8_t>& m_script;
};

// A channel over a link, as the program makes one for an operation.
std::unique_ptr<CCommInterface> MakeChannel(std::unique_ptr<dorrel::IByteLink> link, dorrel::IClock& clock);

}  // namespace qorfuzz
