/*
 * Reads a dotted address strictly from left to right, one number at a time, and gives up at the
 * first character out of place.
 */
#include "dorrel/Ipv4Address.h"

namespace dorrel {

std::optional<std::uint32_t> ParseIpv4Address(std::string_view text)
{
    std::uint32_t address = 0;
    std::size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') return std::nullopt;
            ++at;
        }
        const std::size_t first = at;
        unsigned value = 0;
        // Stopping after three digits keeps value at 999 or less; a fourth digit then fails where
        // a dot or the end is expected.
        while (at < text.size() && at - first < 3 && text[at] >= '0' && text[at] <= '9')
            value = value * 10 + static_cast<unsigned>(text[at++] - '0');
        const std::size_t digits = at - first;
        if (digits == 0 || value > 255 || (digits > 1 && text[first] == '0')) return std::nullopt;
        address = address << 8 | value;
    }
    if (at != text.size()) return std::nullopt;
    return address;
}

}  // namespace dorrel
