#pragma once
// The viewer's first page: what the file and the cache hold, and the user's choice of records
// to add to the cache (all, the first n, the last n, a range from an index). Reads run with a
// progress window while the viewer takes no input; afterwards the panes show what the cache
// really holds and the table and the chart are marked for rebuilding. When the page first
// shows it reads the last 10 records by itself. "Follow new records" has a thread look at the
// file every so many seconds and adds the complete records that came after the last one the
// file held to the cache, where the panes and the views take them up.

#include "datalog/ReadChoice.h"
#include "datalog/ViewerSession.h"
#include "views/ViewerPage.h"

#include <memory>

namespace qor {
class IPromptService;
}

class CFollowThread;

class CFileDataReadPage final : public CViewerPage {
public:
    static constexpr int kFollowTimer = 1;
    // How often the page takes what the follower found: often enough that a record shows
    // within a frame or two of its arrival, and costing nothing while nothing came.
    static constexpr int kFollowPollMilliseconds = 100;
    static constexpr int kDefaultFollowSeconds = 5;
    static constexpr int kMaxFollowSeconds = 3600;

    // The option group's values.
    static constexpr int kOptionAll = 0;
    static constexpr int kOptionFirst = 1;
    static constexpr int kOptionLast = 2;
    static constexpr int kOptionFromIndex = 3;

    // Both outlive the page.
    CFileDataReadPage(CViewerSession* pSession, qor::IPromptService& prompts);
    // Stops following, waiting for a look in progress to end at its next request.
    ~CFileDataReadPage() override;

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnTimer(int timerId) override;

    void UpdateControls();
    void OnAddRecords(bool bClear);
    void OnClearCache();
    void ReadAndShow(const READ_REQUEST& request);
    void UpdateCacheInfo();
    // The Follow check box changed.
    void OnFollow();
    // Takes what the follower found into the cache, the panes and the views; ends following
    // with a message when the follower ended. Waits while a progress window lives.
    void TakeFollowNews();
    bool IsFollowing() const { return m_pFollow != nullptr; }
    // Has the follower look at once (tests, and a read that just showed the file grew).
    void LookNow();

    // The selected option; "Last" when the page first shows.
    int m_nOption = kOptionLast;

private:
    int EditOf(ReadChoiceField field) const;
    void UpdatePanes();
    void StopFollowing();

    qor::IPromptService& m_prompts;
    std::unique_ptr<CFollowThread> m_pFollow;
};
