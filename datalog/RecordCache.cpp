/*
 * Keeps records sorted by index in runs: stretches of consecutive indices whose lines share one
 * length and one field count, so that a record is found by multiplying its slot. Insert appends to
 * the open run, the one last inserted into, while the next record fits it, and otherwise starts a
 * new run at its sorted place. Lookups search the runs by first index, and At searches them by
 * position, which is recounted when an insertion before the end has made it stale. A run is never
 * left empty, and no index is held twice.
 */
#include "datalog/RecordCache.h"

#include <algorithm>
#include <cstring>

namespace {

// A run's lines take at most this much (or one line, when longer), so that no single buffer
// follows a size the panel reported, and growing one copies little.
constexpr std::size_t kRunBytes = 256 * 1024;
// The room a run first grows to, unless fewer records are expected or fit.
constexpr std::uint32_t kFirstRoom = 16;

// Lines of 100 bytes give 262144 / 100 = 2621 records. A line longer than the limit still gets a
// run for itself, and an empty line counts as one byte to avoid dividing by zero.
std::uint32_t MostRecords(std::uint32_t lineLength)
{
    return static_cast<std::uint32_t>(std::max<std::size_t>(1, kRunBytes / std::max<std::uint32_t>(1, lineLength)));
}

}  // namespace

CRecordCache::CRecordCache() = default;
CRecordCache::~CRecordCache() = default;

CRecordView CRecordCache::const_iterator::operator*() const
{
    return m_pCache->View(m_pCache->m_runs[m_nRun], m_nSlot);
}

CRecordCache::const_iterator& CRecordCache::const_iterator::operator++()
{
    // After the last run this leaves run m_runs.size(), slot 0, which is also what LowerBound
    // returns when no record follows.
    if (++m_nSlot == m_pCache->m_runs[m_nRun].count) {
        ++m_nRun;
        m_nSlot = 0;
    }
    return *this;
}

// The view points into the run and copies nothing, so it must not be kept across Insert,
// ShrinkToFit or Clear, which may move or free what it points to.
CRecordView CRecordCache::View(const Run& run, std::uint32_t slot) const
{
    CRecordView v;
    v.m_nIndex = run.first + slot;
    v.m_nLineLength = run.lineLength;
    v.m_nFieldCount = run.fieldCount;
    v.m_pLine = run.lines.get() + std::size_t{slot} * run.lineLength;
    v.m_pSpans = run.spans.get() + std::size_t{slot} * run.fieldCount;
    v.m_pRewritten = &run.rewritten;
    return v;
}

// Needs a cache that is not empty.
CRecordView CRecordCache::Back() const
{
    const Run& last = m_runs.back();
    return View(last, last.count - 1);
}

// The number of runs that start at or before `index`; the only run that can hold it is the one
// before the result. With runs starting at 1, 50 and 90, index 60 gives 2 and index 0 gives 0.
std::size_t CRecordCache::RunAfter(std::uint32_t index) const
{
    return static_cast<std::size_t>(
        std::upper_bound(m_runs.begin(), m_runs.end(), index, [](std::uint32_t i, const Run& r) { return i < r.first; }) -
        m_runs.begin());
}

bool CRecordCache::Contains(std::uint32_t index) const
{
    return Find(index) != end();
}

CRecordCache::const_iterator CRecordCache::Find(std::uint32_t index) const
{
    const std::size_t after = RunAfter(index);
    if (after == 0) return end();
    const Run& r = m_runs[after - 1];
    // The subtraction cannot wrap, as this run starts at or before `index`. A run of 10 from 50
    // ends at 59, so 60 gives 10 and is not found.
    if (index - r.first >= r.count) return end();
    return {this, after - 1, index - r.first};
}

CRecordCache::const_iterator CRecordCache::LowerBound(std::uint32_t index) const
{
    const std::size_t after = RunAfter(index);
    if (after > 0) {
        const Run& r = m_runs[after - 1];
        if (index - r.first < r.count) return {this, after - 1, index - r.first};
    }
    // `index` lies in a gap or outside the runs, so the next record is the first of the following
    // run, if there is one.
    return {this, after, 0};
}

