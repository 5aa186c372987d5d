/*
 * Reads a data log whose records all have one length, so that a record's place in the file can be
 * computed from its index. Open measures that length on the first lines; ReadRecords then asks for
 * the current size, chooses a window of records and leaves out its cached ends. ScanSlots does the
 * reading for both the cache and the time of the last record, and checks each line by its line
 * feeds instead of trusting the computed places. Failures leave their text in m_strError, which
 * Close does not clear.
 */
#include "datalog/DataLogFile.h"

#include "datalog/CsvLine.h"
#include "datalog/DataLogSource.h"
#include "datalog/ReadProgress.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Only the first text is folded, so the second must be given in lower case. Texts of different
// lengths are never equal.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// "Reading %u of %u records...", made without printf: a read reports after every chunk.
void ShowReadStatus(IReadProgress* pProgress, std::uint32_t done, std::uint32_t count)
{
    constexpr std::string_view kReading = "Reading ";
    constexpr std::string_view kOf = " of ";
    constexpr std::string_view kRecords = " records...";
    // Large enough for the longest text: 8 + 10 + 4 + 10 + 11 = 43 characters with two ten-digit
    // numbers.
    std::array<char, 64> text{};
    char* p = std::copy(kReading.begin(), kReading.end(), text.data());
    p = std::to_chars(p, text.data() + text.size(), done).ptr;
    p = std::copy(kOf.begin(), kOf.end(), p);
    p = std::to_chars(p, text.data() + text.size(), count).ptr;
    p = std::copy(kRecords.begin(), kRecords.end(), p);
    pProgress->SetStatusText(std::string_view(text.data(), static_cast<std::size_t>(p - text.data())));
}

}  // namespace

CDataLogFile::CDataLogFile(IDataLogSource* pCardFile, CRecordCache& cache) : m_pCardFile(nullptr), m_cache(cache)
{
    // Sets the starting values. It must run before the source is stored, because Close would close
    // that source and forget it.
    Close();
    m_pCardFile = pCardFile;
}

// Takes over what the open reader has already learned, so nothing is asked of the panel here. Both
// then use one source, and m_bBorrowsFile keeps this reader's Close from closing the file under
// the other.
CDataLogFile::CDataLogFile(const CDataLogFile& open, CRecordCache& cache)
    : m_pCardFile(open.m_pCardFile),
      m_bBorrowsFile(true),
      m_strPath(open.m_strPath),
      m_strHeader(open.m_strHeader),
      m_nRecordLength(open.m_nRecordLength),
      m_nRecordCount(open.m_nRecordCount),
      m_nFileSize(open.m_nFileSize),
      m_bMilliseconds(open.m_bMilliseconds),
      m_firstRecordTime(open.m_firstRecordTime),
      m_lastRecordTime(open.m_lastRecordTime),
      m_cache(cache)
{
}

void CDataLogFile::SetFileInfo(const FileInfo& info)
{
    // The size goes first, because the record count is computed from it.
    m_nFileSize = info.fileSize;
    m_nRecordCount = GetRecordCount();
    m_lastRecordTime = info.lastRecordTime;
}

CDataLogFile::~CDataLogFile()
{
    Close();
}

void CDataLogFile::Close()
{
    m_nRecordLength = 0;
    m_nFileSize = 0;
    m_nRecordCount = 0;
    m_nStartIndex = 1;
    m_bMilliseconds = false;
    m_nReadCount = kDefaultReadCount;
    if (m_pCardFile && !m_bBorrowsFile) m_pCardFile->CloseFile();
    m_pCardFile = nullptr;
}

ReadResult CDataLogFile::Fail(std::string_view what)
{
    // Takes the reason from the source, so it has to be called before Close drops the pointer.
    return FailWith(what, m_pCardFile ? m_pCardFile->GetErrorText() : std::string());
}

ReadResult CDataLogFile::FailWith(std::string_view what, std::string_view reason)
{
    m_strError = std::string(what) + m_strPath + "\n" + std::string(reason);
    return ReadResult::Failed;
}

