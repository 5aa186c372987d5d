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
    g_stopRequested.store(false);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &m_oldInt);
    sigaction(SIGTERM, &action, &m_oldTerm);
    sigaction(SIGHUP, &action, &m_oldHup);
}

StopSignals::~StopSignals()
{
    sigaction(SIGINT, &m_oldInt, nullptr);
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    sigaction(SIGHUP, &m_oldHup, nullptr);
}

const std::atomic<bool>& StopSignals::Requested()
{
    return g_stopRequested;
}

}  // namespace qorfm
