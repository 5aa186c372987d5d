#pragma once
// The one reader of IPv4 address texts for everything that connects, listens or sends.

#include <cstdint>
#include <optional>
#include <string_view>

namespace dorrel {

// Dotted decimal "a.b.c.d" and nothing else: four numbers 0 to 255 of one to three digits,
// without signs, blanks, leading zeros or anything after the fourth (a NUL included). The
// address in host byte order, or nothing.
std::optional<std::uint32_t> ParseIpv4Address(std::string_view text);

}  // namespace dorrel