bool CDataLogFile::Open(std::string_view path)
{
    m_strError.clear();
    m_strPath = path;
    if (!m_pCardFile) {
        Fail("Unable to open file ");
        return false;
    }
    std::uint32_t size = 0;
    // A size of 0 is handled like a failed open, since an empty file has no header to read.
    m_nFileSize = m_pCardFile->OpenFile(path, size) ? size : 0;
    if (m_nFileSize == 0) {
        Fail("Unable to open file ");
        return false;
    }
    std::string text;
    std::size_t lineFeeds = 0;
    const std::span<std::uint8_t> chunk = Chunk();
    // Three line feeds are needed: one ends the header, one the first record, which gives the
    // length, and one the second record, which confirms it. The byte limit ends the search in a
    // file that has no such lines.
    while (lineFeeds < 3 && text.size() < kMaxHeaderBytes) {
        std::size_t n = 0;
        if (!m_pCardFile->ReadChunk(chunk, n)) {
            Fail("Unable to read file ");
            break;
        }
        if (n == 0) break;
        n = std::min(n, chunk.size());
        // Only the header's three lines are kept, however large the block.
        const char* const data = reinterpret_cast<const char*>(chunk.data());
        std::size_t keep = 0;
        while (keep < n && lineFeeds < 3) {
            const void* lf = std::memchr(data + keep, '\n', n - keep);
            if (lf == nullptr) {
                keep = n;
                break;
            }
            // Counts up to and including the line feed, so the text ends exactly with the third
            // line.
            keep = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
            ++lineFeeds;
        }
        text.append(data, keep);
    }
    // ParseHeader looks for three line feeds without checking for their absence, so it may run
    // only once they have been counted.
    const bool ok = m_strError.empty() && lineFeeds >= 3 && ParseHeader(text);
    if (!ok) {
        // A read error that is already noted says more than this text and is kept.
        if (m_strError.empty())
            m_strError = m_strPath +
                         " is not a data-log file: it needs a header line starting with date and time, then records "
                         "of one length.";
        Close();
    }
    return ok;
}

bool CDataLogFile::ParseHeader(std::string_view text)
{
    // The first three lines exactly: an empty line is a line, so that the header's length
    // stays the offset of record 1.
    const std::size_t end1 = text.find('\n');
    const std::size_t end2 = text.find('\n', end1 + 1);
    const std::size_t end3 = text.find('\n', end2 + 1);
    // Without its line feed, but with a carriage return if there is one, so that byte lengths
    // still match the file.
    m_strHeader = text.substr(0, end1);
    CCsvSplitter columns;
    // The count is tested first, because Field must not be asked for a column that is not there.
    if (columns.Split(m_strHeader) < 3 || !EqualsIgnoringCase(TrimBlanks(columns.Field(0)), "date") ||
        !EqualsIgnoringCase(TrimBlanks(columns.Field(1)), "time"))
        return false;
    const std::string_view line2 = text.substr(end1 + 1, end2 - end1 - 1);
    m_firstRecordTime = ParseLineTime(line2);
    // Every record of a log has one length, so the first tells whether times carry milliseconds.
    CCsvSplitter first;
    bool milliseconds = false;
    if (first.Split(line2) > kFirstTagField)
        ParseRecordTimeFields(first.Field(kDateField), first.Field(kTimeField), milliseconds);
    m_bMilliseconds = milliseconds;
    // The 1 is the line feed; a carriage return is already in line2. A record of 30 characters
    // ending in CR LF has line2.size() 31 and the length 32.
    m_nRecordLength = static_cast<std::uint32_t>(line2.size() + 1);
    // Needs the header, the record length and the file size, so all three must be set by now.
    m_nRecordCount = GetRecordCount();
    if (m_nRecordLength < 3 || m_nRecordCount == 0) return false;
    // From one line feed to the next is the second record with its own line feed: with end2 at 44
    // and end3 at 76 it has 32 bytes.
    return end3 - end2 == m_nRecordLength;
}

