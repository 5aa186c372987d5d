#pragma once
// The system's UDP sockets, with a trap: when the TFTP client asks for its socket, which it
// does after the file it is to fill has been made, every file of `folder` whose name
// `matches` is swapped for a symbolic link to `victim`, as someone with access to that folder
// could do between the making of a file and its use.

#include "tftp/UdpSockets.h"

#include <filesystem>
#include <functional>
#include <string>

namespace qortest {

class LinkPlantingSockets final : public IUdpSockets {
public:
    LinkPlantingSockets(std::filesystem::path folder, std::function<bool(const std::string&)> matches,
                        std::filesystem::path victim)
        : m_folder(std::move(folder)), m_matches(std::move(matches)), m_victim(std::move(victim))
    {
    }

    UDP_SOCKET Socket() override
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            if (!m_matches(entry.path().filename().string())) continue;
            std::filesystem::remove(entry.path());
            std::filesystem::create_symlink(m_victim, entry.path());
            ++m_planted;
        }
        return SystemUdpSockets().Socket();
    }
    int SendTo(UDP_SOCKET s, std::span<const std::uint8_t> bytes, const IPV4_ENDPOINT& to) override
    {
        return SystemUdpSockets().SendTo(s, bytes, to);
    }
    UdpWait Select(UDP_SOCKET s, std::chrono::milliseconds timeout) override
    {
        return SystemUdpSockets().Select(s, timeout);
    }
    int RecvFrom(UDP_SOCKET s, std::span<std::uint8_t> buffer, IPV4_ENDPOINT& from) override
    {
        return SystemUdpSockets().RecvFrom(s, buffer, from);
    }
    void CloseSocket(UDP_SOCKET s) override { SystemUdpSockets().CloseSocket(s); }

    int Planted() const { return m_planted; }

private:
    std::filesystem::path m_folder;
    std::function<bool(const std::string&)> m_matches;
    std::filesystem::path m_victim;
    int m_planted = 0;
};

}  // namespace qortest
