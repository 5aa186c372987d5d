#pragma once
// Plain field splitting and lenient number reading for the program's text files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits text at every occurrence of separator, keeping empty pieces; the piece after the last
// separator counts too, so text ending in the separator yields an empty last piece. Replaces
// the contents of out and returns the piece count. An empty separator yields the whole text.
int SplitString(std::string_view text, std::string_view separator, std::vector<std::string>& out);

// Reads a decimal integer the lenient way: leading blanks skipped, an optional sign, then
// digits up to the first other character; no digits gives 0. Values beyond the 32-bit range
// saturate at its ends.
std::int32_t ReadLenientInt(std::string_view text);