std::uint32_t CDataLogFile::GetRecordCount() const
{
    // A closed reader, or a file cut back into its header, holds no records.
    if (m_nRecordLength == 0 || m_nFileSize < HeaderLength()) return 0;
    // The division drops a record that is still incomplete at the end: a header of 20 bytes,
    // records of 32 and a size of 100 give 80 / 32 = 2.
    return (m_nFileSize - HeaderLength()) / m_nRecordLength;
}

std::span<std::uint8_t> CDataLogFile::Chunk()
{
    // Holds at least a whole block of the source, and is kept from read to read until the needed
    // size changes. Its memory is not initialised, so only the bytes a read reports may be looked
    // at.
    const std::size_t size = std::max(m_pCardFile->BlockSize(), IDataLogSource::kChunkCapacity);
    if (m_nChunkSize != size) {
        m_chunk = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        m_nChunkSize = size;
    }
    return {m_chunk.get(), m_nChunkSize};
}

// Calls take(index, line) for each line that starts inside the slots of records first to first +
// count - 1 and has exactly the record length, line feed included. Lines of other lengths are
// passed over without an error. With strict, records wait until the source has confirmed them, and
// an early end of the file is a failure.
template <class Take>
ReadResult CDataLogFile::ScanSlots(std::uint32_t first, std::uint32_t count, bool strict, Take&& take)
{
    // Nothing to read is not an error. Records are numbered from 1, so a first of 0 has no slot,
    // and first - 1 would wrap around.
    if (!m_pCardFile || count == 0 || first == 0 || m_nRecordLength == 0) return ReadResult::Complete;
    if (m_pProgress) {
        m_pProgress->SetProgressRange(0, count);
        ShowReadStatus(m_pProgress, 1, count);
    }
    const std::uint64_t length = m_nRecordLength;
    // Indices past the largest one cannot be numbered.
    const std::uint64_t last =
        std::min<std::uint64_t>(std::uint64_t{first} + count - 1, std::numeric_limits<std::uint32_t>::max());
    // With a header of 20 bytes, records of 32, first = 3 and count = 2, the slots run from 20 + 2
    // * 32 = 84 up to 20 + 4 * 32 = 148, and the read starts at byte 83.
    const std::uint64_t slotsStart = HeaderLength() + (first - 1) * length;
    const std::uint64_t slotsEnd = HeaderLength() + last * length;
    // One byte early: a line starts at the first slot only if a line feed comes before it.
    const std::uint64_t seekTo = slotsStart - 1;
    std::int32_t position = -1;
    // SeekFile takes a signed 32-bit position; a larger one would change its value in the cast, so
    // it fails before the source is asked.
    if (seekTo > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
        !m_pCardFile->SeekFile(IDataLogSource::kSeekFromStart, static_cast<std::int32_t>(seekTo), position))
        return Fail("Unable to read file ");
    // Every index is computed from seekTo. Reading on from another position would file records
    // under wrong indices.
    if (static_cast<std::uint64_t>(position) != seekTo)
        return FailWith("Unable to read file ", "The panel moved to byte " + std::to_string(position) + " of " +
                                                    m_strPath + " instead of byte " + std::to_string(seekTo) + ".");

    // Strict: the records an answer completed are taken only once the next answer has come
    // without a second answer to the same request before it, which would show a made-up one.
    std::string held;
    std::vector<std::uint32_t> heldIndices;
    const auto release = [&] {
        // The held lines lie back to back and all have the record length, so line i starts at i *
        // m_nRecordLength.
        for (std::size_t i = 0; i < heldIndices.size(); ++i)
            take(heldIndices[i], std::string_view(held).substr(i * m_nRecordLength, m_nRecordLength));
        held.clear();
        heldIndices.clear();
    };

    std::string line;  // the line being gathered; never longer than a record
    line.reserve(m_nRecordLength);
    bool lineFound = false;     // a line feed was seen: lineStart is where the current line began
    bool overlong = false;      // the current line has passed the record length
    std::uint64_t lineStart = 0;
    std::uint64_t offset = seekTo;  // of the next byte to arrive
    const std::span<std::uint8_t> chunk = Chunk();
    // Bytes go on mattering while a line may still start inside the slots, or one that did
    // may still end as a record.
    const auto wanted = [&] { return offset < slotsEnd || (lineFound && lineStart < slotsEnd && !overlong); };
    while (wanted()) {
        std::size_t n = 0;
        if (!m_pCardFile->ReadChunk(chunk, n)) return Fail("Unable to read file ");
        release();
        // No bytes means the end of the file. A strict read accepts that only at or after the end
        // of the slots or the known size, whichever comes first.
        if (n == 0) {
            // Only a line that runs past the last slot, or a slot past the size, may meet the
            // end of the file.
            if (!strict || offset >= std::min<std::uint64_t>(slotsEnd, m_nFileSize)) break;
            return FailWith("Unable to read file ", "The panel ended " + m_strPath + " at byte " +
                                                        std::to_string(offset) + "; its size was given as " +
                                                        std::to_string(m_nFileSize) + " bytes.");
        }
        n = std::min(n, chunk.size());
        const char* const base = reinterpret_cast<const char*>(chunk.data());
        const char* p = base;
        const char* const end = base + n;
        while (p < end) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* const stop = lf ? lf + 1 : end;
            // Bytes before the first line feed belong to a line whose start is unknown, so they
            // are not gathered. Once a line is too long, the rest of it is ignored up to its line
            // feed.
            if (lineFound) {
                const std::size_t piece = static_cast<std::size_t>(stop - p);
                if (!overlong && line.size() + piece <= m_nRecordLength)
                    line.append(p, piece);
                else
                    overlong = true;
                if (lf && !overlong && line.size() == m_nRecordLength) {
                    // The index follows from where the line starts: at byte 116, with a header of
                    // 20 and records of 32, it is 96 / 32 + 1 = 4. A line that starts inside a
                    // slot gets the index of that slot.
                    const auto index = static_cast<std::uint32_t>((lineStart - HeaderLength()) / length + 1);
                    if (strict) {
                        // Copied, because both the line and the chunk are used again before
                        // release hands the record on.
                        held += line;
                        heldIndices.push_back(index);
                    } else {
                        take(index, std::string_view(line));
                    }
                }
            }
            p = stop;
            if (!lf) break;
            lineFound = true;
            lineStart = offset + static_cast<std::uint64_t>(stop - base);
            line.clear();
            overlong = false;
            // The next line would belong to a record after the last one wanted.
            if (lineStart >= slotsEnd) break;
        }
        // Moved on only after the chunk's lines are done, since their starts are counted from the
        // chunk's first byte.
        offset += n;
        if (m_pProgress) {
            const auto done = static_cast<std::uint32_t>(
                std::min<std::uint64_t>((std::min(offset, slotsEnd) - seekTo) / length, count));
            m_pProgress->SetProgressPos(done);
            ShowReadStatus(m_pProgress, done, count);
            // Stopping ends the loop only: records already taken stay, and held ones still go
            // through the confirmation below.
            if (m_pProgress->StopRequested()) break;
        }
    }
    // No further answer follows the last one to vouch for it, so the source is asked to confirm
    // it. If that fails, the records still held are dropped.
    if (strict && !heldIndices.empty()) {
        if (!m_pCardFile->ConfirmAnswers()) return Fail("Unable to read file ");
        release();
    }
    return m_pProgress && m_pProgress->StopRequested() ? ReadResult::Stopped : ReadResult::Complete;
}

