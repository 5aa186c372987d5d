/*
 * Turns stop signals into one process-wide flag: the constructor clears it and installs the
 * handler, the handler sets it, and running loops poll it through Requested().
 */
#include "cli/StopSignals.h"

namespace qorfm {

namespace {

// Lock-free, so that the handler may set it and every thread may read it.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int)
{
    g_stopRequested.store(true);
}

}  // namespace

StopSignals::StopSignals()
{
    // A request left over from an earlier object would otherwise stop the new command at once.
    g_stopRequested.store(false);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // Restartable system calls resume instead of failing with EINTR, so the flag has to be polled.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], nullptr, &m_old[i]);
        if (m_old[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &m_oldPipe);
}

StopSignals::~StopSignals()
{
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &m_old[i], nullptr);
    sigaction(SIGPIPE, &m_oldPipe, nullptr);
}

const std::atomic<bool>& StopSignals::Requested()
{
    return g_stopRequested;
}

}  // namespace qorfm
