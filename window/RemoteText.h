#pragma once
// How the window shows what a panel sends. Names arrive as 8-bit text that may hold anything:
// control characters, bytes that are not UTF-8 (the view reads those as Latin-1), path
// separators. They are only ever shown and sent back to the panel as they came.

#include <cstdint>
#include <string>
#include <string_view>

// The text with every control character (below 32, and 127) shown as '?'.
std::string ReadableName(std::string_view raw);

// The number a size text starts with, as the list sorts it: leading blanks, an optional sign,
// decimal digits; 0 without digits ("<DIR>"). Values beyond 64 bits stop at the limit.
std::int64_t LeadingNumber(std::string_view text);

// ASCII letters in upper case, every other byte as it is.
std::string UpperAscii(std::string_view text);
// Equal without regard to the case of ASCII letters.
bool EqualNoCase(std::string_view a, std::string_view b);
