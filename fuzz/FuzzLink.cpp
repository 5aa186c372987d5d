/*
 * Plays the panel in memory: Send decodes each request frame and calls Answer, which queues the
 * reply before Send returns, and Receive hands the queued bytes out. One subclass takes its
 * answers from a fuzz script; the other asks a handler and writes the answers down in the form the
 * first one reads. Both share the queue, the piece size and the close flag of the base, and each
 * queued byte is also kept in the caller's list of delivered bytes.
 */
#include "fuzz/FuzzLink.h"

#include <algorithm>

namespace qorfuzz {

namespace {

std::uint8_t NextNumber(std::uint8_t n)
{
    // Numbers run from 1 to 255 and 0 is skipped, so 255 is followed by 1.
    return static_cast<std::uint8_t>(n == 255 ? 1 : n + 1);
}

std::uint8_t PreviousNumber(std::uint8_t n)
{
    return static_cast<std::uint8_t>(n <= 1 ? 255 : n - 1);
}

}  // namespace

dorrel::LinkResult ScriptedLinkBase::Connect(std::string_view, std::uint16_t, std::chrono::milliseconds)
{
    // Drops bytes and a pending close left from an earlier connection; the delivered bytes stay.
    Disconnect();
    m_connected = true;
    return {};
}

void ScriptedLinkBase::Disconnect()
{
    m_connected = false;
    m_closePending = false;
    m_incoming.clear();
}

dorrel::LinkResult ScriptedLinkBase::Send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds)
{
    if (!m_connected) return {dorrel::LinkStatus::Failed, 0, 0, "not connected"};
    // The transport sends whole, well-formed frames, one request at a time.
    dorrel::FrameDecoder decoder;
    while (!bytes.empty()) {
        decoder.Reset();
        bytes = bytes.subspan(decoder.Feed(bytes));
        // A frame cut short stops the run here, which also keeps the loop from spinning on bytes
        // that complete nothing.
        FUZZ_CHECK(decoder.GetState() == dorrel::FrameDecoder::State::Complete);
        FUZZ_CHECK(decoder.Header().status == 0);
        Answer(decoder.Header(), decoder.Payload());
    }
    return {};
}

dorrel::LinkResult ScriptedLinkBase::Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds)
{
    if (!m_connected) return {dorrel::LinkStatus::Failed, 0, 0, "not connected"};
    if (m_incoming.empty()) {
        // The close shows once the queue is empty, so replies queued before it are still read.
        if (m_closePending) {
            m_connected = false;
            m_closePending = false;
            return {dorrel::LinkStatus::Closed, 0, 0, "closed by the panel"};
        }
        return {dorrel::LinkStatus::TimedOut, 0, 0, "silence"};
    }
    std::size_t n = std::min(buffer.size(), m_incoming.size());
    // With a piece of 5, twelve queued bytes reach a large buffer as 5, 5 and 2.
    if (m_piece != 0) n = std::min(n, m_piece);
    std::copy_n(m_incoming.begin(), n, buffer.begin());
    m_incoming.erase(m_incoming.begin(), m_incoming.begin() + static_cast<std::ptrdiff_t>(n));
    return {dorrel::LinkStatus::Ok, n, 0, {}};
}

void ScriptedLinkBase::Queue(std::span<const std::uint8_t> bytes, std::size_t piece)
{
    m_incoming.insert(m_incoming.end(), bytes.begin(), bytes.end());
    m_delivered.insert(m_delivered.end(), bytes.begin(), bytes.end());
    // The latest answer's piece size also governs older bytes still in the queue.
    m_piece = piece;
}

void ScriptedLink::Answer(const dorrel::FrameHeader& request, std::span<const std::uint8_t>)
{
    if (m_script.Empty()) return;
    const std::uint8_t head = m_script.Byte();
    // The remainder keeps the kind below Count: 0x3A has low bits 10, which give 2, a Status, and
    // a piece of 3 bytes.
    const auto kind = static_cast<ReplyKind>((head & 0x0F) % static_cast<std::uint8_t>(ReplyKind::Count));
    const std::size_t piece = head >> 4;
    std::vector<std::uint8_t> bytes;
    auto frame = [&](std::uint8_t number, std::uint8_t status, std::span<const std::uint8_t> payload) {
        dorrel::EncodeFrame({number, request.code, status}, payload, bytes);
    };
    switch (kind) {
    case ReplyKind::Payload:
        // The length byte is read before the payload it counts; a script that ends early gives a
        // shorter payload.
        frame(request.number, 0, m_script.Bytes(m_script.Byte()));
        break;
    case ReplyKind::LongPayload:
        frame(request.number, 0, m_script.Bytes(m_script.Word()));
        break;
    case ReplyKind::Status:
        frame(request.number, m_script.Byte(), {});
        break;
    case ReplyKind::Silence:
        break;
    case ReplyKind::Raw: {
        const auto raw = m_script.Bytes(m_script.Byte());
        bytes.assign(raw.begin(), raw.end());
        break;
    }
    case ReplyKind::Twice: {
        const auto payload = m_script.Bytes(m_script.Byte());
        frame(request.number, 0, payload);
        frame(NextNumber(request.number), 0, payload);
        break;
    }
    case ReplyKind::StaleFirst: {
        const auto payload = m_script.Bytes(m_script.Byte());
        frame(PreviousNumber(request.number), 0, payload);
        frame(request.number, 0, payload);
        break;
    }
    case ReplyKind::Close:
        CloseAfterQueued();
        break;
    case ReplyKind::Count:
        break;
    }
    Queue(bytes, piece);
}

void RecordingLink::Answer(const dorrel::FrameHeader& request, std::span<const std::uint8_t> data)
{
    const dorrel::PanelReply reply = m_handler(request.code, data);
    if (reply.status != 0) {
        m_script.push_back(static_cast<std::uint8_t>(ReplyKind::Status));
        m_script.push_back(reply.status);
    } else if (reply.payload.size() <= 0xFF) {
        m_script.push_back(static_cast<std::uint8_t>(ReplyKind::Payload));
        m_script.push_back(static_cast<std::uint8_t>(reply.payload.size()));
    } else {
        // The length goes low byte first, as Word reads it: 300 becomes 0x2C, 0x01.
        m_script.push_back(static_cast<std::uint8_t>(ReplyKind::LongPayload));
        m_script.push_back(static_cast<std::uint8_t>(reply.payload.size() & 0xFF));
        m_script.push_back(static_cast<std::uint8_t>(reply.payload.size() >> 8));
    }
    // A Status record ends at its status byte, so a payload after it would be read as the next
    // record.
    if (reply.status == 0) m_script.insert(m_script.end(), reply.payload.begin(), reply.payload.end());
    std::vector<std::uint8_t> bytes;
    dorrel::EncodeFrame({request.number, request.code, reply.status}, reply.payload, bytes);
    Queue(bytes, 0);
}

std::unique_ptr<CCommInterface> MakeChannel(std::unique_ptr<dorrel::IByteLink> link, dorrel::IClock& clock)
{
    return std::make_unique<CCommInterface>("10.0.0.5", 10001, CSerialComm(std::move(link), clock));
}

}  // namespace qorfuzz