void CRecordCache::UpdatePositions() const
{
    if (m_bPositionsValid) return;
    std::size_t position = 0;
    for (const Run& r : m_runs) {
        r.position = position;
        position += r.count;
    }
    m_bPositionsValid = true;
}

// `position` counts records, not indices, and must be below the number held. Runs of 3 and 5
// records have positions 0 and 3, so At(4) is slot 1 of the second.
CRecordView CRecordCache::At(std::size_t position) const
{
    UpdatePositions();
    const auto it = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                                     [](std::size_t p, const Run& r) { return p < r.position; });
    const Run& r = *(it - 1);
    return View(r, static_cast<std::uint32_t>(position - r.position));
}

std::size_t CRecordCache::CountInRange(std::uint32_t first, std::uint32_t last) const
{
    if (first > last) return 0;
    std::size_t count = 0;
    // Starts at the run that may hold `first`. If that run ends before it, `from` exceeds `to` and
    // nothing is added. Runs 1 to 10 and 20 to 30 asked for 8 to 22 give 3 + 3 = 6.
    for (std::size_t i = RunAfter(first) == 0 ? 0 : RunAfter(first) - 1; i < m_runs.size(); ++i) {
        const Run& r = m_runs[i];
        if (r.first > last) break;
        const std::uint64_t from = std::max<std::uint64_t>(first, r.first);
        const std::uint64_t to = std::min<std::uint64_t>(last, std::uint64_t{r.first} + r.count - 1);
        if (from <= to) count += static_cast<std::size_t>(to - from + 1);
    }
    return count;
}

std::vector<CRecordCache::IndexRange> CRecordCache::IndexRanges() const
{
    std::vector<IndexRange> ranges;
    for (const Run& r : m_runs) {
        const std::uint32_t last = r.first + (r.count - 1);
        // Joins runs that were split only by line length, field count, size or a closed run: 1 to
        // 10, 11 to 20 and 30 to 40 come out as 1 to 20 and 30 to 40.
        if (!ranges.empty() && std::uint64_t{ranges.back().last} + 1 == r.first)
            ranges.back().last = last;
        else
            ranges.push_back({r.first, last});
    }
    return ranges;
}

bool CRecordCache::Extends(std::size_t run, std::uint32_t index, std::string_view line,
                           const CCsvSplitter& fields) const
{
    if (run >= m_runs.size()) return false;
    const Run& r = m_runs[run];
    // Equal lengths and field counts keep the slot arithmetic of View right. The last test refuses
    // an index the next run already starts with.
    return std::uint64_t{r.first} + r.count == index && r.lineLength == line.size() &&
           r.fieldCount == fields.Count() && r.count < MostRecords(r.lineLength) &&
           (run + 1 == m_runs.size() || m_runs[run + 1].first > index);
}

bool CRecordCache::Insert(std::uint32_t index, std::string_view line, const CCsvSplitter& fields,
                          std::uint32_t expected)
{
    // Field ranges keep their top bit for the rewritten texts.
    if (line.size() >= CRecordView::kRewritten) return false;
    if (!Extends(m_nOpenRun, index, line, fields)) {
        const std::size_t after = RunAfter(index);
        // The first line stored for an index stays: a duplicate is refused before anything
        // changes.
        if (after > 0 && index - m_runs[after - 1].first < m_runs[after - 1].count) return false;
        Run fresh;
        fresh.first = index;
        fresh.lineLength = static_cast<std::uint32_t>(line.size());
        fresh.fieldCount = static_cast<std::uint32_t>(fields.Count());
        fresh.position = m_nSize;  // right when it is the last run; otherwise recounted below
        m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(after), std::move(fresh));
        // Later records that follow on from this one then skip the search.
        m_nOpenRun = after;
    }
    Append(m_runs[m_nOpenRun], line, fields, expected);
    ++m_nSize;
    // Growth of the last run moves no other run's position; growth of an earlier one shifts all
    // that come after it.
    if (m_nOpenRun + 1 != m_runs.size()) m_bPositionsValid = false;
    return true;
}

