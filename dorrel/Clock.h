#pragma once

#include <chrono>

namespace dorrel {

// Monotonic time source; tests substitute a fake to drive time-outs without waiting.
class IClock {
public:
    using Millis = std::chrono::milliseconds;
    virtual ~IClock() = default;
    virtual Millis Now() = 0;
};

class SteadyClock final : public IClock {
public:
    Millis Now() override;
    static SteadyClock& Instance();
};

}  // namespace dorrel
