#pragma once

#include "dorrel/ByteLink.h"

#include <optional>

namespace dorrel {

// IByteLink over a TCP socket with Nagle off (the protocol is strict request/reply).
class TcpByteLink final : public IByteLink {
public:
    TcpByteLink() = default;
    ~TcpByteLink() override;
    TcpByteLink(const TcpByteLink&) = delete;
    TcpByteLink& operator=(const TcpByteLink&) = delete;

    LinkResult Connect(std::string_view ip, std::uint16_t port, std::chrono::milliseconds timeout) override;
    LinkResult Send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) override;
    LinkResult Receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
    void Disconnect() override;
    bool IsConnected() const override { return m_fd >= 0; }
    bool ProbeAlive() override;

private:
    int m_fd = -1;
    std::optional<std::chrono::milliseconds> m_receiveWait;  // SO_RCVTIMEO as last set
};

}  // namespace dorrel
