#pragma once
// Wire framing shared by the program (client side) and the emulated panel (server side).
// The layout is documented in docs/transport-framing.md.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dorrel {

inline constexpr std::uint8_t kFrameStart = 0xD5;
inline constexpr std::size_t kFrameHeaderSize = 7;  // start, number, code, status, length(2), header check
inline constexpr std::size_t kFrameTrailerSize = 2;  // CRC-16
inline constexpr std::size_t kMaxFramePayload = 1024;
inline constexpr std::size_t kMaxFrameSize = kFrameHeaderSize + kMaxFramePayload + kFrameTrailerSize;

struct FrameHeader {
    std::uint8_t number = 0;  // message number, pairs a reply with its request
    std::uint8_t code = 0;    // message code
    std::uint8_t status = 0;  // 0 in requests; in replies 0 or the panel's error code
};

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, no reflection.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0xFFFF);

// Appends one frame to `out`. Returns false (appending nothing) when the payload is too long.
bool EncodeFrame(const FrameHeader& header, std::span<const std::uint8_t> payload,
                 std::vector<std::uint8_t>& out);

// Incremental frame parser. Bytes may arrive in any split; a frame is complete when
// Feed reports Complete. After Complete or an error, Reset before feeding the next frame.
class FrameDecoder {
public:
    enum class State { WaitStart, Header, Payload, Trailer, Complete, Failed };
    enum class Fault { None, BadStart, BadHeaderCheck, TooLong, BadCrc };

    // Consumes bytes up to the end of one frame or the first fault; returns how many.
    std::size_t Feed(std::span<const std::uint8_t> bytes);
    void Reset();

    State GetState() const { return m_state; }
    Fault GetFault() const { return m_fault; }
    const FrameHeader& Header() const { return m_header; }
    std::span<const std::uint8_t> Payload() const;
    // Bytes of the current frame received so far; lets a caller tell a torn frame from silence.
    std::size_t BytesSeen() const { return m_seen; }

private:
    void Fail(Fault fault);
    void OnHeaderComplete();

    State m_state = State::WaitStart;
    Fault m_fault = Fault::None;
    FrameHeader m_header;
    std::uint8_t m_headerBytes[kFrameHeaderSize] = {};
    std::size_t m_headerFill = 0;
    std::vector<std::uint8_t> m_payload;
    std::size_t m_payloadLength = 0;
    std::uint8_t m_trailer[kFrameTrailerSize] = {};
    std::size_t m_trailerFill = 0;
    std::size_t m_seen = 0;
};

}  // namespace dorrel
