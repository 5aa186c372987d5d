/*
 * Turns the raw bytes of one listing entry into a DIR_DATA. Both parsers isolate the name first
 * and then pass offsets to the same size and date helpers; they differ in whether those offsets
 * follow a name of variable length or are fixed. Reads go through ByteAt or NameBytes, which check
 * the bounds, so short data gives zeros or an empty name instead of an error.
 */
#include "card/CardListEntry.h"

#include "link/LsbMsb.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t kPacketNameOffset = 6;
constexpr std::size_t kPacketNameLength = 32;
constexpr std::size_t kPacketSizeOffset = 38;
constexpr std::size_t kPacketTimeOffset = 46;

std::uint8_t ByteAt(std::span<const std::uint8_t> data, std::size_t at)
{
    return at < data.size() ? data[at] : 0;
}

std::string Trimmed(std::span<const std::uint8_t> bytes)
{
    constexpr std::string_view kWhite = " \t\n\v\f\r";
    std::string s(bytes.begin(), bytes.end());
    const std::size_t first = s.find_first_not_of(kWhite);
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(kWhite) - first + 1);
}

// The name runs to the first NUL within at most `limit` bytes from `at`.
std::span<const std::uint8_t> NameBytes(std::span<const std::uint8_t> data, std::size_t at, std::size_t limit)
{
    // Without this return, data.size() - at would wrap around for an offset past the end.
    if (at >= data.size()) return {};
    const auto rest = data.subspan(at, std::min(limit, data.size() - at));
    const auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
    return rest.first(static_cast<std::size_t>(end - rest.begin()));
}

// High byte first and signed: 00 00 01 00 gives "256", FF FF FF FF gives "-1".
std::string SizeText(std::span<const std::uint8_t> data, std::size_t at)
{
    const std::uint32_t value = (std::uint32_t{ByteAt(data, at)} << 24) | (std::uint32_t{ByteAt(data, at + 1)} << 16) |
                                (std::uint32_t{ByteAt(data, at + 2)} << 8) | ByteAt(data, at + 3);
    return std::to_string(static_cast<std::int32_t>(value));
}

// Hour, minute, second, day, month, then the year high byte first.
CCardDateTime DateTimeAt(std::span<const std::uint8_t> data, std::size_t at)
{
    // The low year byte is passed first, so 07 E8 in the data reads as 2024.
    const CLsbMsb year(ByteAt(data, at + 6), ByteAt(data, at + 5));
    return CCardDateTime::FromFields(year.GetValue(), ByteAt(data, at + 4), ByteAt(data, at + 3), ByteAt(data, at),
                                     ByteAt(data, at + 1), ByteAt(data, at + 2));
}

}  // namespace

DIR_DATA ParseCommandListEntry(std::span<const std::uint8_t> data)
{
    const auto name = NameBytes(data, 0, data.size());
    // Taken before trimming, since the offsets count raw bytes. For "A.CSV" k is 5: the NUL is at
    // 5, the size at 6 to 9 and the date at 10 to 16.
    const std::size_t k = name.size();
    DIR_DATA entry;
    entry.m_strName = Trimmed(name);
    entry.m_strSize = SizeText(data, k + 1);
    entry.m_dateTime = DateTimeAt(data, k + 5);
    return entry;
}

DIR_DATA ParsePacketListEntry(std::span<const std::uint8_t> reply)
{
    DIR_DATA entry;
    entry.m_strName = Trimmed(NameBytes(reply, kPacketNameOffset, kPacketNameLength));
    entry.m_strSize = SizeText(reply, kPacketSizeOffset);
    entry.m_dateTime = DateTimeAt(reply, kPacketTimeOffset);
    return entry;
}
