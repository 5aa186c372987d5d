#include "views/FileDataChartPage.h"

#include "datalog/ViewerSession.h"
#include "resources/ViewerTemplates.h"

CFileDataChartPage::CFileDataChartPage(CViewerSession* pSession, qor::IPromptService& prompts,
                                       std::optional<std::int32_t> utcOffset)
    : CViewerPage(qor::GraphViewPageTemplate(), pSession), m_prompts(prompts), m_utcOffset(utcOffset)
{
}

CFileDataChartPage::~CFileDataChartPage() = default;

void CFileDataChartPage::OnInitDialog()
{
    m_pChartDlg = std::make_unique<CFileDataChartDlg>(View(), qor::graph_page_ids::kChart,
                                                      qor::graph_page_ids::kLoadingNote, SheetView(), m_pSession,
                                                      m_prompts, m_utcOffset);
    m_pChartDlg->OnInitDialog();
}

void CFileDataChartPage::OnSetActive()
{
    // A chart about to be rebuilt is not shown meanwhile.
    if (m_pChartDlg && m_pSession->IsGraphViewDirty()) m_pChartDlg->ShowRebuilding(true);
    View().PostDeferred(kViewRefresh);
}

bool CFileDataChartPage::OnKillActive()
{
    if (m_pChartDlg) m_pChartDlg->StopLoading();
    return true;
}

void CFileDataChartPage::OnDeferred(int code)
{
    if (!m_pChartDlg) return;
    if (code == CFileDataChartDlg::kStopLoading) {
        m_pChartDlg->StopLoading();
        return;
    }
    if (code == CFileDataChartDlg::kSaveImage) {
        m_pChartDlg->SaveImage();
        return;
    }
    if (code != kViewRefresh) return;
    // A rebuild asked for while the page still loads waits for the next activation.
    if (m_pChartDlg->IsLoading()) return;
    if (m_pSession->IsGraphViewDirty()) {
        // The sheet's buttons and the loading note are on screen before the build holds the
        // thread.
        SheetView().Repaint();
        // A build the user stopped is done again at the next activation.
        if (m_pChartDlg->RefreshChart()) m_pSession->SetGraphViewDirty(false);
    } else if (m_pChartDlg->HasFailed()) {
        m_pChartDlg->LoadChartPage();
    } else {
        m_pChartDlg->AppendNewPoints();
    }
}

void CFileDataChartPage::OnRecordsAppended(bool bActive)
{
    // A page that is not shown takes them when it shows again.
    if (!bActive || !m_pChartDlg) return;
    if (m_pSession->IsGraphViewDirty())
        View().PostDeferred(kViewRefresh);
    else
        m_pChartDlg->AppendNewPoints();
}

void CFileDataChartPage::OnTimer(int timerId)
{
    if (m_pChartDlg) m_pChartDlg->OnTimer(timerId);
}

void CFileDataChartPage::OnWebNotify(int id, const qor::WebNotify& notify)
{
    if (id != qor::graph_page_ids::kChart || !m_pChartDlg) return;
    m_pChartDlg->OnWebNotify(notify);
    // Records that came while the page loaded join it once it has drawn.
    if (!m_pSession->IsGraphViewDirty() && m_pChartDlg->HasDrawn() && !m_pChartDlg->IsLoading())
        m_pChartDlg->AppendNewPoints();
}

SHEET_BUTTONS CFileDataChartPage::GetSheetButtons() const
{
    SHEET_BUTTONS buttons;
    buttons.bPrint = true;
    buttons.bGraphType = true;
    // The button names the kind of chart a click gives.
    buttons.strGraphType = m_pChartDlg && m_pChartDlg->IsColumnChart() ? "Line Graph" : "Bar Graph";
    return buttons;
}

void CFileDataChartPage::OnSheetCommand(int id)
{
    if (!m_pChartDlg) return;
    if (id == qor::sheet_ids::kPrint) m_pChartDlg->PrintChart();
    if (id == qor::sheet_ids::kGraphType) m_pChartDlg->ToggleChartType();
}
