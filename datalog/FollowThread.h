#pragma once
// Following a growing log off the user-interface thread: a thread looks at the file at every
// interval (and once at the start) with a CLogFollower, through a reader that shares the
// viewer's open file, and leaves what it found for the viewer to take. The source has one
// lock: a look holds it for its whole length, and the viewer's own reads take it with
// TakeSource, which makes a look in progress stop at its next request.

#include "datalog/FollowedRecords.h"
#include "datalog/LogFollower.h"
#include "datalog/ViewerSession.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class CFollowThread {
public:
    // What the thread found since the viewer last took it.
    struct News {
        CFollowedRecords records;
        std::optional<CDataLogFile::FileInfo> fileInfo;  // of the latest look that reached the file
        // Set once, when following ended by itself: why, with the reader's text for Unreachable
        // and the counts for Shorter and Rewritten.
        std::optional<CLogFollower::Look> ended;
        std::string readerText;
        std::uint32_t recordCount = 0;
        std::uint32_t lastTaken = 0;
    };

    // Follows the file `open` has open, from after record `lastTaken`; `open` must outlive the
    // thread and use the source only under TakeSource meanwhile.
    CFollowThread(const CDataLogFile& open, std::uint32_t lastTaken, std::chrono::milliseconds interval);
    // Stops the thread and waits for it: a look in progress ends at its next request.
    ~CFollowThread();
    CFollowThread(const CFollowThread&) = delete;
    CFollowThread& operator=(const CFollowThread&) = delete;

    // Moves what came since the last call into `out`; false when nothing did.
    bool TakeNews(News& out);
    // Looks at once instead of at the end of the interval.
    void LookNow();
    // The source for the caller alone while the lock lives. While it waits for a look to stop,
    // `whileWaiting` runs every few milliseconds, so that a window stays responsive.
    std::unique_lock<std::mutex> TakeSource(const std::function<void()>& whileWaiting);

private:
    class StopProgress;
    void Run(std::chrono::milliseconds interval);
    bool ShouldStopLook() const;
    void Publish(CFollowedRecords& records, CLogFollower::Look look);

    CViewerSession m_scratch;
    CLogFollower m_follower;
    std::mutex m_sourceLock;
    // m_bLookNow and m_news; m_bStop is set under it too, so that the thread's wait hears it.
    mutable std::mutex m_stateLock;
    std::condition_variable m_wake;
    std::atomic<bool> m_bStop{false};
    bool m_bLookNow = false;
    std::atomic<bool> m_bYield{false};
    News m_news;
    bool m_bHasNews = false;
    std::thread m_thread;
};
