#include "datalog/LogFollower.h"

#include "datalog/ViewerSession.h"

#include <algorithm>

CLogFollower::Look CLogFollower::LookAgain(const TakeRecord& take, const std::function<bool()>& stop)
{
    CDataLogFile& reader = m_scratch.Reader();
    if (!reader.RefreshFileInfo()) return Look::Unreachable;
    const std::optional<bool> sameHeader = reader.IsHeaderUnchanged();
    if (!sameHeader) return Look::HeaderUnread;
    if (!*sameHeader) return Look::HeaderChanged;
    Look look = Look::UpToDate;
    for (;;) {
        m_nRecordCount = reader.GetRecordCount();
        if (m_nRecordCount < m_nLastTaken) return Look::Shorter;
        if (m_nRecordCount == m_nLastTaken || (stop && stop())) return look;
        m_scratch.ClearCache();
        reader.SetReadCount(std::min(m_nRecordCount - m_nLastTaken, kBatch));
        const ReadResult result = reader.ReadRecords(ReadMode::AtIndex, m_nLastTaken + 1);
        if (result == ReadResult::Failed) return Look::Unreachable;
        // The file changed between the two looks at its size (the read asks again): look again.
        if (reader.GetStartIndex() != m_nLastTaken + 1) continue;
        for (const CRecordView record : m_scratch.Cache()) {
            take(record.Index(), record);
            look = Look::NewRecords;
        }
        if (result == ReadResult::Stopped) return Look::Stopped;
        // A slot without a record before the last one holds a damaged line, which stays lost;
        // only the last slot's line may still be being written.
        const std::uint32_t windowEnd = reader.GetStartIndex() + reader.GetReadCount() - 1;
        const bool lastMayGrow = windowEnd >= reader.GetRecordCount() && !m_scratch.Cache().Contains(windowEnd);
        const std::uint32_t done = lastMayGrow ? windowEnd - 1 : windowEnd;
        if (done == m_nLastTaken) return look;
        m_nLastTaken = done;
    }
}
