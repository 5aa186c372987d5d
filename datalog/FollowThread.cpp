/*
 * Follows a growing log on its own thread and hands over what it finds. Run looks through the
 * scratch reader under m_sourceLock, then Publish merges the outcome into m_news under
 * m_stateLock, where TakeNews collects it. TakeSource borrows the source from another thread by
 * cutting a running look short.
 */
#include "datalog/FollowThread.h"

#include "datalog/ReadProgress.h"

// Makes a read of the scratch reader stop at its next request when the source is wanted.
class CFollowThread::StopProgress final : public IReadProgress {
public:
    explicit StopProgress(const CFollowThread& owner) : m_owner(owner) {}
    void SetProgressRange(std::uint32_t, std::uint32_t) override {}
    void SetProgressPos(std::uint32_t) override {}
    void SetStatusText(std::string_view) override {}
    bool StopRequested() const override { return m_owner.ShouldStopLook(); }

private:
    const CFollowThread& m_owner;
};

CFollowThread::CFollowThread(const CDataLogFile& open, std::uint32_t lastTaken, std::chrono::milliseconds interval)
    : m_scratch(open), m_follower(m_scratch, lastTaken)
{
    // Started in the body, when every member exists, because Run uses them at once.
    m_thread = std::thread([this, interval] { Run(interval); });
}

CFollowThread::~CFollowThread()
{
    {
        // Set under the lock so that Run cannot miss the wake-up between testing its condition and
        // going to sleep.
        const std::lock_guard lock(m_stateLock);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool CFollowThread::ShouldStopLook() const
{
    return m_bStop || m_bYield;
}

bool CFollowThread::TakeNews(News& out)
{
    const std::lock_guard lock(m_stateLock);
    if (!m_bHasNews) return false;
    out = std::move(m_news);
    m_news = News{};
    m_bHasNews = false;
    return true;
}

void CFollowThread::LookNow()
{
    {
        const std::lock_guard lock(m_stateLock);
        // The flag outlasts a look already running, so the next wait returns at once; several
        // calls before that wait give one look.
        m_bLookNow = true;
    }
    m_wake.notify_all();
}

std::unique_lock<std::mutex> CFollowThread::TakeSource(const std::function<void()>& whileWaiting)
{
    std::unique_lock lock(m_sourceLock, std::try_to_lock);
    if (lock) return lock;
    // Makes the running look give up early. It is cleared only once the lock is held, or the look
    // could carry on and keep the source.
    m_bYield = true;
    while (!lock.try_lock()) {
        if (whileWaiting) whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_bYield = false;
    return lock;
}

void CFollowThread::Run(std::chrono::milliseconds interval)
{
    StopProgress progress(*this);
    m_scratch.Reader().SetProgress(&progress);
    bool first = true;
    for (;;) {
        {
            std::unique_lock lock(m_stateLock);
            if (!first) m_wake.wait_for(lock, interval, [this] { return m_bStop || m_bLookNow; });
            if (m_bStop) break;
            m_bLookNow = false;
        }
        first = false;
        // Collected locally, so m_stateLock stays free during a slow look and TakeNews need not
        // wait for the panel.
        CFollowedRecords records;
        CLogFollower::Look look;
        {
            const std::lock_guard source(m_sourceLock);
            look = m_follower.LookAgain([&records](std::uint32_t index,
                                                   const CRecordView& record) { records.Add(index, record.Line()); },
                                        [this] { return ShouldStopLook(); });
        }
        Publish(records, look);
        // A stopped look keeps the loop going, since the source may only have been borrowed; the
        // other outcomes end the thread, with their news still there to take.
        if (look != CLogFollower::Look::UpToDate && look != CLogFollower::Look::NewRecords &&
            look != CLogFollower::Look::Stopped)
            break;
    }
    // The progress object is local to this function, so the reader must not keep its address.
    m_scratch.Reader().SetProgress(nullptr);
}

void CFollowThread::Publish(CFollowedRecords& records, CLogFollower::Look look)
{
    const std::lock_guard lock(m_stateLock);
    switch (look) {
    case CLogFollower::Look::UpToDate:
    case CLogFollower::Look::NewRecords:
    case CLogFollower::Look::Stopped:
        m_news.fileInfo = m_scratch.Reader().GetFileInfo();
        break;
    default:
        m_news.ended = look;
        m_news.readerText = m_scratch.Reader().GetErrorText();
        m_news.recordCount = m_follower.RecordCount();
        m_news.lastTaken = m_follower.LastTaken();
        break;
    }
    // Untaken news accumulates: looks that found records 11 to 12 and then 13 are handed over as
    // 11 to 13, with the file info of the later look.
    if (m_news.records.Empty())
        m_news.records = std::move(records);
    else
        m_news.records.Append(records);
    m_bHasNews = true;
}
