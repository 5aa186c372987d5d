/*
 * Reads the steady clock, which changes of the system time don't move, in whole milliseconds.
 */
#include "dorrel/Clock.h"

namespace dorrel {

IClock::Millis SteadyClock::Now()
{
    return std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now().time_since_epoch());
}

SteadyClock& SteadyClock::Instance()
{
    static SteadyClock clock;
    return clock;
}

}  // namespace dorrel
