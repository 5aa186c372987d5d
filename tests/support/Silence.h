#pragma once
// A test's word that its peer will send nothing for a while. Every wait for an answer runs its
// full length, so that no test depends on how fast its peer answers; only a wait the test has
// declared silent ends at once, after one look at what is already there.

#include <atomic>
#include <chrono>
#include <functional>

namespace qortest {

class Silence {
public:
    // The next `waits` waits get nothing (a dropped answer, a stopped server).
    void Expect(int waits = 1) { m_expected += waits; }
    // Every wait from now on gets nothing.
    void FromNowOn() { m_always = true; }
    void Reset();

    // Runs `waitFor(slice)` in short slices until it reports that something arrived (true) or
    // `timeout` has passed, and ends early once the wait is declared silent. A timeout of 0 is
    // one look, never cut.
    bool Wait(std::chrono::milliseconds timeout, const std::function<bool(std::chrono::milliseconds)>& waitFor);

private:
    bool Declared() const { return m_always || m_expected > 0; }
    void Consume();

    std::atomic<int> m_expected{0};
    std::atomic<bool> m_always{false};
};

}  // namespace qortest
