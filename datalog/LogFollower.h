#pragma once
// Following a data-log file that grows: at each look the file's size is asked again, and the
// complete records after the last one taken are read in batches and handed on in index order.
// A record still being written at the end of the file waits for the next look; a damaged line
// before it stays lost. Each look reads the last record taken again, so that a file rewritten
// to the same size shows. The command line's --follow and the viewer share this rule.

#include "datalog/RecordCache.h"

#include <cstdint>
#include <functional>
#include <string>

class CViewerSession;

class CLogFollower {
public:
    // How many records one read asks for; the cache of the scratch session holds no more.
    static constexpr std::uint32_t kBatch = 10000;

    enum class Look {
        UpToDate,       // nothing new, or only a record still being written
        NewRecords,     // some were handed on
        Unreachable,    // the size could not be asked, or a read failed: the reader says why
        HeaderUnread,   // the file's start could not be read again
        HeaderChanged,  // the file starts with another header: it was rewritten
        Shorter,        // the file holds fewer records than were taken: it was cut or rewritten
        Rewritten,      // the last record taken reads otherwise now: the file was rewritten
        Stopped,        // the reader's progress asked to stop
    };
    using TakeRecord = std::function<void(std::uint32_t index, const CRecordView& record)>;

    // Reads through `scratch`, whose cache it empties before each batch; the records up to and
    // including `lastTaken` count as taken already.
    CLogFollower(CViewerSession& scratch, std::uint32_t lastTaken) : m_scratch(scratch), m_nLastTaken(lastTaken) {}

    // One look at the file; `stop` (may be empty) is asked between batches. After Shorter,
    // RecordCount() is the file's count.
    Look LookAgain(const TakeRecord& take, const std::function<bool()>& stop = {});
    std::uint32_t LastTaken() const { return m_nLastTaken; }
    std::uint32_t RecordCount() const { return m_nRecordCount; }

private:
    CViewerSession& m_scratch;
    std::uint32_t m_nLastTaken;
    std::uint32_t m_nRecordCount = 0;
    std::string m_strLastLine;  // of the last record taken, when the follower took it
};
