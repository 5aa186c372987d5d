// Transport frames from a panel: the frame decoder in any split, the panel side's session, and
// the program's side of one exchange reading its reply out of the same bytes.

#include "dorrel/Frame.h"
#include "dorrel/PanelSession.h"
#include "dorrel/SerialComm.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzLink.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using dorrel::FrameDecoder;

struct Decoded {
    FrameDecoder::State state;
    FrameDecoder::Fault fault;
    dorrel::FrameHeader header;
    std::vector<std::uint8_t> payload;
    std::size_t consumed;

    bool operator==(const Decoded& o) const
    {
        return state == o.state && fault == o.fault && header.number == o.header.number &&
               header.code == o.header.code && header.status == o.header.status && payload == o.payload &&
               consumed == o.consumed;
    }
};

// Frames one after another, starting afresh after each frame or fault, fed `piece` bytes at a
// time; the last entry may be an unfinished frame.
std::vector<Decoded> DecodeStream(std::span<const std::uint8_t> bytes, std::size_t piece)
{
    std::vector<Decoded> frames;
    FrameDecoder decoder;
    std::size_t consumed = 0;
    while (!bytes.empty()) {
        const auto chunk = bytes.first(std::min(piece, bytes.size()));
        const std::size_t used = decoder.Feed(chunk);
        FUZZ_CHECK(used <= chunk.size());
        FUZZ_CHECK(used > 0);
        consumed += used;
        bytes = bytes.subspan(used);
        const auto state = decoder.GetState();
        FUZZ_CHECK(decoder.BytesSeen() == consumed);
        if (state == FrameDecoder::State::Complete || state == FrameDecoder::State::Failed || bytes.empty()) {
            const auto payload = decoder.Payload();
            frames.push_back({state, decoder.GetFault(), decoder.Header(), {payload.begin(), payload.end()}, consumed});
            decoder.Reset();
            consumed = 0;
        } else {
            // Short of a whole frame, the decoder takes every byte it is given.
            FUZZ_CHECK(used == chunk.size());
        }
    }
    return frames;
}

void CheckDecoder(std::span<const std::uint8_t> input)
{
    const std::vector<Decoded> whole = DecodeStream(input, input.size());
    FUZZ_CHECK(DecodeStream(input, 1) == whole);
    FUZZ_CHECK(DecodeStream(input, 7) == whole);

    std::size_t at = 0;
    for (const Decoded& d : whole) {
        const auto bytes = input.subspan(at, d.consumed);
        at += d.consumed;
        if (d.state == FrameDecoder::State::Complete) {
            FUZZ_CHECK(d.payload.size() <= dorrel::kMaxFramePayload);
            std::vector<std::uint8_t> again;
            FUZZ_CHECK(dorrel::EncodeFrame(d.header, d.payload, again));
            FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
        } else if (d.state == FrameDecoder::State::Failed) {
            FUZZ_CHECK(d.fault != FrameDecoder::Fault::None);
            if (d.fault == FrameDecoder::Fault::BadStart) FUZZ_CHECK(d.consumed == 1);
        }
    }
    FUZZ_CHECK(at == input.size());
}

// The panel's side: every request gets one well-formed reply with its number and code; a
// repeated number gets the same reply again and runs nothing.
void CheckPanelSession(std::span<const std::uint8_t> input)
{
    int handled = 0;
    dorrel::PanelSession session([&handled](std::uint8_t code, std::span<const std::uint8_t> data) {
        ++handled;
        return dorrel::PanelReply{static_cast<std::uint8_t>(code % 2), {data.begin(), data.end()}};
    });
    int requests = 0;
    int replays = 0;
    std::vector<std::uint8_t> lastReply;
    session.OnBytes(input, [&](const dorrel::PanelSession::Event& event) {
        if (event.kind == dorrel::PanelSession::Event::Kind::BadStream) return;
        ++requests;
        FrameDecoder decoder;
        FUZZ_CHECK(decoder.Feed(event.frame) == event.frame.size());
        FUZZ_CHECK(decoder.GetState() == FrameDecoder::State::Complete);
        if (event.kind == dorrel::PanelSession::Event::Kind::Replay) {
            ++replays;
            FUZZ_CHECK(std::equal(event.frame.begin(), event.frame.end(), lastReply.begin(), lastReply.end()));
        }
        lastReply.assign(event.frame.begin(), event.frame.end());
    });
    FUZZ_CHECK(handled + replays == requests);
}

// A link whose panel answers the first request with the input, cut into pieces.
class StreamLink final : public qorfuzz::ScriptedLinkBase {
public:
    StreamLink(std::span<const std::uint8_t> stream, std::size_t piece, std::vector<std::uint8_t>& delivered)
        : ScriptedLinkBase(delivered), m_stream(stream), m_piece(piece)
    {
    }

private:
    void Answer(const dorrel::FrameHeader&, std::span<const std::uint8_t>) override
    {
        Queue(m_stream, m_piece);
        m_stream = {};
    }

    std::span<const std::uint8_t> m_stream;
    std::size_t m_piece;
};

// The program's side: the exchange succeeds exactly when the reply stream starts with a whole,
// sound reply to its request that fits the buffer, and then hands over that reply's payload;
// whatever follows that reply fails the check for unasked bytes.
void CheckExchange(std::span<const std::uint8_t> input)
{
    if (input.empty()) return;
    const std::size_t piece = input[0] % 16;
    const auto stream = input.subspan(1);
    constexpr std::uint8_t kCode = 143;

    qorfuzz::StepClock clock;
    std::vector<std::uint8_t> delivered;
    CSerialComm transport(std::make_unique<StreamLink>(stream, piece, delivered), clock);
    transport.SetCommModeToEthernetCE();
    transport.SetIPAndPort("10.0.0.5", 10001);
    std::array<std::uint8_t, 255> reply{};
    std::uint32_t replyLen = 0;
    const std::uint8_t request[] = {7};
    const std::uint32_t result = transport.ProccessMsgCode_NoThread(kCode, false, request, reply, &replyLen);

    FrameDecoder decoder;
    decoder.Feed(stream);
    const bool sound = decoder.GetState() == FrameDecoder::State::Complete && decoder.Header().number == 1 &&
                       decoder.Header().code == kCode && decoder.Header().status == 0 &&
                       decoder.Payload().size() <= reply.size();
    FUZZ_CHECK((result == 0) == sound);
    if (result == 0) {
        const auto payload = decoder.Payload();
        FUZZ_CHECK(replyLen == payload.size());
        FUZZ_CHECK(std::equal(payload.begin(), payload.end(), reply.begin()));
        // Anything after the reply was sent unasked (the request went out once): the check at
        // the end of the work fails on it, and only on it.
        const bool more = stream.size() > decoder.BytesSeen();
        FUZZ_CHECK((transport.CheckNothingUnasked() != 0) == more);
    } else {
        FUZZ_CHECK(replyLen == 0);
        FUZZ_CHECK(!transport.GetErrorDetail().empty());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    CheckDecoder(input);
    CheckPanelSession(input);
    CheckExchange(input);
    return 0;
}
