/*
 * Splits text at commas or at a given separator, handing out views where it can. CCsvSplitter
 * walks a line once and notes each field as an offset and a length; a quoted field with doubled
 * double quotes is the exception and is rewritten into the splitter's own buffer. Field then picks
 * the line or that buffer. SplitCsvLine copies the fields out, so its result outlives the
 * splitter.
 */
#include "datalog/CsvLine.h"

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Calls piece(text) for each piece; returns the count.
template <typename OnPiece>
std::size_t ForEachPiece(std::string_view text, std::string_view separator, OnPiece piece)
{
    // An empty separator would be found at every start without moving it on, and the loop would
    // never end.
    if (separator.empty()) {
        piece(text);
        return 1;
    }
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        piece(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        ++count;
        if (at == std::string_view::npos) return count;
        start = at + separator.size();
    }
}

}  // namespace

std::string_view TrimBlanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::size_t CCsvSplitter::Split(std::string_view line)
{
    m_line = line;
    m_fields.clear();
    m_rewritten.clear();
    const std::string_view text = TrimBlanks(line);
    // Positions in the loop count from the trimmed text; base turns them into positions in the
    // line as given.
    const std::size_t base = static_cast<std::size_t>(text.data() - line.data());
    const std::size_t n = text.size();
    std::size_t start = 0;
    bool inQuotes = false;
    bool doubled = false;  // the open quoted field holds a doubled double quote
    for (std::size_t p = 0; p < n;) {
        std::size_t q = p + 1;
        const char c = text[p];
        if (!inQuotes) {
            if (c == ',') {
                Add(base + start, base + p);
                start = q;
            } else if (c == '"') {
                inQuotes = true;
                doubled = false;
                start = q;
            }
        } else if (c == '"') {
            if (p + 1 < n && text[p + 1] == '"') {
                doubled = true;
                q = p + 2;
            } else {
                if (doubled)
                    AddQuoted(base + start, base + p);
                else
                    Add(base + start, base + p);
                inQuotes = false;
                // Skips the character after the closing quote as well. For a quoted field at the
                // end of the line this puts start past n, so nothing is added after the loop: with
                // n = 3 and the quote at 2, start becomes 4.
                q = p + 2;
                start = q;
            }
        }
        p = q;
    }
    if (start < n) Add(base + start, base + n);
    return m_fields.size();
}

void CCsvSplitter::Add(std::size_t begin, std::size_t end)
{
    const std::string_view field = TrimBlanks(m_line.substr(begin, end - begin));
    m_fields.push_back({static_cast<std::uint32_t>(field.data() - m_line.data()),
                        static_cast<std::uint32_t>(field.size()), false});
}

void CCsvSplitter::AddQuoted(std::size_t begin, std::size_t end)
{
    const std::size_t at = m_rewritten.size();
    const std::string_view raw = m_line.substr(begin, end - begin);
    // Copies the first quote of each pair and steps over the second: a""b is stored as a"b.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        m_rewritten.push_back(raw[i]);
        if (raw[i] == '"' && i + 1 < raw.size() && raw[i + 1] == '"') ++i;
    }
    const std::string_view unescaped = std::string_view(m_rewritten).substr(at);
    const std::string_view field = TrimBlanks(unescaped);
    // Kept as an offset, since a later field may make the buffer grow and move, which would leave
    // a view dangling.
    m_fields.push_back({static_cast<std::uint32_t>(at + static_cast<std::size_t>(field.data() - unescaped.data())),
                        static_cast<std::uint32_t>(field.size()), true});
}

std::string_view CCsvSplitter::Field(std::size_t i) const
{
    const FieldRange& r = m_fields[i];
    return (r.rewritten ? std::string_view(m_rewritten) : m_line).substr(r.begin, r.length);
}

int SplitCsvLine(std::string_view text, std::vector<std::string>& out)
{
    CCsvSplitter splitter;
    splitter.Split(text);
    out.clear();
    for (std::size_t i = 0; i < splitter.Count(); ++i) out.emplace_back(splitter.Field(i));
    return static_cast<int>(out.size());
}

std::size_t SplitStringPieces(std::string_view text, std::string_view separator, CStringPieces& out)
{
    out = {};
    out.count = ForEachPiece(text, separator, [&out, i = std::size_t{0}](std::string_view piece) mutable {
        // Pieces past the fourth are counted but not kept, so count can exceed the number of
        // usable pieces.
        if (i < CStringPieces::kMax) out.pieces[i] = piece;
        ++i;
    });
    return out.count;
}
