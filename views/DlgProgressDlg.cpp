#include "views/DlgProgressDlg.h"

#include "resources/ViewerTemplates.h"

#include <algorithm>
#include <chrono>
#include <climits>

using namespace qor::progress_ids;

namespace {

int BarValue(std::uint32_t value)
{
    return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX));
}

// The busy animation's bar: 0 to 100, stepped by one and starting over after the end.
constexpr int kBusyRange = 100;

int g_nLiving = 0;

}  // namespace

bool CDlgProgressDlg::AnyAlive()
{
    return g_nLiving > 0;
}

CDlgProgressDlg::CDlgProgressDlg(qor::IDialogView& owner, std::string_view title, bool bPlainBar)
    : m_pOwner(&owner), m_strTitle(title), m_bPlainBar(bPlainBar)
{
    ++g_nLiving;
    m_pOwner->EnableWindow(false);
    m_pWindow = m_pOwner->OpenModeless(qor::ProgressTemplate(), *this);
    // Opening a window can give the owner back its input; it stays out of the user's reach.
    m_pOwner->EnableWindow(false);
}

CDlgProgressDlg::~CDlgProgressDlg()
{
    CloseProgress();
    --g_nLiving;
}

void CDlgProgressDlg::OnInitDialog()
{
    View().SetText(kStatus, "");
    View().SetText(kTitle, m_strTitle);
    View().SetText(kDetail, "");
    if (!m_bPlainBar) View().SetProgressShowText(kBar, true);
}

void CDlgProgressDlg::OnCommand(int id)
{
    // Enter does nothing: a key meant for the window below must not stop anything.
    if (id == qor::kIdCancel) RequestStop();
}

void CDlgProgressDlg::RequestStop()
{
    if (m_bStopRequested) return;
    m_bStopRequested = true;
    SetLine(kDetail, kStoppingText);
    if (m_onStop) m_onStop();
}

void CDlgProgressDlg::SetProgressRange(std::uint32_t lower, std::uint32_t upper)
{
    if (m_bBusy || !m_pWindow) return;
    m_nUpper = upper;
    m_nPos = 0;
    // A new range is a new step of the work: its first status shows at once, not the last
    // step's for up to the status interval.
    m_statusShown.reset();
    m_pWindow->SetProgressRange(kBar, BarValue(lower), BarValue(upper));
    m_pWindow->SetProgressPos(kBar, 0);
    m_pWindow->SetProgressStep(kBar, 1);
}

void CDlgProgressDlg::SetProgressPos(std::uint32_t pos)
{
    if (m_bBusy || !m_pWindow) return;
    m_nPos = pos;
    m_pWindow->SetProgressPos(kBar, BarValue(pos));
    m_pOwner->DispatchPending();
}

void CDlgProgressDlg::SetLine(int id, std::string_view text)
{
    if (m_pWindow) m_pWindow->SetText(id, text);
}

void CDlgProgressDlg::SetTitleText(std::string_view text)
{
    SetLine(kTitle, text);
}

void CDlgProgressDlg::SetStatusText(std::string_view text)
{
    const auto now = std::chrono::steady_clock::now();
    if (m_statusShown && now - *m_statusShown < kStatusInterval && m_nPos < m_nUpper) return;
    m_statusShown = now;
    SetLine(kStatus, text);
}

void CDlgProgressDlg::SetDetailText(std::string_view text)
{
    SetLine(kDetail, text);
}

void CDlgProgressDlg::StartBusyAnimation()
{
    if (m_bBusy || !m_pWindow) return;
    m_bBusy = true;
    m_nBusyPos = 0;
    m_pWindow->SetProgressRange(kBar, 0, kBusyRange);
    m_pWindow->SetProgressPos(kBar, 0);
    m_pWindow->StartTimer(kBusyTimer, kBusyStepMilliseconds);
}

void CDlgProgressDlg::OnTimer(int timerId)
{
    if (timerId != kBusyTimer || !m_bBusy) return;
    m_nBusyPos = m_nBusyPos >= kBusyRange ? 0 : m_nBusyPos + 1;
    View().SetProgressPos(kBar, m_nBusyPos);
}

void CDlgProgressDlg::CloseProgress()
{
    if (m_bBusy) {
        m_bBusy = false;
        if (m_pWindow) m_pWindow->StopTimer(kBusyTimer);
    }
    // What the user did meanwhile (a click, a repaint) is handled before the window goes.
    if (m_pWindow) m_pOwner->DispatchAllPending(kDrainMilliseconds);
    m_pOwner->EnableWindow(true);
    // The drain may have closed the window already (Escape meanwhile).
    m_pWindow.reset();
}
