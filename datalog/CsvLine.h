#pragma once
// Splitting the lines of a data-log file: CSV fields (double quotes, doubled double quotes,
// white space trimmed) and plain pieces at a separator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Splits lines into fields without allocating once its buffers have grown to the widest line.
// A field is a range of the line, or, for a quoted field with doubled double quotes, a text
// of the splitter's own.
class CCsvSplitter {
public:
    struct FieldRange {
        std::uint32_t begin = 0;  // in the line, or in Rewritten() when `rewritten`
        std::uint32_t length = 0;
        bool rewritten = false;
    };

    // The fields of `line`; they stay valid until the next Split and while `line` lives.
    std::size_t Split(std::string_view line);

    std::size_t Count() const { return m_fields.size(); }
    const FieldRange& Range(std::size_t i) const { return m_fields[i]; }
    std::string_view Field(std::size_t i) const;
    // The texts of the rewritten fields, back to back.
    std::string_view Rewritten() const { return m_rewritten; }

private:
    void Add(std::size_t begin, std::size_t end);
    void AddQuoted(std::size_t begin, std::size_t end);

    std::string_view m_line;
    std::vector<FieldRange> m_fields;
    std::string m_rewritten;
};

// Trimmed fields of one line, in order: a comma ends a field; a double quote opens a quoted
// field, in which a doubled double quote stands for one and the next lone double quote ends
// it (the character after it, normally the comma, is skipped). A line ending in a comma gives
// no empty last field; a blank line gives none. `out` is cleared first; returns the count.
int SplitCsvLine(std::string_view text, std::vector<std::string>& out);

// The first few pieces of SplitString (text/StringFields.h) as views into `text`, and how
// many pieces there are in all; for splitting a record's date and time without allocating.
struct CStringPieces {
    static constexpr std::size_t kMax = 4;
    std::array<std::string_view, kMax> pieces{};
    std::size_t count = 0;

    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t i) const { return pieces[i]; }
};
std::size_t SplitStringPieces(std::string_view text, std::string_view separator, CStringPieces& out);

// Without leading and trailing white space (space, tab, CR, LF, VT, FF).
std::string_view TrimBlanks(std::string_view text);
