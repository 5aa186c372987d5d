#pragma once
// One data-log file of a panel's card, read where it lies: a header line of column names
// (date, time, then one per tag) and record lines that all have one length, so that a record's
// offset follows from its index. Records that were read stay in the cache, from which the
// viewer's pages work; read requests name a window of indices and fetch only what the cache
// lacks. Failures come back as results, with a text for the user in GetErrorText().
//
// A record's index is the slot its line starts in: slot i holds the bytes from the offset of
// record i up to that of record i + 1. A line cut short or made longer (power lost while
// logging) shifts the lines after it off the slot starts, yet each of them still starts in
// exactly one slot, so every complete record keeps one index whichever request reads it.

#include "datalog/RecordCache.h"
#include "datalog/RecordFilter.h"
#include "datalog/RecordTime.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class IDataLogSource;
class IReadProgress;

// Read request modes, by the numbers the Read Data page passes.
enum class ReadMode : int {
    First = 0,    // from record 1
    Last = 3,     // the last records of the file
    AtIndex = 4,  // from an index, clamped to the end of the file
    All = 5,      // every record
};

// How a read ended.
enum class ReadResult {
    Complete,  // everything asked for that the file holds was looked at
    Stopped,   // the progress asked to stop; what came before stays cached
    Failed,    // the panel failed a request; GetErrorText() says why
};

class CDataLogFile {
public:
    static constexpr std::uint32_t kDefaultReadCount = 10;
    // Gathering the header stops here: a file without three line feeds in its first MiB is no data log.
    static constexpr std::size_t kMaxHeaderBytes = 1024 * 1024;

    // Not owned; must outlive the reader.
    explicit CDataLogFile(IDataLogSource* pCardFile);
    ~CDataLogFile();
    CDataLogFile(const CDataLogFile&) = delete;
    CDataLogFile& operator=(const CDataLogFile&) = delete;

    // Opens the remote file and checks its header. On false GetErrorText() says why, and the
    // reader is closed, or was never opened when the panel refused the file.
    bool Open(std::string_view path);
    // Closes the remote file and lets go of the source: the reader cannot be opened again.
    void Close();
    bool IsOpen() const { return m_pCardFile != nullptr; }

    std::uint32_t GetRecordCount() const;
    // Caches the complete records of indices first .. first + count - 1.
    ReadResult StoreRecords(std::uint32_t first, std::uint32_t count);
    // The time of the last record, from the slot of the record count; an invalid time when
    // that slot holds no complete record.
    ReadResult ReadLastRecordTime();
    // The message for the user about the latest failure: what failed, with the file's name,
    // and the panel's reason on the lines after it.
    const std::string& GetErrorText() const { return m_strError; }

    static int SplitCsvLine(std::string_view text, std::vector<std::string>& out);
    static int SplitString(std::string_view text, std::string_view separator, std::vector<std::string>& out);
    // The header's fields; 0 and `out` untouched once the reader is closed.
    int GetColumnNames(std::vector<std::string>& out) const;
    // The time from fields 0 and 1 (all zero with two fields or fewer); remembers whether it
    // had milliseconds, which FormatRecordTime then shows.
    SYSTEMTIME ParseRecordTime(std::span<const std::string> fields);
    SYSTEMTIME ParseRecordTime(const CRecordView& record);
    SYSTEMTIME ParseLineTime(std::string_view line);
    std::string FormatRecordTime(const SYSTEMTIME& time) const;

    // A read request for a window of m_nReadCount indices (see ReadMode); asks the panel for the
    // file's size first, so that records appended meanwhile count.
    ReadResult ReadRecords(ReadMode mode, std::uint32_t index);
    // The window of a request alone, from the record count as last refreshed: sets the start
    // index, and the read count for All.
    void SetReadWindow(ReadMode mode, std::uint32_t index);
    // The refresh of a read request alone: the file's size, record count and last record's
    // time. When the file cannot be reached it is opened again; false when that fails too,
    // with what was known before kept (the reader is closed only when the file is no data log
    // any more).
    bool RefreshFileInfo();
    // Whether the file still starts with the header read at open; empty when it cannot be read.
    std::optional<bool> IsHeaderUnchanged();
    void ClearCache();
    void UpdateRecordSetText();
    // The cached indices as runs: "(1 - 3) & (7) & (9 - 10)"; empty for an empty cache.
    std::string GetRecordSetText();
    static std::string FormatRecordSet(std::span<const CRecordCache::IndexRange> ranges);
    void ResetFilterDateRange();
    bool IsRecordFilteredOut(const CRecordView& entry);

    const CRecordCache& Cache() const { return m_cache; }

    void SetReadCount(std::uint32_t count) { m_nReadCount = count; }
    std::uint32_t GetReadCount() const { return m_nReadCount; }
    std::uint32_t GetStartIndex() const { return m_nStartIndex; }
    const std::string& GetPath() const { return m_strPath; }
    // The header line without its line feed (a carriage return stays).
    const std::string& GetHeader() const { return m_strHeader; }
    std::uint32_t GetRecordLength() const { return m_nRecordLength; }
    std::uint32_t GetFileSize() const { return m_nFileSize; }
    const SYSTEMTIME& GetFirstRecordTime() const { return m_firstRecordTime; }
    const SYSTEMTIME& GetLastRecordTime() const { return m_lastRecordTime; }

    const CRecordFilter& GetFilter() const { return m_filter; }
    void SetFilter(const CRecordFilter& filter) { m_filter = filter; }
    bool IsDataViewDirty() const { return m_bDataViewDirty; }
    void SetDataViewDirty(bool dirty) { m_bDataViewDirty = dirty; }
    bool IsGraphViewDirty() const { return m_bGraphViewDirty; }
    void SetGraphViewDirty(bool dirty) { m_bGraphViewDirty = dirty; }

    // Not owned; null while nobody shows progress.
    void SetProgress(IReadProgress* pProgress) { m_pProgress = pProgress; }

private:
    bool ParseHeader(std::string_view text);
    std::uint32_t HeaderLength() const { return static_cast<std::uint32_t>(m_strHeader.size()) + 1; }
    // Hands each complete line that starts in one of the slots to take(index, line). `strict`:
    // a file that ends before the slots or its given size is a failure, and lines are taken
    // only once the panel's later answers show that their own answer was not made up.
    template <class Take>
    ReadResult ScanSlots(std::uint32_t first, std::uint32_t count, bool strict, Take&& take);
    // "what" and the file's name, then the source's reason or the one given.
    ReadResult Fail(std::string_view what);
    ReadResult FailWith(std::string_view what, std::string_view reason);

    IDataLogSource* m_pCardFile;
    std::string m_strError;
    std::string m_strPath;
    std::string m_strHeader;
    std::uint32_t m_nRecordLength = 0;
    std::uint32_t m_nRecordCount = 0;
    std::uint32_t m_nFileSize = 0;
    std::uint32_t m_nStartIndex = 1;
    bool m_bMilliseconds = false;
    SYSTEMTIME m_firstRecordTime;
    SYSTEMTIME m_lastRecordTime;
    std::string m_strRecordSet;
    std::uint32_t m_nReadCount = kDefaultReadCount;
    CRecordCache m_cache;
    bool m_bDataViewDirty = false;
    bool m_bGraphViewDirty = false;
    CRecordFilter m_filter;
    IReadProgress* m_pProgress = nullptr;
};
