#pragma once
// What every fuzz target shares: a check that stops the run when a promise of the code is
// broken, and a reader that takes a fuzz input apart.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace qorfuzz {

[[noreturn]] inline void CheckFailed(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

// Bytes taken from the front of an input; past its end every read gives 0 or nothing.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Empty() const { return m_bytes.empty(); }
    std::size_t Left() const { return m_bytes.size(); }

    std::uint8_t Byte()
    {
        if (m_bytes.empty()) return 0;
        const std::uint8_t b = m_bytes[0];
        m_bytes = m_bytes.subspan(1);
        return b;
    }
    // Little-endian.
    std::uint16_t Word()
    {
        const std::uint8_t low = Byte();
        return static_cast<std::uint16_t>(low | (Byte() << 8));
    }
    // Up to n bytes, fewer at the end of the input.
    std::span<const std::uint8_t> Bytes(std::size_t n)
    {
        const std::size_t take = n < m_bytes.size() ? n : m_bytes.size();
        const auto taken = m_bytes.first(take);
        m_bytes = m_bytes.subspan(take);
        return taken;
    }
    std::span<const std::uint8_t> Rest() { return Bytes(m_bytes.size()); }
    std::string_view Text(std::size_t n)
    {
        const auto bytes = Bytes(n);
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

private:
    std::span<const std::uint8_t> m_bytes;
};

}  // namespace qorfuzz

#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::qorfuzz::CheckFailed(#condition, __FILE__, __LINE__))
