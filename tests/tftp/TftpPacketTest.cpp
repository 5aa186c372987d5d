/*
 * Builds and parses TFTP datagrams in memory, with no socket, and compares the results byte for
 * byte. Outgoing packets are made with the append and Make calls and read back through Of.
 * Incoming ones are written into the receive buffer by Received and then asked for their kind,
 * data or error text. The limits are tested from both sides, at the last value that passes and the
 * first that fails.
 */
#include "tftp/TftpPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

Bytes Of(const CTFTPPacket& p)
{
    return {p.GetDatagram().begin(), p.GetDatagram().end()};
}

// Plays the part of a socket read: the bytes go into the buffer first, then SetReceived states how
// many count. The copy checks no bound, so a datagram must fit the buffer; the longest used here
// has 1019 bytes.
CTFTPPacket Received(const Bytes& bytes)
{
    CTFTPPacket p;
    std::copy(bytes.begin(), bytes.end(), p.GetReceiveBuffer().begin());
    p.SetReceived(static_cast<int>(bytes.size()));
    return p;
}

TEST(TftpPacket, ByteAppendsFillAllOfTheBufferAndTheNextOneInvalidatesIt)
{
    CTFTPPacket p;
    for (int i = 0; i < CTFTPPacket::kCapacity; ++i) ASSERT_TRUE(p.AppendByte(1));
    EXPECT_EQ(p.GetLength(), 1024);
    EXPECT_FALSE(p.AppendByte(1));
    EXPECT_EQ(p.GetLength(), -1);
    EXPECT_FALSE(p.IsValid());
    // Invalid stays invalid: later appends fail and change nothing.
    EXPECT_FALSE(p.AppendWord(7));
    EXPECT_FALSE(p.AppendText("x"));
    EXPECT_EQ(p.GetLength(), -1);
    p.Clear();
    EXPECT_EQ(p.GetLength(), 0);
    EXPECT_TRUE(p.IsValid());
}

// A run of bytes stops one short of what single appends reach: 1023 bytes pass, but 1024 fail even
// on an empty packet.
TEST(TftpPacket, ARunOfBytesMayNotReachTheFullBuffer)
{
    CTFTPPacket p;
    EXPECT_TRUE(p.AppendBytes(Bytes(1023, 2)));
    EXPECT_EQ(p.GetLength(), 1023);
    EXPECT_TRUE(p.AppendText(""));  // an empty text appends nothing
    EXPECT_EQ(p.GetLength(), 1023);

    CTFTPPacket q;
    EXPECT_FALSE(q.AppendBytes(Bytes(1024, 2)));
    EXPECT_EQ(q.GetLength(), -1);
}

TEST(TftpPacket, RequestsCarryTheNameAndOctetModeAndRefuseNamesOver512Characters)
{
    CTFTPPacket p;
    ASSERT_TRUE(p.MakeRequest(TFTP_RRQ, "LOG01.CSV"));
    // The s suffix keeps the embedded zeros, which a plain C string would stop at. A name starting
    // with a hex digit would be swallowed by the \x01 escape; L is none.
    const std::string rrq = "\x00\x01LOG01.CSV\x00octet\x00"s;
    EXPECT_EQ(Of(p), Bytes(rrq.begin(), rrq.end()));

    ASSERT_TRUE(p.MakeRequest(TFTP_WRQ, std::string(512, 'n')));
    EXPECT_EQ(p.GetLength(), 2 + 512 + 1 + 5 + 1);
    EXPECT_EQ(p.GetWord(0), TFTP_WRQ);

    // Unlike a failed append, a refused request does not invalidate the packet, so the 521 bytes
    // of the previous one must still be there.
    const Bytes before = Of(p);
    EXPECT_FALSE(p.MakeRequest(TFTP_RRQ, std::string(513, 'n')));
    EXPECT_EQ(Of(p), before);  // untouched
}

