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
        // The window starts at the last record taken when its line is known, to compare it.
        const bool check = !m_strLastLine.empty();
        if ((m_nRecordCount == m_nLastTaken && !check) || (stop && stop())) return look;
        const std::uint32_t first = check ? m_nLastTaken : m_nLastTaken + 1;
        m_scratch.ClearCache();
        reader.SetReadCount(std::min(m_nRecordCount - first + 1, kBatch));
        const ReadResult result = reader.ReadRecords(ReadMode::AtIndex, first);
        if (result == ReadResult::Failed) return Look::Unreachable;
        // The file changed between the two looks at its size (the read asks again): look again.
        if (reader.GetStartIndex() != first) continue;
        const CRecordCache& read = m_scratch.Cache();
        if (check && (!read.Contains(m_nLastTaken) || read.Front().Line() != m_strLastLine)) return Look::Rewritten;
        for (const CRecordView record : read) {
            if (record.Index() <= m_nLastTaken) continue;
            take(record.Index(), record);
            look = Look::NewRecords;
        }
        if (result == ReadResult::Stopped) {
            // What was handed on stays taken; the next look goes on after it.
            if (look == Look::NewRecords && read.Back().Index() > m_nLastTaken) {
                m_nLastTaken = read.Back().Index();
                m_strLastLine = read.Back().Line();
            }
            return Look::Stopped;
        }
        // A slot without a record before the last one holds a damaged line, which stays lost;
        // only the last slot's line may still be being written.
        const std::uint32_t windowEnd = reader.GetStartIndex() + reader.GetReadCount() - 1;
        const bool lastMayGrow = windowEnd >= reader.GetRecordCount() && !read.Contains(windowEnd);
        const std::uint32_t done = lastMayGrow ? windowEnd - 1 : windowEnd;
        if (done == m_nLastTaken) return look;
        m_nLastTaken = done;
        m_strLastLine.clear();
        if (!read.Empty() && read.Back().Index() == done) m_strLastLine = read.Back().Line();
    }
}
