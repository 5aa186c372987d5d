/*
 * Matches card names against listing patterns: MatchesPattern tries Glob on the whole pattern,
 * then gives a name without a dot a second try with the final ".*" cut off.
 */
#include "sim/NamePattern.h"

#include <cctype>

namespace qorsim {

namespace {

bool SameLetter(char a, char b)
{
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

// Greedy matching that backtracks only to the last '*': linear in practice, never exponential.
bool Glob(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || SameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // Lets the last '*' take one more character and tries again: "*.CSV" on "A.B.CSV"
            // fails at the 'B', then matches from the second dot.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view name)
{
    if (pattern.empty() || Glob(pattern, name)) return true;
    // "*.*" misses "LOG" for want of a dot, but the remaining "*" matches it.
    return pattern.ends_with(".*") && name.find('.') == std::string_view::npos &&
           Glob(pattern.substr(0, pattern.size() - 2), name);
}

}  // namespace qorsim
