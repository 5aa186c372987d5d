#pragma once
// The Graph View page of the data viewer: hosts the chart window over its whole area and has it
// rebuilt when the page becomes active after the cache or the filter changed, and loaded again
// when it could not be drawn the last time. Records a follower adds go to the drawn chart while
// the page shows, or when it shows again. While it is the active page the sheet shows Print
// and the line/column switch, which act on the chart.

#include "views/FileDataChartDlg.h"
#include "views/ViewerPage.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace qor {
class IPromptService;
}

class CFileDataChartPage final : public CViewerPage {
public:
    // The deferred call that rebuilds the chart once the page shows.
    static constexpr int kViewRefresh = 0x8010;

    // The file and the prompts outlive the page. Without `utcOffset` the local standard time's
    // offset applies.
    CFileDataChartPage(CViewerSession* pSession, qor::IPromptService& prompts,
                       std::optional<std::int32_t> utcOffset = std::nullopt);
    ~CFileDataChartPage() override;

    void OnInitDialog() override;
    void OnSetActive() override;
    // The viewer closes: a page still loading lets go of its loading note while the window exists.
    bool OnKillActive() override;
    // Its browser takes a second or two to start.
    bool MakesSlowly() const override { return true; }
    void OnDeferred(int code) override;
    void OnTimer(int timerId) override;
    void OnWebNotify(int id, const qor::WebNotify& notify) override;

    SHEET_BUTTONS GetSheetButtons() const override;
    void OnSheetCommand(int id) override;
    void OnRecordsAppended(bool bActive) override;

    // The chart window; nullptr until the page was first shown.
    CFileDataChartDlg* ChartDlg() const { return m_pChartDlg.get(); }

private:
    qor::IPromptService& m_prompts;
    std::optional<std::int32_t> m_utcOffset;
    std::unique_ptr<CFileDataChartDlg> m_pChartDlg;
};
