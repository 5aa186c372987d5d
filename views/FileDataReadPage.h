#pragma once
// The viewer's first page: what the file and the cache hold, and the user's choice of records
// to add to the cache (all, the first n, the last n, a range from an index). Reads run with a
// progress window while the viewer takes no input; afterwards the panes show what the cache
// really holds and the table and the chart are marked for rebuilding. When the page first
// shows it reads the last 10 records by itself.

#include "datalog/ReadChoice.h"
#include "datalog/ViewerSession.h"
#include "views/ViewerPage.h"

namespace qor {
class IPromptService;
}

class CFileDataReadPage final : public CViewerPage {
public:
    // The option group's values.
    static constexpr int kOptionAll = 0;
    static constexpr int kOptionFirst = 1;
    static constexpr int kOptionLast = 2;
    static constexpr int kOptionFromIndex = 3;

    // Both outlive the page.
    CFileDataReadPage(CViewerSession* pSession, qor::IPromptService& prompts);

    void OnInitDialog() override;
    void OnCommand(int id) override;

    void UpdateControls();
    void OnAddRecords(bool bClear);
    void OnClearCache();
    void ReadAndShow(const READ_REQUEST& request);
    void UpdateCacheInfo();

    // The selected option; "Last" when the page first shows.
    int m_nOption = kOptionLast;

private:
    int EditOf(ReadChoiceField field) const;

    qor::IPromptService& m_prompts;
};
