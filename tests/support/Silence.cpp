#include "tests/support/Silence.h"

namespace qortest {

namespace {

// Long enough to cost nothing, short enough that a declaration is heard at once.
constexpr std::chrono::milliseconds kSlice{5};

}  // namespace

void Silence::Reset()
{
    m_expected = 0;
    m_always = false;
}

void Silence::Consume()
{
    int expected = m_expected.load();
    while (!m_always && expected > 0 && !m_expected.compare_exchange_weak(expected, expected - 1)) {
    }
}

bool Silence::Wait(std::chrono::milliseconds timeout, const std::function<bool(std::chrono::milliseconds)>& waitFor)
{
    using Clock = std::chrono::steady_clock;
    if (timeout <= std::chrono::milliseconds::zero()) return waitFor(std::chrono::milliseconds::zero());
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (Declared()) {
            // Something already there was no silence: the declaration stays for the next wait.
            if (waitFor(std::chrono::milliseconds::zero())) return true;
            Consume();
            return false;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= std::chrono::milliseconds::zero()) return false;
        if (waitFor(std::min(left, kSlice))) return true;
    }
}

}  // namespace qortest