ReadResult CDataLogFile::StoreRecords(std::uint32_t first, std::uint32_t count)
{
    // The header is split once for its number of columns; a record with another number of fields
    // does not enter the cache.
    CCsvSplitter header;
    const std::size_t columns = header.Split(m_strHeader);
    CCsvSplitter fields;
    const std::uint64_t last = std::uint64_t{first} + count - 1;
    const ReadResult result = ScanSlots(first, count, true, [&](std::uint32_t index, std::string_view line) {
        // The line feed is cut off for splitting only. The field positions also fit the whole
        // line, because both begin at the same byte. The last argument counts the records from
        // this one to the end of the range: for records 5 to 14 it goes from 10 down to 1.
        if (fields.Split(line.substr(0, line.size() - 1)) == columns)
            m_cache.Insert(index, line, fields, static_cast<std::uint32_t>(last - index + 1));
    });
    m_cache.ShrinkToFit();
    return result;
}

ReadResult CDataLogFile::ReadLastRecordTime()
{
    // Stays empty when the slot holds no line of the record length; the last time then becomes all
    // zeros. After a failed read the former time is kept.
    std::optional<SYSTEMTIME> time;
    // A file cut back since its size was asked for has no last time; the block read says so.
    const ReadResult result = ScanSlots(m_nRecordCount, 1, false,
                                        [&](std::uint32_t, std::string_view line) { time = ParseLineTime(line); });
    if (result == ReadResult::Failed) return result;
    m_lastRecordTime = time.value_or(SYSTEMTIME{});
    return result;
}

