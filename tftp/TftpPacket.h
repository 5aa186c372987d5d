#pragma once
// One TFTP datagram (RFC 1350) in a fixed buffer: building requests, data, acknowledgements
// and errors, and reading what arrived. Numbers on the wire are 16-bit, high byte first.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

enum TFTP_OPCODE : std::uint16_t {
    TFTP_RRQ = 1,
    TFTP_WRQ = 2,
    TFTP_DATA = 3,
    TFTP_ACK = 4,
    TFTP_ERROR = 5,
};

class CTFTPPacket {
public:
    static constexpr int kCapacity = 1024;
    static constexpr int kMaxName = 512;
    static constexpr int kBlockSize = 512;
    static constexpr int kHeaderSize = 4;  // opcode and block number, or opcode and error code

    CTFTPPacket() = default;

    void Clear();
    bool AppendByte(std::uint8_t b);
    bool AppendWord(std::uint16_t w);
    bool AppendBytes(std::span<const std::uint8_t> bytes);
    bool AppendText(std::string_view text);  // without its terminating zero

    // The 16-bit value at `offset`; 0 where the datagram does not hold both bytes.
    std::uint16_t GetWord(int offset) const;
    // Copies the bytes from `offset` to the end into `out` and sets `count`; fails when the
    // offset lies past the end or the bytes do not fit.
    bool GetBytes(int offset, std::span<std::uint8_t> out, int& count) const;

    bool MakeRequest(std::uint16_t opcode, std::string_view name);
    void MakeData(std::uint16_t block, std::span<const std::uint8_t> bytes);
    void MakeAck(std::uint16_t block);
    void MakeError(std::uint16_t code, std::string_view message);

    // Block numbers compare as 32-bit values: no 16-bit block number equals 65536 or more.
    bool IsAck(std::int32_t block) const;
    bool IsData() const;
    bool IsError() const;
    // Writes "#code:message" with a terminating zero; fails when this is no ERROR packet or
    // when `out` holds fewer than the message length plus 10 characters.
    bool FormatError(std::span<char> out) const;

    std::int32_t GetLength() const { return m_nLength; }
    bool IsValid() const { return m_nLength >= 0; }
    std::span<const std::uint8_t> GetDatagram() const;

    // For receiving: the whole buffer, after which SetReceived records the datagram's length.
    std::span<std::uint8_t> GetReceiveBuffer();
    void SetReceived(int length);

private:
    std::array<std::uint8_t, kCapacity> m_buffer{};
    std::int32_t m_nLength = 0;  // -1 once an append overflowed
};
