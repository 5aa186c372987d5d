#pragma once
// Text that came from a panel (names, error and status texts, identity bytes), made safe to
// print on a terminal. Every command of qorfm prints panel text only through this.

#include <string>
#include <string_view>

namespace qorfm {

enum class LineBreaks {
    Replace,  // one field of a line, such as a name in a listing
    Keep,     // a message of several lines
};

// Control characters (C0, DEL and C1, the last also as UTF-8) and the controls of
// bidirectional text (embeddings, overrides, isolates and marks, as UTF-8) become '?', so that
// a panel can neither send escape sequences to the terminal nor reorder what it shows. Line
// feeds stay in LineBreaks::Keep. Every other byte passes unchanged, UTF-8 or not, so that a
// name printed by `ls` can be given back to `get`.
std::string TerminalText(std::string_view text, LineBreaks lineBreaks = LineBreaks::Replace);

// The longest start of `text` of at most `bytes` bytes that does not end inside a UTF-8
// character; a byte that starts none (Latin-1, say) counts as a character of its own. A
// terminal shows no character wider than its bytes, so the result never takes more columns.
std::string_view TerminalPrefix(std::string_view text, std::size_t bytes);

}  // namespace qorfm
