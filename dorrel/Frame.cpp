/*
 * Builds and parses the frames exchanged over the link. EncodeFrame writes the header, the payload
 * and a CRC over both; FrameDecoder walks the same layout from WaitStart through Header, Payload
 * and Trailer to Complete, however the bytes were split. The header carries its own check, so that
 * a damaged length is caught before the decoder waits for that many bytes. Complete and Failed
 * hold until Reset.
 */
#include "dorrel/Frame.h"

#include <algorithm>
#include <array>

namespace dorrel {

namespace {

// The complement of the sum's low byte. For D5 01 02 00 00 00 the sum is D8 and the check 27, so
// all seven header bytes add up to FF in the low byte.
std::uint8_t HeaderCheck(std::span<const std::uint8_t> firstSix)
{
    unsigned sum = 0;
    for (std::uint8_t b : firstSix) sum += b;
    return static_cast<std::uint8_t>(~sum & 0xFFu);
}

}  // namespace

// One table lookup per byte; the bitwise form cost a tenth of a loopback round trip.
constexpr std::array<std::uint16_t, 256> kCrcTable = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        // Bits shifted above the sixteenth stay in crc but don't matter: the test looks at bit 15
        // alone, and the cast below drops them.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000u) ? (crc << 1) ^ 0x1021u : crc << 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}();

// The second argument is the running value, so a CRC over two pieces equals one over both joined
// when the first result is passed to the second call.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc)
{
    for (std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFFu]);
    return crc;
}

bool EncodeFrame(const FrameHeader& header, std::span<const std::uint8_t> payload,
                 std::vector<std::uint8_t>& out)
{
    if (payload.size() > kMaxFramePayload) return false;
    // The buffer may already hold other frames; both checks must cover only the bytes from here
    // on.
    const std::size_t start = out.size();
    const auto length = static_cast<std::uint16_t>(payload.size());
    out.push_back(kFrameStart);
    out.push_back(header.number);
    out.push_back(header.code);
    out.push_back(header.status);
    // The length goes low byte first: 1024 is 0x0400 and is sent as 00 04.
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(HeaderCheck(std::span(out).subspan(start, 6)));
    out.insert(out.end(), payload.begin(), payload.end());
    const std::uint16_t crc = Crc16(std::span(out).subspan(start));
    out.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    return true;
}

// The header and trailer bytes keep their old contents, since the fill counters alone decide which
// of them count.
void FrameDecoder::Reset()
{
    m_state = State::WaitStart;
    m_fault = Fault::None;
    m_header = {};
    m_headerFill = 0;
    m_payload.clear();
    m_payloadLength = 0;
    m_trailerFill = 0;
    m_seen = 0;
}

std::span<const std::uint8_t> FrameDecoder::Payload() const
{
    return m_payload;
}

void FrameDecoder::Fail(Fault fault)
{
    m_state = State::Failed;
    m_fault = fault;
}

void FrameDecoder::OnHeaderComplete()
{
    // The check comes before any field is used, so a length from a damaged header never reaches
    // the payload step.
    if (HeaderCheck(std::span(m_headerBytes, 6)) != m_headerBytes[6]) {
        Fail(Fault::BadHeaderCheck);
        return;
    }
    m_header.number = m_headerBytes[1];
    m_header.code = m_headerBytes[2];
    m_header.status = m_headerBytes[3];
    m_payloadLength = static_cast<std::size_t>(m_headerBytes[4]) |
                      (static_cast<std::size_t>(m_headerBytes[5]) << 8);
    if (m_payloadLength > kMaxFramePayload) {
        Fail(Fault::TooLong);
        return;
    }
    m_payload.reserve(m_payloadLength);
    m_state = m_payloadLength == 0 ? State::Trailer : State::Payload;
}

// Bytes after the end of a frame stay unread, and the returned count tells the caller where the
// next frame begins. Once Complete or Failed, a call consumes nothing and returns 0 until Reset.
std::size_t FrameDecoder::Feed(std::span<const std::uint8_t> bytes)
{
    std::size_t used = 0;
    while (used < bytes.size()) {
        switch (m_state) {
        case State::WaitStart:
            if (bytes[used] != kFrameStart) {
                // The wrong byte counts as consumed, so a caller that resets and feeds the rest
                // moves past it.
                ++used;
                ++m_seen;
                Fail(Fault::BadStart);
                return used;
            }
            m_headerBytes[m_headerFill++] = bytes[used++];
            ++m_seen;
            m_state = State::Header;
            break;
        case State::Header: {
            const std::size_t take = std::min(kFrameHeaderSize - m_headerFill, bytes.size() - used);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(used), take, m_headerBytes + m_headerFill);
            m_headerFill += take;
            used += take;
            m_seen += take;
            if (m_headerFill == kFrameHeaderSize) OnHeaderComplete();
            break;
        }
        case State::Payload: {
            const std::size_t take = std::min(m_payloadLength - m_payload.size(), bytes.size() - used);
            const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(used);
            m_payload.insert(m_payload.end(), from, from + static_cast<std::ptrdiff_t>(take));
            used += take;
            m_seen += take;
            if (m_payload.size() == m_payloadLength) m_state = State::Trailer;
            break;
        }
        case State::Trailer: {
            const std::size_t take = std::min(kFrameTrailerSize - m_trailerFill, bytes.size() - used);
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(used), take, m_trailer + m_trailerFill);
            m_trailerFill += take;
            used += take;
            m_seen += take;
            if (m_trailerFill == kFrameTrailerSize) {
                const std::uint16_t got = static_cast<std::uint16_t>(m_trailer[0] | (m_trailer[1] << 8));
                // The header's CRC seeds the payload's, which gives the same value as the sender's
                // single pass over both.
                const std::uint16_t want = Crc16(m_payload, Crc16(std::span(m_headerBytes)));
                if (got != want) {
                    Fail(Fault::BadCrc);
                } else {
                    m_state = State::Complete;
                }
                return used;
            }
            break;
        }
        case State::Complete:
        case State::Failed:
            return used;
        }
        if (m_state == State::Failed) return used;
    }
    return used;
}

}  // namespace dorrel
