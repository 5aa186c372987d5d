#pragma once
// One data-log file of a panel's card, read where it lies: a header line of column names
// (date, time, then one per tag) and record lines that all have one length, so that a record's
// offset follows from its index. Records that were read go into the cache the reader is given;
// read requests name a window of indices and fetch only what the cache lacks. Failures come
// back as results, with a text for the user in GetErrorText().
//
// A record's index is the slot its line starts in: slot i holds the bytes from the offset of
// record i up to that of record i + 1. A line cut short or made longer (power lost while
// logging) shifts the lines after it off the slot starts, yet each of them still starts in
// exactly one slot, so every complete record keeps one index whichever request reads it.

#include "datalog/RecordCache.h"
#include "datalog/RecordTime.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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

    // Neither is owned; both must outlive the reader.
    CDataLogFile(IDataLogSource* pCardFile, CRecordCache& cache);
    // A second reader of the file `open` has open, over the same source and into `cache`, that
    // starts from what `open` knows of the file. The file stays `open`'s: this reader never
    // closes it, and `open` must outlive it. Only one of the two may use the source at a time.
    CDataLogFile(const CDataLogFile& open, CRecordCache& cache);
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

    // The header's fields; 0 and `out` untouched once the reader is closed.
    int GetColumnNames(std::vector<std::string>& out) const;
    // The time from a record's date and time fields (all zero with two fields or fewer).
    static SYSTEMTIME ParseRecordTime(const CRecordView& record);
    static SYSTEMTIME ParseLineTime(std::string_view line);
    // Shown with milliseconds when the file's first record had them, as read at open.
    std::string FormatRecordTime(const SYSTEMTIME& time) const;
    bool HasMilliseconds() const { return m_bMilliseconds; }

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

    // What a refresh learns of the file, to hand from one reader of it to another.
    struct FileInfo {
        std::uint32_t fileSize = 0;
        SYSTEMTIME lastRecordTime;
    };
    FileInfo GetFileInfo() const { return {m_nFileSize, m_lastRecordTime}; }
    void SetFileInfo(const FileInfo& info);

    // Not owned; null while nobody shows progress.
    void SetProgress(IReadProgress* pProgress) { m_pProgress = pProgress; }

private:
    bool ParseHeader(std::string_view text);
    std::uint32_t HeaderLength() const { return static_cast<std::uint32_t>(m_strHeader.size()) + 1; }
    // The buffer every read fills, of the source's block size; made once, not per request.
    std::span<std::uint8_t> Chunk();
    // Hands each complete line that starts in one of the slots to take(index, line). `strict`:
    // a file that ends before the slots or its given size is a failure, and lines are taken
    // only once the panel's later answers show that their own answer was not made up.
    template <class Take>
    ReadResult ScanSlots(std::uint32_t first, std::uint32_t count, bool strict, Take&& take);
    // "what" and the file's name, then the source's reason or the one given.
    ReadResult Fail(std::string_view what);
    ReadResult FailWith(std::string_view what, std::string_view reason);

    IDataLogSource* m_pCardFile;
    bool m_bBorrowsFile = false;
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
    std::uint32_t m_nReadCount = kDefaultReadCount;
    CRecordCache& m_cache;
    IReadProgress* m_pProgress = nullptr;
    std::unique_ptr<std::uint8_t[]> m_chunk;
    std::size_t m_nChunkSize = 0;
};
