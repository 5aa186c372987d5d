#pragma once
// While a long command runs, the signals that would end qorfm midway only ask it to stop after
// the current block, so that no part of a file is left behind: Ctrl+C (SIGINT), SIGTERM, and
// SIGHUP from a terminal that was closed. A signal that qorfm was started with ignored stays
// ignored (nohup, a background job of a script). SIGPIPE, from writing a message to a pipe
// whose reader is gone, is ignored meanwhile: the write fails, the command goes on. The
// handlers that were there before come back when the object goes.

#include <atomic>
#include <csignal>
#include <iterator>
#include <signal.h>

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
    static constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

    struct sigaction m_old[std::size(kStopSignals)] {};
    struct sigaction m_oldPipe {};
};

}  // namespace qorfm
