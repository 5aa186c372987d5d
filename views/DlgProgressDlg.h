#pragma once
// The small window shown while the data viewer works on the user-interface thread: three
// centred lines and a bar. Its owner stays disabled from construction to CloseProgress, and
// each SetProgressPos handles one pending event so that the windows stay painted. Escape or
// the close box asks the work to stop: the window stays, saying so, until the work has ended
// at its next step and closes it. For work of unknown length the bar can run a busy
// animation instead, and the stop handler ends the waiting.

#include "datalog/ReadProgress.h"
#include "dialog/DialogBehaviour.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CDlgProgressDlg final : public qor::CDialogBehaviour, public IReadProgress {
public:
    static constexpr int kBusyTimer = 1;
    static constexpr int kBusyStepMilliseconds = 40;
    static constexpr int kDrainMilliseconds = 1000;
    static constexpr std::string_view kStoppingText = "Stopping...";
    // A read reports after every 254 bytes; the status line shows a new text at most this
    // often (and always at the end of the range), so that redrawing it does not slow the read.
    static constexpr std::chrono::milliseconds kStatusInterval{250};

    // Shows the window at once, centred over `owner`, which must outlive it. Unless
    // `bPlainBar`, the bar shows its percentage.
    CDlgProgressDlg(qor::IDialogView& owner, std::string_view title, bool bPlainBar = false);
    ~CDlgProgressDlg() override;
    CDlgProgressDlg(const CDlgProgressDlg&) = delete;
    CDlgProgressDlg& operator=(const CDlgProgressDlg&) = delete;

    // Range lower..upper, position 0, step 1.
    void SetProgressRange(std::uint32_t lower, std::uint32_t upper) override;
    void SetProgressPos(std::uint32_t pos) override;
    void SetTitleText(std::string_view text);
    void SetStatusText(std::string_view text) override;
    void SetDetailText(std::string_view text);
    // The user asked to stop (Escape or the close box); work that reads it ends at its next step.
    bool StopRequested() const override { return m_bStopRequested; }
    // Called once when the user asks to stop, for work that does not step (a busy animation).
    // It runs inside the window's own event: it must not destroy this window, only arrange for
    // that (a deferred call).
    void SetStopHandler(std::function<void()> handler) { m_onStop = std::move(handler); }
    // Steps the bar round and round while the event loop runs, until CloseProgress; the
    // calls above then leave the bar alone. A second call does nothing.
    void StartBusyAnimation();
    bool IsBusy() const { return m_bBusy; }
    // Stops the animation, lets the events already queued be handled (one second at most),
    // enables the owner and closes the window. Later calls only enable the owner again.
    void CloseProgress();
    // The window is open.
    bool IsOpen() const { return m_pWindow != nullptr; }
    // Some work on this thread has a progress window (open or closing) and may be walking
    // the cache while it handles events: what would change the cache must wait.
    static bool AnyAlive();

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnTimer(int timerId) override;

private:
    void SetLine(int id, std::string_view text);
    void RequestStop();

    bool m_bBusy = false;
    bool m_bStopRequested = false;
    std::function<void()> m_onStop;
    qor::IDialogView* m_pOwner;
    std::unique_ptr<qor::IDialogView> m_pWindow;
    std::string m_strTitle;
    bool m_bPlainBar;
    int m_nBusyPos = 0;
    std::uint32_t m_nUpper = 0;
    std::uint32_t m_nPos = 0;
    std::optional<std::chrono::steady_clock::time_point> m_statusShown;
};
