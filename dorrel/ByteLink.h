#pragma once
// The byte stream under the transport: a TCP connection in the program, a fake in tests.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dorrel {

enum class LinkStatus { Ok, TimedOut, Closed, Failed };

struct LinkResult {
    LinkStatus status = LinkStatus::Ok;
    std::size_t bytes = 0;  // bytes moved when status is Ok
    int systemError = 0;    // errno of the failing call, 0 when none
    std::string detail;     // one line for the user's message box, empty on success
};

class IByteLink {
public:
    virtual ~IByteLink() = default;
    // Opens a connection to an IPv4 address; any open connection is closed first.
    virtual LinkResult Connect(std::string_view ip, std::uint16_t port, std::chrono::milliseconds timeout) = 0;
    // Sends every byte or fails.
    virtual LinkResult Send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) = 0;
    // Waits up to `timeout` for at least one byte and returns what is there, at most buffer.size().
    virtual LinkResult Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    // False when the peer has closed or reset an open connection (checked without waiting).
    virtual bool ProbeAlive() = 0;
};

}  // namespace dorrel
