/*
 * Joins two or four bytes, least significant first, into an unsigned integer by arithmetic, so the
 * result does not depend on the byte order of the machine.
 */
#pragma once
// Integers assembled from bytes in the order they come off the wire.

#include <cstdint>

class CLsbMsb {
public:
    CLsbMsb() = default;
    CLsbMsb(std::uint8_t lsb, std::uint8_t msb) : m_lsb(lsb), m_msb(msb) {}
    virtual ~CLsbMsb() = default;
    CLsbMsb(const CLsbMsb&) = default;
    CLsbMsb& operator=(const CLsbMsb&) = default;

    // Bytes 0x34, 0x12 give 18 * 256 + 52 = 4660.
    std::uint16_t GetValue() const { return static_cast<std::uint16_t>(m_msb * 256u + m_lsb); }

    std::uint8_t m_lsb = 0;
    std::uint8_t m_msb = 0;
};

class CLsbMsbFourBytes {
public:
    CLsbMsbFourBytes() = default;
    CLsbMsbFourBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) : m_bytes{b0, b1, b2, b3} {}
    virtual ~CLsbMsbFourBytes() = default;
    CLsbMsbFourBytes(const CLsbMsbFourBytes&) = default;
    CLsbMsbFourBytes& operator=(const CLsbMsbFourBytes&) = default;

    std::uint32_t GetValue() const
    {
        // The bytes are widened before the shift: as a plain int, a top byte of 128 or more would
        // run into the sign bit.
        return m_bytes[0] | (std::uint32_t{m_bytes[1]} << 8) | (std::uint32_t{m_bytes[2]} << 16) |
               (std::uint32_t{m_bytes[3]} << 24);
    }

    std::uint8_t m_bytes[4] = {};  // least significant first
};
