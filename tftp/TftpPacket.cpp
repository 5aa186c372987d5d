/*
 * Builds and reads TFTP packets in one fixed buffer with a length. The Make functions clear it and
 * append fields; for incoming data the caller fills the receive buffer and sets the length, and
 * the reading functions then check against that length. A length of -1 marks a packet that
 * overflowed while being built, and it stays until the next Clear or SetReceived.
 */
#include "tftp/TftpPacket.h"

#include <algorithm>
#include <cstdio>

void CTFTPPacket::Clear()
{
    m_buffer.fill(0);
    m_nLength = 0;
}

bool CTFTPPacket::AppendByte(std::uint8_t b)
{
    if (m_nLength < 0) return false;
    if (m_nLength >= kCapacity) {
        m_nLength = -1;
        return false;
    }
    m_buffer[static_cast<std::size_t>(m_nLength++)] = b;
    return true;
}

bool CTFTPPacket::AppendWord(std::uint16_t w)
{
    return AppendByte(static_cast<std::uint8_t>(w >> 8)) && AppendByte(static_cast<std::uint8_t>(w & 0xFF));
}

bool CTFTPPacket::AppendBytes(std::span<const std::uint8_t> bytes)
{
    if (m_nLength < 0) return false;
    // Unlike AppendByte, this refuses to fill the buffer completely: with 10 bytes left, 9 fit and
    // 10 fail.
    if (bytes.size() >= static_cast<std::size_t>(kCapacity - m_nLength)) {
        m_nLength = -1;
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), m_buffer.begin() + m_nLength);
    m_nLength += static_cast<std::int32_t>(bytes.size());
    return true;
}

bool CTFTPPacket::AppendText(std::string_view text)
{
    if (m_nLength < 0) return false;
    if (text.empty()) return true;
    return AppendBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::uint16_t CTFTPPacket::GetWord(int offset) const
{
    // A word outside the packet reads as 0, just like a real zero: in a 4-byte packet, offset 2 is
    // the last that works.
    if (offset < 0 || offset > m_nLength - 2) return 0;
    const auto at = static_cast<std::size_t>(offset);
    return static_cast<std::uint16_t>(m_buffer[at] << 8 | m_buffer[at + 1]);
}

bool CTFTPPacket::GetBytes(int offset, std::span<std::uint8_t> out, int& count) const
{
    // An offset equal to the length is allowed and gives a count of 0, so a block without data can
    // still be read.
    if (offset < 0 || offset > m_nLength) return false;
    const auto n = static_cast<std::size_t>(m_nLength - offset);
    if (n > out.size()) return false;
    std::copy_n(m_buffer.begin() + offset, n, out.begin());
    count = static_cast<int>(n);
    return true;
}

bool CTFTPPacket::MakeRequest(std::uint16_t opcode, std::string_view name)
{
    if (name.size() > static_cast<std::size_t>(kMaxName)) return false;
    Clear();
    AppendWord(opcode);
    AppendText(name);
    AppendByte(0);
    AppendText("octet");
    // An overflow in an earlier append sticks, so this last result stands for the whole request.
    return AppendByte(0);
}

void CTFTPPacket::MakeData(std::uint16_t block, std::span<const std::uint8_t> bytes)
{
    Clear();
    AppendWord(TFTP_DATA);
    AppendWord(block);
    AppendBytes(bytes);
}

void CTFTPPacket::MakeAck(std::uint16_t block)
{
    Clear();
    AppendWord(TFTP_ACK);
    AppendWord(block);
}

void CTFTPPacket::MakeError(std::uint16_t code, std::string_view message)
{
    Clear();
    AppendWord(TFTP_ERROR);
    AppendWord(code);
    AppendText(message);
    AppendByte(0);
}

bool CTFTPPacket::IsAck(std::int32_t block) const
{
    // The block is compared as a wider number, so 65536 matches no ACK instead of passing for 0.
    return m_nLength == 4 && GetWord(0) == TFTP_ACK && GetWord(2) == block;
}

bool CTFTPPacket::IsData() const
{
    return m_nLength >= 4 && GetWord(0) == TFTP_DATA;
}

bool CTFTPPacket::IsError() const
{
    return m_nLength >= 4 && GetWord(0) == TFTP_ERROR;
}

bool CTFTPPacket::FormatError(std::span<char> out) const
{
    if (!IsError()) return false;
    const auto begin = m_buffer.begin() + kHeaderSize;
    const auto end = std::find(begin, m_buffer.begin() + m_nLength, std::uint8_t{0});
    const auto messageLength = static_cast<std::size_t>(end - begin);
    // The '#', up to five digits, the ':' and the closing zero take at most 8 bytes, so 10 leaves
    // two spare.
    if (out.size() < messageLength + 10) return false;
    std::snprintf(out.data(), out.size(), "#%u:%.*s", static_cast<unsigned>(GetWord(2)),
                  static_cast<int>(messageLength), reinterpret_cast<const char*>(&*begin));
    return true;
}

std::span<const std::uint8_t> CTFTPPacket::GetDatagram() const
{
    return {m_buffer.data(), static_cast<std::size_t>(std::max(m_nLength, 0))};
}

std::span<std::uint8_t> CTFTPPacket::GetReceiveBuffer()
{
    return m_buffer;
}

void CTFTPPacket::SetReceived(int length)
{
    // A negative length becomes 0, so it cannot be mistaken for the -1 overflow mark.
    m_nLength = std::clamp(length, 0, kCapacity);
}
