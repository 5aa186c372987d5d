#pragma once
// One data-log file of a panel's card, read where it lies: a header line of column names
// (date, time, then one per tag) and record lines that all have one length, so that a record's
// offset follows from its index. Records that were read stay in the cache, from which the
// viewer's pages work; read requests name a window of indices and fetch only what the cache
// lacks.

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

namespace qor {
class IPromptService;
}

// Read request modes, by the numbers the Read Data page passes.
enum class ReadMode : int {
    First = 0,    // from record 1
    Last = 3,     // the last records of the file
    AtIndex = 4,  // from an index, clamped to the end of the file
    All = 5,      // every record
};

class CDataLogFile {
public:
    static constexpr std::uint32_t kDefaultReadCount = 10;
    // Gathering the header stops here: a file without three line feeds in its first MiB is no data log.
    static constexpr std::size_t kMaxHeaderBytes = 1024 * 1024;

    // Neither is owned; both must outlive the reader.
    CDataLogFile(IDataLogSource* pCardFile, qor::IPromptService* pPrompts);
    ~CDataLogFile();
    CDataLogFile(const CDataLogFile&) = delete;
    CDataLogFile& operator=(const CDataLogFile&) = delete;

    // Opens the remote file and checks its header; messages through the prompt service. On
    // false the reader is closed, or was never opened when the panel refused the file.
    bool Open(std::string_view path);
    // Closes the remote file and lets go of the source: the reader cannot be opened again.
    void Close();
    bool IsOpen() const { return m_pCardFile != nullptr; }

    std::uint32_t GetRecordCount() const;
    // Reads `count` records from index `first`: into the cache, or, with store false, one
    // record whose time becomes the last record's time.
    void ReadRecordBlock(std::uint32_t first, std::uint32_t count, bool store);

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
    void ReadRecords(ReadMode mode, std::uint32_t index);
    // The refresh of a read request alone: the file's size, record count and last record's
    // time. False when the file could not be reached again and the reader is closed.
    bool RefreshFileInfo();
    // Whether the file still starts with the header read at open; empty when it cannot be read.
    std::optional<bool> IsHeaderUnchanged();
    void ClearCache();
    void UpdateRecordSetText();
    // The cached indices as runs: "(1 - 3) & (7) & (9 - 10)"; empty for an empty cache.
    std::string GetRecordSetText();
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
    bool SeekToRecord(std::uint32_t index);
    void ShowFileMessage(const char* format);

    IDataLogSource* m_pCardFile;
    qor::IPromptService* m_pPrompts;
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
