/*
 * Checks message framing in both directions: EncodeFrame builds a frame from header and payload,
 * and FrameDecoder takes it apart from pieces of differing size. A decoder keeps its state between
 * Feed calls until it is Complete or Failed; after a complete frame, Reset readies it for the
 * next. The damage tests change a valid frame, or build a header by hand, so that one particular
 * fault must be reported.
 */
#include "dorrel/Frame.h"

#include <gtest/gtest.h>

#include <random>

using dorrel::FrameDecoder;
using dorrel::FrameHeader;

namespace {

// Makes a repeatable pattern that wraps at 256: Bytes(3, 9) gives 9, 16, 23. Neighbouring bytes
// differ, so a lost or swapped byte shows up in a comparison.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
    return v;
}

std::vector<std::uint8_t> Encode(FrameHeader h, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(dorrel::EncodeFrame(h, payload, out));
    return out;
}

// Feeds `frame` in pieces whose sizes come from `next`, and expects one complete frame.
template <typename NextSize>
void ExpectDecodes(const std::vector<std::uint8_t>& frame, FrameHeader h, const std::vector<std::uint8_t>& payload,
                   NextSize next)
{
    FrameDecoder d;
    std::size_t pos = 0;
    while (pos < frame.size()) {
        ASSERT_NE(d.GetState(), FrameDecoder::State::Complete) << "completed early at " << pos;
        // The last piece is cut to what is left, as subspan must not run past the end. next() has
        // to return at least 1, or the loop would never finish.
        const std::size_t n = std::min(next(), frame.size() - pos);
        ASSERT_EQ(d.Feed(std::span(frame).subspan(pos, n)), n);
        pos += n;
    }
    ASSERT_EQ(d.GetState(), FrameDecoder::State::Complete);
    EXPECT_EQ(d.Header().number, h.number);
    EXPECT_EQ(d.Header().code, h.code);
    EXPECT_EQ(d.Header().status, h.status);
    EXPECT_EQ(std::vector<std::uint8_t>(d.Payload().begin(), d.Payload().end()), payload);
}

}  // namespace

TEST(Crc16, MatchesTheCcittFalseCheckValue)
{
    const std::string check = "123456789";
    EXPECT_EQ(dorrel::Crc16(std::span(reinterpret_cast<const std::uint8_t*>(check.data()), check.size())), 0x29B1);
}

TEST(Frame, DecodesWholeByteByByteAndInRandomSplits)
{
    std::mt19937 rng(12345);
    for (std::size_t size : {0u, 1u, 7u, 254u, 255u, 1024u}) {
        // The number keeps only the low byte of the size, so 1024 gives 0.
        const FrameHeader h{static_cast<std::uint8_t>(size), 143, static_cast<std::uint8_t>(size % 3)};
        const auto payload = Bytes(size, static_cast<std::uint8_t>(size));
        const auto frame = Encode(h, payload);
        ASSERT_EQ(frame.size(), dorrel::kFrameHeaderSize + size + dorrel::kFrameTrailerSize);
        SCOPED_TRACE(size);
        ExpectDecodes(frame, h, payload, [&] { return frame.size(); });
        ExpectDecodes(frame, h, payload, [] { return std::size_t{1}; });
        for (int round = 0; round < 20; ++round) {
            std::uniform_int_distribution<std::size_t> pick(1, 40);
            ExpectDecodes(frame, h, payload, [&] { return pick(rng); });
        }
    }
}

TEST(Frame, StopsAtTheEndOfAFrameLeavingTheNextOneUnread)
{
    auto two = Encode({1, 18, 0}, Bytes(5, 1));
    const auto second = Encode({2, 18, 0}, Bytes(3, 9));
    two.insert(two.end(), second.begin(), second.end());
    FrameDecoder d;
    const std::size_t used = d.Feed(two);
    // Bytes of the second frame are left to the caller, who resets the decoder and feeds from this
    // offset on.
    EXPECT_EQ(used, two.size() - second.size());
    EXPECT_EQ(d.GetState(), FrameDecoder::State::Complete);
    d.Reset();
    EXPECT_EQ(d.Feed(std::span(two).subspan(used)), second.size());
    EXPECT_EQ(d.Header().number, 2);
}

TEST(Frame, RefusesPayloadsOverTheLimit)
{
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(dorrel::EncodeFrame({1, 1, 0}, Bytes(dorrel::kMaxFramePayload + 1, 0), out));
    EXPECT_TRUE(out.empty());
}

TEST(Frame, ReportsEachKindOfDamage)
{
    const auto good = Encode({9, 143, 0}, Bytes(20, 3));
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
        FrameDecoder::Fault fault;
    };
    // Offsets count from the start of the frame: seven header bytes come first, so 12 is payload
    // index 5, holding 3 + 5 * 7 = 38 before it is changed.
    const Case cases[] = {
        {"start byte", 0, 0x41, FrameDecoder::Fault::BadStart},
        {"message number", 1, 10, FrameDecoder::Fault::BadHeaderCheck},
        {"length", 4, 21, FrameDecoder::Fault::BadHeaderCheck},
        {"payload byte", 12, 0xEE, FrameDecoder::Fault::BadCrc},
        {"crc byte", good.size() - 1, 0x00, FrameDecoder::Fault::BadCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bad = good;
        // A byte that already holds the wanted value, as the crc byte might, gets the next one
        // instead, so the frame is damaged for certain.
        bad[c.offset] = static_cast<std::uint8_t>(bad[c.offset] == c.value ? c.value + 1 : c.value);
        FrameDecoder d;
        d.Feed(bad);
        EXPECT_EQ(d.GetState(), FrameDecoder::State::Failed);
        EXPECT_EQ(d.GetFault(), c.fault);
    }
}

TEST(Frame, RejectsAnAnnouncedLengthOverTheLimitBeforeReadingIt)
{
    // A consistent header (its check byte matches) that announces 0xFFFF payload bytes.
    std::vector<std::uint8_t> h = {dorrel::kFrameStart, 1, 18, 0, 0xFF, 0xFF};
    unsigned sum = 0;
    for (auto b : h) sum += b;
    // The check byte is the complement of the low eight bits of the sum, start byte included, so
    // the seven header bytes add up to 0xFF modulo 256.
    h.push_back(static_cast<std::uint8_t>(~sum & 0xFF));
    FrameDecoder d;
    EXPECT_EQ(d.Feed(h), h.size());
    EXPECT_EQ(d.GetFault(), FrameDecoder::Fault::TooLong);
}