int CDataLogFile::GetColumnNames(std::vector<std::string>& out) const
{
    // A closed reader leaves `out` as it was.
    if (!m_pCardFile) return 0;
    return ::SplitCsvLine(m_strHeader, out);
}

SYSTEMTIME CDataLogFile::ParseRecordTime(const CRecordView& record)
{
    bool milliseconds = false;
    // A record without a single tag field is given an all-zero time.
    if (record.FieldCount() <= kFirstTagField) return {};
    return ParseRecordTimeFields(record.Field(kDateField), record.Field(kTimeField), milliseconds);
}

SYSTEMTIME CDataLogFile::ParseLineTime(std::string_view line)
{
    // Takes the line with or without its line feed, as the splitter trims it: ParseHeader passes
    // it without, ScanSlots with.
    CCsvSplitter fields;
    bool milliseconds = false;
    if (fields.Split(line) <= kFirstTagField) return {};
    return ParseRecordTimeFields(fields.Field(kDateField), fields.Field(kTimeField), milliseconds);
}

std::string CDataLogFile::FormatRecordTime(const SYSTEMTIME& time) const
{
    return FormatRecordTimeText(time, m_bMilliseconds);
}

bool CDataLogFile::RefreshFileInfo()
{
    if (!m_pCardFile) {
        Fail("Unable to open file ");
        return false;
    }
    std::int32_t end = 0;
    if (m_pCardFile->SeekFile(IDataLogSource::kSeekFromEnd, 0, end)) {
        // A negative size would turn into a huge one when made unsigned, and the record count with
        // it.
        if (end < 0) {
            FailWith("Unable to read file ",
                     "The panel gave the size of " + m_strPath + " as " + std::to_string(end) + " bytes.");
            return false;
        }
        m_nFileSize = static_cast<std::uint32_t>(end);
        m_nRecordCount = GetRecordCount();
        // Without records there is no last time to read. A read that was stopped does not count as
        // a failure here.
        return m_nRecordCount == 0 || ReadLastRecordTime() != ReadResult::Failed;
    }
    // Without an answer, asking more only makes the user wait longer.
    if (m_pCardFile->FailedInTransport()) {
        Fail("Unable to read file ");
        return false;
    }
    // The panel may have lost the file (restarted meanwhile): open it again.
    const std::uint32_t knownSize = m_nFileSize;
    if (Open(m_strPath)) return true;
    // Open has set the size to 0 by the time it fails to open the file. While the reader is still
    // open, the former size goes back, so that it matches the record count again.
    if (IsOpen()) m_nFileSize = knownSize;
    return false;
}

