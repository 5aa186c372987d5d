// TFTP datagrams: what arrived is read as the client reads it, and what the client builds
// reads back as it was built.

#include "fuzz/FuzzCheck.h"
#include "tftp/TftpPacket.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A received datagram: kinds, error text, data copy.
void CheckReceived(std::span<const std::uint8_t> datagram, std::size_t textRoom)
{
    // The whole datagram size goes to SetReceived although only the part that fits the buffer was
    // copied, so the length check proves that an oversized datagram is cut to the n bytes really
    // there.
    CTFTPPacket packet;
    const auto buffer = packet.GetReceiveBuffer();
    const std::size_t n = std::min(datagram.size(), buffer.size());
    std::copy_n(datagram.begin(), n, buffer.begin());
    packet.SetReceived(static_cast<int>(datagram.size()));
    FUZZ_CHECK(packet.GetLength() == static_cast<std::int32_t>(n));

    const bool data = packet.IsData();
    const bool error = packet.IsError();
    FUZZ_CHECK(!(data && error));
    // The value 65536 fits no 16-bit block number; if IsAck cut its argument to 16 bits, it would
    // match an acknowledgement of block 0, and the comparison with the packet's word would catch
    // that.
    for (std::int32_t block : {0, 1, static_cast<int>(packet.GetWord(2)), 65536})
        if (packet.IsAck(block)) FUZZ_CHECK(n == 4 && !data && !error && block == packet.GetWord(2));

    // One byte more than the room is allocated and filled with a marker, so an overrun by a single
    // byte shows.
    std::vector<char> text(textRoom + 1, '\x7f');
    const bool formatted = packet.FormatError(std::span(text).first(textRoom));
    FUZZ_CHECK(text[textRoom] == '\x7f');  // nothing written past the room given
    if (formatted) {
        FUZZ_CHECK(error);
        const std::size_t length = std::strlen(text.data());
        FUZZ_CHECK(length < textRoom);
        // Code 1 with the message "No" must give "#1:No", five characters.
        const std::string expected = "#" + std::to_string(packet.GetWord(2)) + ":";
        FUZZ_CHECK(std::string_view(text.data(), length).starts_with(expected));
        // The message is the datagram's text after the code, up to its zero byte.
        const auto message = datagram.subspan(4, n - 4);
        // A message without a zero byte is legal here: end is then the end of the received bytes,
        // and the full text is expected.
        const auto end = std::find(message.begin(), message.end(), std::uint8_t{0});
        FUZZ_CHECK(length == expected.size() + static_cast<std::size_t>(end - message.begin()));
        FUZZ_CHECK(std::equal(message.begin(), end, text.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                              [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
    } else if (error) {
        // Refusing an error packet is allowed only for lack of room. The longest prefix,
        // "#65535:", and the closing zero take 8 bytes, so the limit of 10 leaves a little slack:
        // 20 text bytes must succeed with a room of 30.
        FUZZ_CHECK(textRoom < n - 4 + 10);
    }

    std::array<std::uint8_t, CTFTPPacket::kBlockSize> block{};
    int count = -1;
    if (packet.GetBytes(CTFTPPacket::kHeaderSize, block, count)) {
        FUZZ_CHECK(n >= 4 && count == static_cast<int>(n - 4));
        FUZZ_CHECK(std::equal(block.begin(), block.begin() + count, datagram.begin() + 4));
    } else {
        // A bare 4-byte header must succeed with a count of 0; only a shorter datagram or a
        // payload larger than the block may be refused.
        FUZZ_CHECK(n < 4 || n - 4 > block.size());
    }
}

// Packets the client builds read back as built.
void CheckBuilt(std::span<const std::uint8_t> input)
{
    // The first two bytes form the number, high byte first, so 1 and 2 give 258; shorter input
    // gives 0. The remaining bytes serve in turn as block data, file name and error message.
    const std::uint16_t number = input.size() >= 2 ? static_cast<std::uint16_t>(input[0] << 8 | input[1]) : 0;
    const auto bytes = input.subspan(std::min<std::size_t>(2, input.size()));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    CTFTPPacket packet;
    packet.MakeData(number, bytes.first(std::min<std::size_t>(bytes.size(), CTFTPPacket::kBlockSize)));
    FUZZ_CHECK(packet.IsData() && packet.GetWord(2) == number);
    std::array<std::uint8_t, CTFTPPacket::kBlockSize> block{};
    int count = 0;
    FUZZ_CHECK(packet.GetBytes(CTFTPPacket::kHeaderSize, block, count));
    FUZZ_CHECK(std::equal(block.begin(), block.begin() + count, bytes.begin(), bytes.begin() + count));

    // The same packet object is reused, so a length of 4 also shows that nothing of the data
    // packet before it remains.
    packet.MakeAck(number);
    FUZZ_CHECK(packet.IsAck(number) && packet.GetLength() == 4);

    const bool made = packet.MakeRequest(TFTP_RRQ, text);
    FUZZ_CHECK(made == (text.size() <= static_cast<std::size_t>(CTFTPPacket::kMaxName)));
    if (made) {
        const auto datagram = packet.GetDatagram();
        // Two bytes of opcode, the name, a zero, "octet" and a zero: a one-letter name makes 10
        // bytes.
        FUZZ_CHECK(datagram.size() == 2 + text.size() + 1 + 5 + 1);
        FUZZ_CHECK(packet.GetWord(0) == TFTP_RRQ);
        FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), datagram.begin() + 2));
        FUZZ_CHECK(std::memcmp(datagram.data() + 2 + text.size(), "\0octet\0", 7) == 0);
    }

    // FormatError stops at a zero byte, so the message is cut there first. The limit of 600 keeps
    // prefix, text and closing zero within the 1024 bytes below.
    const std::string_view message = text.substr(0, std::min(text.find('\0'), std::size_t{600}));
    packet.MakeError(number, message);
    std::vector<char> formatted(1024);
    FUZZ_CHECK(packet.FormatError(formatted));
    FUZZ_CHECK(std::string(formatted.data()) == "#" + std::to_string(number) + ":" + std::string(message));

    // Appending past the capacity makes the packet invalid for good.
    packet.Clear();
    std::vector<std::uint8_t> big(CTFTPPacket::kCapacity, 1);
    // The operands run left to right, so the single byte is tried after the failed append and must
    // be refused as well.
    FUZZ_CHECK(!packet.AppendBytes(big) && !packet.IsValid() && !packet.AppendByte(0) && packet.GetDatagram().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The first input byte picks a room from 1 to 1072, never zero: byte 65 gives 1 + 1 * 17 = 18.
    const std::size_t textRoom = 1 + std::size_t{data[0]} % 64 * 17;
    const std::span<const std::uint8_t> datagram(data + 1, size - 1);
    CheckReceived(datagram, textRoom);
    CheckBuilt(datagram);
    return 0;
}
