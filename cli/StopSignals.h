#pragma once
// Ctrl+C, SIGTERM and SIGHUP while a long command runs: each asks it to stop after the
// current block, so that no part of a file is left behind. The handlers that were there
// before come back when the object goes.

#include <atomic>
#include <csignal>

namespace qorfm {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Set by the signal handler; read from any thread.
    static const std::atomic<bool>& Requested();

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    struct sigaction m_oldHup {};
};

}  // namespace qorfm
