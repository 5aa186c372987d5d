#pragma once
// Where a record read reports how far it got: the viewer's progress dialog, or a line on a
// terminal. SetProgressPos is called once per chunk read, so a window can dispatch one
// pending event there and stay responsive; the read then asks whether to stop.

#include <cstdint>
#include <string_view>

class IReadProgress {
public:
    virtual ~IReadProgress() = default;

    virtual void SetProgressRange(std::uint32_t lower, std::uint32_t upper) = 0;
    virtual void SetProgressPos(std::uint32_t pos) = 0;
    virtual void SetStatusText(std::string_view text) = 0;
    // Asked after every chunk: true ends the read there, keeping what it read.
    virtual bool StopRequested() const { return false; }
};
