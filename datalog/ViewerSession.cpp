/*
 * Keeps the list of shown record indices in step with the cache and the filter. Changes to either
 * mostly just clear m_bShownCurrent, and the next UpdateShownRecords then tests the whole cache
 * again; while the flag is set, it merely walks the list already made. AppendFollowed is the
 * shortcut: it extends a current list in place when new records land at the cache's end. The
 * record-set text, by contrast, is rebuilt at once whenever the cache changes.
 */
#include "datalog/ViewerSession.h"

#include "datalog/ViewerTexts.h"

// The reader is handed m_cache, so m_cache must stay declared before m_reader: members are
// constructed in declaration order and destroyed in reverse.
CViewerSession::CViewerSession(IDataLogSource* source) : m_reader(source, m_cache) {}

CViewerSession::CViewerSession(const CDataLogFile& open) : m_reader(open, m_cache) {}

void CViewerSession::NoteCacheChanged()
{
    m_strRecordSet = RecordSetText(m_cache.IndexRanges());
    m_bShownCurrent = false;
}

void CViewerSession::ClearCache()
{
    m_cache.Clear();
    NoteCacheChanged();
}

// Caches every new record in any case; only the extension of the shown list is conditional. A
// count of 0 means the list is still current, an empty optional means it must be made again.
std::optional<std::size_t> CViewerSession::AppendFollowed(const CFollowedRecords& records)
{
    if (records.Empty()) return 0;
    // Settled before the loop, because the inserts below move the cache's last record.
    const bool atEnd = m_cache.Empty() || records.Index(0) > m_cache.Back().Index();
    bool extend = m_bShownCurrent && atEnd;
    const std::size_t shownBefore = m_shown.size();
    CCsvSplitter fields;
    for (std::size_t i = 0; i < records.Size(); ++i) {
        const std::string_view line = records.Line(i);
        // The splitter gets the line without its final character, the line end, while Insert takes
        // the whole line.
        fields.Split(line.substr(0, line.size() - 1));
        // Room for the records of later looks too, so that the run is not copied at every look.
        const auto expected = static_cast<std::uint32_t>(records.Size() - i + kFollowRoom);
        // Insert stands first in the test so that records still reach the cache after `extend` has
        // become false. An index cached already is skipped and not listed twice.
        if (!m_cache.Insert(records.Index(i), line, fields, expected) || !extend) continue;
        const CRecordView record = m_cache.Back();
        // If the last record is not the one just stored, it went in further forward, and appending
        // its index would break the ascending order of m_shown.
        if (record.Index() != records.Index(i)) {
            extend = false;
            continue;
        }
        if (record.FieldCount() > kFirstTagField && !m_filter.Hides(CDataLogFile::ParseRecordTime(record), record))
            m_shown.push_back(record.Index());
    }
    m_strRecordSet = RecordSetText(m_cache.IndexRanges());
    if (extend) return m_shown.size() - shownBefore;
    // m_shown may already hold some of the new indices; the next full pass clears it first.
    m_bShownCurrent = false;
    return std::nullopt;
}

std::string CViewerSession::FileSummaryText() const
{
    return RecordSummaryText(m_reader.GetRecordCount(), m_reader.FormatRecordTime(m_reader.GetFirstRecordTime()),
                             m_reader.FormatRecordTime(m_reader.GetLastRecordTime()), SummaryLayout::Pane);
}

std::string CViewerSession::CacheSummaryText() const
{
    std::string first;
    std::string last;
    // Front and Back need a non-empty cache; without records both time texts stay empty beside a
    // count of 0.
    if (!m_cache.Empty()) {
        first = m_reader.FormatRecordTime(CDataLogFile::ParseRecordTime(m_cache.Front()));
        last = m_reader.FormatRecordTime(CDataLogFile::ParseRecordTime(m_cache.Back()));
    }
    return RecordSummaryText(m_cache.Size(), first, last, SummaryLayout::Pane);
}

void CViewerSession::SetFilter(const CRecordFilter& filter)
{
    // Returning early on equal settings spares the views a rebuild and keeps the shown list
    // current.
    if (filter == m_filter) return;
    m_filter = filter;
    m_bDataViewDirty = true;
    m_bGraphViewDirty = true;
    m_bShownCurrent = false;
}

void CViewerSession::ResetFilterDateRange()
{
    // Only the dates change: while the date range is off they take no part in the filter.
    const bool counts = m_filter.m_bEnabled && m_filter.m_bDateRange;
    if (m_cache.Empty()) {
        m_filter.m_dateFrom = m_reader.GetFirstRecordTime();
        m_filter.m_dateTo = m_reader.GetLastRecordTime();
    } else {
        m_filter.m_dateFrom = CDataLogFile::ParseRecordTime(m_cache.Front());
        m_filter.m_dateTo = CDataLogFile::ParseRecordTime(m_cache.Back());
    }
    if (counts) m_bShownCurrent = false;
}

bool CViewerSession::IsRecordFilteredOut(const CRecordView& record) const
{
    return m_filter.Hides(CDataLogFile::ParseRecordTime(record), record);
}

bool CViewerSession::UpdateShownRecords(const PassProgress& progress, const ShownVisitor& visit)
{
    if (!m_bShownCurrent) return MakeShownRecords(progress, visit);
    return WalkShownRecords(progress, visit);
}

// Runs only while m_bShownCurrent is false and sets it only at the very end, so a pass stopped at
// any point leaves it false and the next call starts over.
bool CViewerSession::MakeShownRecords(const PassProgress& progress, const ShownVisitor& visit)
{
    m_shown.clear();
    const std::size_t total = m_cache.Size();
    m_shown.reserve(total);
    if (progress && !progress(0, total)) return false;
    std::size_t done = 0;
    for (const CRecordView record : m_cache) {
        // A record without a value takes no row and no point.
        if (record.FieldCount() > kFirstTagField) {
            const SYSTEMTIME time = CDataLogFile::ParseRecordTime(record);
            if (!m_filter.Hides(time, record)) {
                m_shown.push_back(record.Index());
                if (visit) visit(time, record);
            }
        }
        ++done;
        // For 10000 records progress is told 0, 4096, 8192 and 10000. An empty cache gets just the
        // call before the loop.
        if (progress && (done % kProgressStep == 0 || done == total) && !progress(done, total)) return false;
    }
    m_bShownCurrent = true;
    return true;
}

bool CViewerSession::WalkShownRecords(const PassProgress& progress, const ShownVisitor& visit) const
{
    // With nobody to visit there is nothing to do, and progress is not called either.
    if (!visit) return true;
    const std::size_t total = m_cache.Size();
    if (progress && !progress(0, total)) return false;
    // Both run in index order: one walk, no lookups.
    auto shown = m_shown.begin();
    std::size_t done = 0;
    // Relies on m_shown being an ascending subset of the cached indices: the cache side advances
    // at each step, the shown side only on a match. The walk ends once the last shown record is
    // found.
    for (auto it = m_cache.begin(); it != m_cache.end() && shown != m_shown.end(); ++it) {
        const CRecordView record = *it;
        if (record.Index() == *shown) {
            visit(CDataLogFile::ParseRecordTime(record), record);
            ++shown;
        }
        ++done;
        if (progress && done % kProgressStep == 0 && !progress(done, total)) return false;
    }
    // The walk may stop before the cache's end, so the full count is reported here; a refusal even
    // at this point returns false.
    return !progress || progress(total, total);
}
