#pragma once
// Listing patterns as a panel matches them.

#include <string_view>

namespace qorsim {

// '*' matches any run of characters and '?' any one, letters match without regard to case.
// As on the panel's card, a pattern ending in ".*" also matches names without an extension,
// so "*.*" matches every name; the empty pattern matches every name too.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace qorsim