TEST(TftpPacket, DataAndAckLayout)
{
    CTFTPPacket p;
    p.MakeData(0x1234, Bytes{9, 8, 7});
    EXPECT_EQ(Of(p), (Bytes{0, 3, 0x12, 0x34, 9, 8, 7}));
    EXPECT_TRUE(p.IsData());
    // Made on the packet that still holds the data block: the ACK replaces it and leaves none of
    // its 7 bytes.
    p.MakeAck(0xFFFF);
    EXPECT_EQ(Of(p), (Bytes{0, 4, 0xFF, 0xFF}));
    EXPECT_TRUE(p.IsAck(65535));
    EXPECT_FALSE(p.IsAck(65534));
}

TEST(TftpPacket, KindsNeedTheirLengths)
{
    EXPECT_TRUE(Received({0, 4, 0, 7}).IsAck(7));
    EXPECT_FALSE(Received({0, 4, 0, 7, 0}).IsAck(7));  // 5 bytes are no ACK
    EXPECT_FALSE(Received({0, 4, 0}).IsAck(0));
    EXPECT_FALSE(Received({0, 3, 0}).IsData());
    EXPECT_TRUE(Received({0, 3, 0, 1}).IsData());  // a block with no data
    EXPECT_FALSE(Received({0, 5, 0}).IsError());
    EXPECT_FALSE(Received({}).IsData());
    // No 16-bit block number counts as block 65536 or more.
    EXPECT_FALSE(Received({0, 4, 0, 0}).IsAck(65536));
}

TEST(TftpPacket, GetBytesCopiesToTheEndWhenItFits)
{
    const CTFTPPacket p = Received({0, 3, 0, 1, 10, 11, 12});
    std::uint8_t out[3] = {};
    // Starts at a value no successful copy can give, so the count must really have been written.
    int count = -1;
    ASSERT_TRUE(p.GetBytes(4, out, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(out[2], 12);
    EXPECT_TRUE(p.GetBytes(7, out, count));  // at the end: nothing to copy
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(p.GetBytes(8, out, count));  // past the end
    std::uint8_t small[2] = {};
    EXPECT_FALSE(p.GetBytes(4, small, count));  // does not fit
    EXPECT_EQ(p.GetWord(6), 0);                 // half a word past the end reads nothing
}

TEST(TftpPacket, FormatErrorWritesCodeAndMessage)
{
    struct Case {
        Bytes datagram;
        std::size_t capacity;
        bool ok;
        std::string text;
    };
    // The longest message that fits: 1014 + 10 is exactly the capacity of 1024. One more character
    // needs 1025 and is refused.
    const std::string longMessage(1014, 'm');
    Bytes atLimit(4 + longMessage.size(), 'm');  // an ERROR 65535 whose message has no zero byte
    atLimit[0] = 0;
    atLimit[1] = 5;
    atLimit[2] = 0xFF;
    atLimit[3] = 0xFF;
    Bytes overLimit = atLimit;
    overLimit.push_back('m');
    const Case cases[] = {
        {{0, 5, 0, 1, 'N', 'o', 0}, 1024, true, "#1:No"},
        {{0, 5, 0, 2, 'N', 'o'}, 1024, true, "#2:No"},                // no zero byte: up to the end
        {{0, 5, 0, 3, 'A', 0, 'B', 0}, 1024, true, "#3:A"},          // up to the first zero byte
        {{0, 5, 0, 4}, 1024, true, "#4:"},                             // no message at all
        {{0, 5, 0, 1, 'N', 'o', 0}, 11, false, ""},                    // capacity below length + 10
        {{0, 5, 0, 1, 'N', 'o', 0}, 12, true, "#1:No"},
        {{0, 3, 0, 1, 'N', 'o', 0}, 1024, false, ""},                  // not an ERROR packet
        {atLimit, 1024, true, "#65535:" + longMessage},
        {overLimit, 1024, false, ""},
    };
    for (const Case& c : cases) {
        // Filled with x, not zeros, so the text compares equal only if FormatError writes its own
        // terminating zero.
        std::vector<char> out(c.capacity, 'x');
        const bool ok = Received(c.datagram).FormatError(out);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok) {
            EXPECT_EQ(std::string(out.data()), c.text);
        }
    }
}

}  // namespace
