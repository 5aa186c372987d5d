#pragma once
// Data-log files made up for the reader's tests, and a source that serves one from memory
// while counting what the reader asks of it, with faults on request.

#include "datalog/DataLogSource.h"
#include "datalog/ReadProgress.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace logtest {

// Header "date,time,Index,Flow" and `records` lines of 35 bytes (36 with CR LF). Record i
// carries i in its Index field, so a record cached under a wrong index shows.
inline std::string RecordLine(std::uint32_t i, bool crlf = false)
{
    char line[64];
    std::snprintf(line, sizeof line, "02/%02u/2021,10:%02u:%02u,%07u,%6.2f%s", 1 + i / 3600 % 28, i / 60 % 60,
                  i % 60, i, static_cast<double>(i % 1000) / 10.0, crlf ? "\r\n" : "\n");
    return line;
}

inline std::string LogText(std::uint32_t records, bool crlf = false)
{
    std::string text = crlf ? "date,time,Index,Flow\r\n" : "date,time,Index,Flow\n";
    for (std::uint32_t i = 1; i <= records; ++i) text += RecordLine(i, crlf);
    return text;
}

inline constexpr std::uint32_t kHeaderLength = 21;
inline constexpr std::uint32_t kRecordLength = 35;

// One block the reader asked for: from which record, and how many records.
struct Block {
    std::uint32_t first;
    std::uint32_t records;
    bool operator==(const Block&) const = default;
    friend void PrintTo(const Block& b, std::ostream* os) { *os << "{" << b.first << ", " << b.records << "}"; }
};

class FakeLogSource final : public CMemoryDataLogSource {
public:
    using CMemoryDataLogSource::CMemoryDataLogSource;

    // Faults.
    std::set<std::int32_t> refusedSeeks;           // seeks from the start to these offsets fail
    std::optional<std::size_t> failReadAfter;      // reads after this many succeed fail
    std::optional<std::uint32_t> reportedSize;     // a size the panel claims, not the content's
    std::optional<std::int32_t> endPosition;       // what a seek to the end answers, not the size
    std::int32_t seekShift = 0;                    // seeks from the start land this far off
    std::string errorText;
    std::function<void()> onRead;                  // runs before every read

    // What the reader asked for.
    std::vector<std::int32_t> startSeeks;  // offsets of the seeks from the start
    std::size_t endSeeks = 0;
    std::size_t reads = 0;
    std::size_t bytesRead = 0;
    std::size_t closes = 0;

    // The blocks asked for since the last call, without the single-record read that follows
    // every seek to the end (the refresh of a read request). The reader tells a block's length
    // only to its progress, so give it Watcher() as its progress.
    std::vector<Block> TakeBlocks(std::uint32_t headerLength = kHeaderLength,
                                  std::uint32_t recordLength = kRecordLength)
    {
        std::vector<Block> blocks;
        for (const Event& e : m_events)
            // A block is read from the byte before its first record.
            if (!e.refresh && e.offset + 1 >= static_cast<std::int32_t>(headerLength))
                blocks.push_back({static_cast<std::uint32_t>(e.offset + 1 - headerLength) / recordLength + 1, e.count});
        m_events.clear();
        return blocks;
    }
    IReadProgress* Watcher() { return &m_watcher; }

    bool OpenFile(std::string_view name, std::uint32_t& size) override
    {
        const bool ok = CMemoryDataLogSource::OpenFile(name, size);
        if (ok && reportedSize) size = *reportedSize;
        return ok;
    }
    bool ReadChunk(std::span<std::uint8_t> out, std::size_t& n) override
    {
        if (onRead) onRead();
        ++reads;
        if (failReadAfter && reads > *failReadAfter) return false;
        if (!CMemoryDataLogSource::ReadChunk(out, n)) return false;
        bytesRead += n;
        return true;
    }
    bool SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position) override
    {
        if (origin == 1) {
            ++endSeeks;
            m_nextIsRefresh = true;
            if (endPosition && IsOpen()) {
                position = *endPosition;
                return true;
            }
            if (reportedSize && IsOpen()) {
                position = static_cast<std::int32_t>(*reportedSize);
                return true;
            }
        } else {
            startSeeks.push_back(offset);
            if (refusedSeeks.count(offset) != 0) return false;
            m_events.push_back({offset, m_watcher.count, m_nextIsRefresh});
            m_nextIsRefresh = false;
            offset += seekShift;
        }
        return CMemoryDataLogSource::SeekFile(origin, offset, position);
    }
    void CloseFile() override
    {
        ++closes;
        CMemoryDataLogSource::CloseFile();
    }
    std::string GetErrorText() const override { return errorText; }

private:
    struct Event {
        std::int32_t offset;
        std::uint32_t count;
        bool refresh;
    };
    struct BlockWatcher final : IReadProgress {
        void SetProgressRange(std::uint32_t, std::uint32_t upper) override { count = upper; }
        void SetProgressPos(std::uint32_t) override {}
        void SetStatusText(std::string_view) override {}
        std::uint32_t count = 0;
    };
    std::vector<Event> m_events;
    BlockWatcher m_watcher;
    bool m_nextIsRefresh = false;
};

// Keeps what a read reported.
class RecordingProgress final : public IReadProgress {
public:
    void SetProgressRange(std::uint32_t lower, std::uint32_t upper) override { ranges.push_back({lower, upper}); }
    void SetProgressPos(std::uint32_t pos) override { positions.push_back(pos); }
    void SetStatusText(std::string_view text) override { statuses.emplace_back(text); }
    bool StopRequested() const override { return stopAfterPositions && positions.size() >= *stopAfterPositions; }

    std::optional<std::size_t> stopAfterPositions;  // asks to stop once this many positions came
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::vector<std::uint32_t> positions;
    std::vector<std::string> statuses;
};

}  // namespace logtest
