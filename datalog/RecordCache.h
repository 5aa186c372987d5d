#pragma once
// The records of a data-log file read so far, by their index (1-based position in the file).
// An ordered map in behaviour: entries in ascending index order, an entry once stored is never
// replaced, only removed by clearing everything. Stored compactly for a million records: runs
// of consecutive indices, each run with one buffer for its record lines (as they came from the
// card, line end included) and one array of field ranges into them.

#include "datalog/CsvLine.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CRecordCache;

// One cached record; a cheap handle that stays valid until the cache is cleared.
class CRecordView {
public:
    std::uint32_t Index() const { return m_nIndex; }
    std::size_t FieldCount() const { return m_nFieldCount; }
    // Field 0 is the date, 1 the time, then one value per tag; trimmed, quotes removed.
    std::string_view Field(std::size_t i) const;
    std::size_t FieldLength(std::size_t i) const { return m_pSpans[i].length; }
    // The record's line as it stands on the card, line end included.
    std::string_view Line() const { return {m_pLine, m_nLineLength}; }

private:
    friend class CRecordCache;
    struct Span {
        std::uint32_t begin;  // in the line, or in the run's rewritten texts when the top bit is set
        std::uint32_t length;
    };
    static constexpr std::uint32_t kRewritten = 0x8000'0000u;

    std::uint32_t m_nIndex = 0;
    std::uint32_t m_nLineLength = 0;
    std::size_t m_nFieldCount = 0;
    const char* m_pLine = nullptr;
    const Span* m_pSpans = nullptr;
    const std::string* m_pRewritten = nullptr;
};

// Inline: every walk of a million records asks for several fields of each.
inline std::string_view CRecordView::Field(std::size_t i) const
{
    const Span s = m_pSpans[i];
    if (s.begin & kRewritten) return std::string_view(*m_pRewritten).substr(s.begin & ~kRewritten, s.length);
    return {m_pLine + s.begin, s.length};
}

class CRecordCache {
    using Span = CRecordView::Span;
    // Consecutive indices first .. first + count - 1, all with lines of one length and one
    // field count; room for `capacity` records.
    struct Run {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t capacity = 0;
        std::uint32_t lineLength = 0;
        std::uint32_t fieldCount = 0;
        mutable std::size_t position = 0;  // records in the runs before this one, recounted lazily
        std::unique_ptr<char[]> lines;
        std::unique_ptr<Span[]> spans;
        std::string rewritten;  // fields whose quotes had to be undone
    };

public:
    // Walks the records in ascending index order.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CRecordView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CRecordView;

        const_iterator() = default;
        CRecordView operator*() const;
        const_iterator& operator++();
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class CRecordCache;
        const_iterator(const CRecordCache* cache, std::size_t run, std::uint32_t slot)
            : m_pCache(cache), m_nRun(run), m_nSlot(slot)
        {
        }
        const CRecordCache* m_pCache = nullptr;
        std::size_t m_nRun = 0;
        std::uint32_t m_nSlot = 0;
    };

    CRecordCache();
    ~CRecordCache();
    CRecordCache(const CRecordCache&) = delete;
    CRecordCache& operator=(const CRecordCache&) = delete;

    bool Empty() const { return m_runs.empty(); }
    std::size_t Size() const { return m_nSize; }
    const_iterator begin() const { return {this, 0, 0}; }
    const_iterator end() const { return {this, m_runs.size(), 0}; }
    // The first record and the last; only when not empty.
    CRecordView Front() const { return *begin(); }
    CRecordView Back() const;

    bool Contains(std::uint32_t index) const;
    // The record of `index`, or end().
    const_iterator Find(std::uint32_t index) const;
    // The first record at or after `index`, or end().
    const_iterator LowerBound(std::uint32_t index) const;
    // The record at `position` (0-based) in index order; position < Size().
    CRecordView At(std::size_t position) const;
    struct IndexRange {
        std::uint32_t first;
        std::uint32_t last;
    };
    // The cached indices as ranges of consecutive indices, ascending.
    std::vector<IndexRange> IndexRanges() const;
    // How many of the indices first..last are cached.
    std::size_t CountInRange(std::uint32_t first, std::uint32_t last) const;

    // Stores a record unless its index is cached already (then the stored entry stays and this
    // returns false). `line` is the whole line, line end included; `fields` hold the split of
    // that line without its line end. `expected` is how many records, this one included, the
    // caller still expects in ascending order; it only keeps buffers from growing beyond need.
    bool Insert(std::uint32_t index, std::string_view line, const CCsvSplitter& fields, std::uint32_t expected = 1);
    // Releases the room that Insert kept for records that did not come.
    void ShrinkToFit();
    void Clear();

    // Bytes the cache holds on the heap (its buffers and run table), for benchmarks and tests.
    std::size_t AllocatedBytes() const;
    // Runs of consecutive indices as they are stored; consecutive runs may touch.
    std::size_t RunCount() const { return m_runs.size(); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t RunAfter(std::uint32_t index) const;  // the first run that starts after index
    CRecordView View(const Run& run, std::uint32_t slot) const;
    static void Append(Run& run, std::string_view line, const CCsvSplitter& fields, std::uint32_t expected);
    static void Reallocate(Run& run, std::uint32_t capacity);
    bool Extends(std::size_t run, std::uint32_t index, std::string_view line, const CCsvSplitter& fields) const;
    void UpdatePositions() const;

    std::vector<Run> m_runs;  // ascending, disjoint
    std::size_t m_nSize = 0;
    std::size_t m_nOpenRun = kNone;  // the run the last Insert wrote to, until ShrinkToFit
    mutable bool m_bPositionsValid = true;
};
