#pragma once
// What the viewer's windows share about one data-log file: the reader and the records it
// cached, the filter in force, which views must be rebuilt, the record-set text, and the
// records the filter shows. The shown records are made by one pass over the cache after each
// change of the cache or the filter, and the table, the chart and the export all take them
// from here.

#include "datalog/DataLogFile.h"
#include "datalog/FollowedRecords.h"
#include "datalog/RecordCache.h"
#include "datalog/RecordFilter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class IDataLogSource;

class CViewerSession {
public:
    // A pass tells its progress after this many cache entries, and after the last one.
    static constexpr std::size_t kProgressStep = 4096;
    // Records kept room for at the cache's end while following, beyond those that came.
    static constexpr std::uint32_t kFollowRoom = 1024;
    // Told how far a pass came (records looked at, of all); false asks it to stop.
    using PassProgress = std::function<bool(std::size_t done, std::size_t total)>;
    // Sees each shown record with its time, in index order.
    using ShownVisitor = std::function<void(const SYSTEMTIME& time, const CRecordView& record)>;

    // Not owned; must outlive the session.
    explicit CViewerSession(IDataLogSource* source);
    // A session of its own over the file `open` has open (see CDataLogFile's sharing reader).
    explicit CViewerSession(const CDataLogFile& open);
    CViewerSession(const CViewerSession&) = delete;
    CViewerSession& operator=(const CViewerSession&) = delete;

    CDataLogFile& Reader() { return m_reader; }
    const CDataLogFile& Reader() const { return m_reader; }
    const CRecordCache& Cache() const { return m_cache; }
    // Where the file lies, as the Read Data page shows it: the path of a file of this computer,
    // empty for a panel's file.
    void SetLocation(std::string location) { m_strLocation = std::move(location); }
    const std::string& Location() const { return m_strLocation; }

    // After records were read into the cache: the record-set text follows and the shown
    // records are made again when next asked for.
    void NoteCacheChanged();
    void ClearCache();
    // Records a follower read join the cache. When they all come after the cache's last record
    // and the shown records are current, those the filter lets through are added to the shown
    // records and their count returned; otherwise nothing (the shown records are made again
    // when next asked for, and the views must be rebuilt).
    std::optional<std::size_t> AppendFollowed(const CFollowedRecords& records);
    // The cached indices as runs: "(1 - 3) & (7) & (9 - 10)"; empty for an empty cache.
    const std::string& GetRecordSetText() const { return m_strRecordSet; }
    // The panes' summaries of the file's records and of the cached ones (count, first and last time).
    std::string FileSummaryText() const;
    std::string CacheSummaryText() const;

    const CRecordFilter& GetFilter() const { return m_filter; }
    // Settings that differ from those in force mark both views for rebuilding.
    void SetFilter(const CRecordFilter& filter);
    // The date range back to the first and last cached records' times, or the file's first and
    // last records' without a cache.
    void ResetFilterDateRange();
    bool IsRecordFilteredOut(const CRecordView& record) const;

    bool IsDataViewDirty() const { return m_bDataViewDirty; }
    void SetDataViewDirty(bool dirty) { m_bDataViewDirty = dirty; }
    bool IsGraphViewDirty() const { return m_bGraphViewDirty; }
    void SetGraphViewDirty(bool dirty) { m_bGraphViewDirty = dirty; }

    // Makes the shown records when the cache or the filter changed since the last complete
    // pass, else walks the ones made; `visit` (may be empty) sees each shown record either way,
    // and `progress` hears of both. False when the progress asked to stop: a stopped pass leaves
    // what it found in ShownRecords() and passes over the cache again next time.
    bool UpdateShownRecords(const PassProgress& progress, const ShownVisitor& visit);
    // The indices of the shown records, in index order, as the latest call left them.
    std::span<const std::uint32_t> ShownRecords() const { return m_shown; }

private:
    bool MakeShownRecords(const PassProgress& progress, const ShownVisitor& visit);
    bool WalkShownRecords(const PassProgress& progress, const ShownVisitor& visit) const;

    CRecordCache m_cache;
    CDataLogFile m_reader;
    CRecordFilter m_filter;
    std::string m_strRecordSet;
    std::string m_strLocation;
    bool m_bDataViewDirty = false;
    bool m_bGraphViewDirty = false;
    std::vector<std::uint32_t> m_shown;
    bool m_bShownCurrent = false;
};