// `capacity` must be at least run.count. The rewritten texts stay where they are, since spans
// refer to them by offset.
void CRecordCache::Reallocate(Run& run, std::uint32_t capacity)
{
    auto lines = std::make_unique_for_overwrite<char[]>(std::size_t{capacity} * run.lineLength);
    auto spans = std::make_unique_for_overwrite<Span[]>(std::size_t{capacity} * run.fieldCount);
    if (run.count > 0) {
        std::memcpy(lines.get(), run.lines.get(), std::size_t{run.count} * run.lineLength);
        std::memcpy(spans.get(), run.spans.get(), std::size_t{run.count} * run.fieldCount * sizeof(Span));
    }
    run.lines = std::move(lines);
    run.spans = std::move(spans);
    run.capacity = capacity;
}

void CRecordCache::Append(Run& run, std::string_view line, const CCsvSplitter& fields, std::uint32_t expected)
{
    if (run.count == run.capacity) {
        // The smallest of three limits: the run's maximum, a doubling, and what is still expected.
        // With 100-byte lines and 1000 expected, a full run of 16 grows to 32; an empty one with 5
        // expected gets 5.
        const std::uint64_t wanted = std::min<std::uint64_t>(
            {MostRecords(run.lineLength), std::max<std::uint64_t>(std::uint64_t{run.count} * 2, kFirstRoom),
             std::uint64_t{run.count} + std::max<std::uint32_t>(expected, 1)});
        Reallocate(run, static_cast<std::uint32_t>(std::max<std::uint64_t>(wanted, run.count + 1)));
    }
    std::memcpy(run.lines.get() + std::size_t{run.count} * run.lineLength, line.data(), line.size());
    Span* spans = run.spans.get() + std::size_t{run.count} * run.fieldCount;
    for (std::size_t f = 0; f < fields.Count(); ++f) {
        const CCsvSplitter::FieldRange& range = fields.Range(f);
        if (!range.rewritten) {
            spans[f] = {range.begin, range.length};
            continue;
        }
        // The offset is taken before the text is appended, so it marks where the text will begin.
        // The top bit tells a reader to look in `rewritten` and not in the line.
        spans[f] = {CRecordView::kRewritten | static_cast<std::uint32_t>(run.rewritten.size()), range.length};
        run.rewritten.append(fields.Rewritten().substr(range.begin, range.length));
    }
    ++run.count;
}

void CRecordCache::ShrinkToFit()
{
    if (m_nOpenRun < m_runs.size()) {
        Run& r = m_runs[m_nOpenRun];
        if (r.capacity > r.count) Reallocate(r, r.count);
        r.rewritten.shrink_to_fit();
    }
    // Closes the run, so the next Insert starts a new one even when its index follows directly.
    m_nOpenRun = kNone;
}

void CRecordCache::Clear()
{
    m_runs.clear();
    m_runs.shrink_to_fit();
    m_nSize = 0;
    m_nOpenRun = kNone;
    // Nothing is left to count, and the next run starts at position 0.
    m_bPositionsValid = true;
}

std::size_t CRecordCache::AllocatedBytes() const
{
    std::size_t bytes = m_runs.capacity() * sizeof(Run);
    for (const Run& r : m_runs) {
        bytes += std::size_t{r.capacity} * (r.lineLength + std::size_t{r.fieldCount} * sizeof(Span));
        // A short string lies inside the Run itself, which is counted already; a longer one has
        // its own buffer, with one byte for the terminator.
        if (r.rewritten.capacity() > std::string().capacity()) bytes += r.rewritten.capacity() + 1;
    }
    return bytes;
}