std::optional<bool> CDataLogFile::IsHeaderUnchanged()
{
    if (!m_pCardFile) return std::nullopt;
    std::int32_t position = -1;
    // No value means that the header could not be read, which callers must tell apart from false,
    // a header that differs.
    if (!m_pCardFile->SeekFile(IDataLogSource::kSeekFromStart, 0, position) || position != 0) return std::nullopt;
    std::string start;
    const std::span<std::uint8_t> chunk = Chunk();
    while (start.size() < HeaderLength()) {
        std::size_t n = 0;
        if (!m_pCardFile->ReadChunk(chunk, n)) return std::nullopt;
        // The file now ends inside the header; the length check after the loop turns this into
        // false.
        if (n == 0) break;
        start.append(reinterpret_cast<const char*>(chunk.data()),
                     std::min<std::size_t>(n, HeaderLength() - start.size()));
    }
    // The line feed must stand right after the known text. Otherwise a header that goes on, such
    // as T12 where T1 was the last column, would pass as unchanged.
    return start.size() == HeaderLength() && start.starts_with(m_strHeader) && start.back() == '\n';
}

void CDataLogFile::SetReadWindow(ReadMode mode, std::uint32_t index)
{
    // Changes the read count itself, which the later steps of the read use too.
    if (mode == ReadMode::All) m_nReadCount = m_nRecordCount;

    // The read count may be larger than the record count here and is not cut down, so the window
    // can reach past the end of the file.
    if (m_nReadCount >= m_nRecordCount) {
        m_nStartIndex = 1;
    } else if (mode == ReadMode::First) {
        m_nStartIndex = 1;
    } else if (mode == ReadMode::Last) {
        // With 1000 records and a read count of 100 this is 901, so the window ends exactly at
        // record 1000.
        m_nStartIndex = m_nRecordCount - m_nReadCount + 1;
    } else if (mode == ReadMode::AtIndex) {
        if (index == 0) {
            m_nStartIndex = 1;
        } else if (index < m_nRecordCount) {
            m_nStartIndex = index;
            // Moves the window back when it would pass the end: with 1000 records and a count of
            // 100, index 950 gives 901, while 900 stays. The sum is made in 64 bits so that it
            // cannot wrap.
            if (std::uint64_t{m_nStartIndex} + m_nReadCount > m_nRecordCount)
                m_nStartIndex = m_nRecordCount - m_nReadCount + 1;
        } else {
            m_nStartIndex = m_nRecordCount - m_nReadCount + 1;
        }
    }
}

ReadResult CDataLogFile::ReadRecords(ReadMode mode, std::uint32_t index)
{
    m_strError.clear();
    // Comes before the window is set, because the log may have grown or been cut back and the
    // window depends on the record count.
    if (!RefreshFileInfo()) return ReadResult::Failed;
    SetReadWindow(mode, index);
    if (m_nReadCount == 0) return ReadResult::Complete;

    // Only the cached ends of the window are left out; gaps inside it are read again, and
    // their cached records stay as they are.
    const std::uint32_t windowLast = m_nStartIndex + (m_nReadCount - 1);
    // 64 bits wide, so that stepping past the largest 32-bit index does not wrap to 0 and keep the
    // loop going.
    std::uint64_t first = m_nStartIndex;
    std::uint64_t last = windowLast;
    if (!m_cache.Empty()) {
        std::uint32_t found = 0;
        // With a window of 901 to 1000 and records 901 to 950 and 990 to 1000 cached, first stops
        // at 951 and last at 989, so 39 records are read.
        while (first <= windowLast && m_cache.Contains(static_cast<std::uint32_t>(first))) {
            ++first;
            ++found;
        }
        // With the whole window cached, walking back from its end would only repeat the same
        // lookups; first is already past last.
        if (found < m_nReadCount)
            while (last >= m_nStartIndex && m_cache.Contains(static_cast<std::uint32_t>(last))) --last;
    }
    if (first > last) return ReadResult::Complete;
    return StoreRecords(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last - first + 1));
}
