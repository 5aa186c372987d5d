#pragma once
// The emulated panel on loopback with a card folder, recording every request it answers; its
// card listing can be replaced by raw entries (any bytes a broken panel might send), and a
// file command can be made to fail.

#include "dorrel/PanelServer.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"
#include "tests/support/CardSim.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qortest {

struct RawListEntry {
    std::string name;  // sent as it is, up to a NUL
    std::uint32_t size = 0;
    int year = 2021, month = 2, day = 28, hour = 13, minute = 45, second = 9;
};

struct PanelRequest {
    std::uint8_t code = 0;
    std::vector<std::uint8_t> data;

    // For a file command (143): the sub-command and the NUL-separated texts after it.
    std::uint8_t SubCommand() const { return data.empty() ? 0 : data[0]; }
    std::vector<std::string> Texts() const;
};

class RecordingPanel {
public:
    explicit RecordingPanel(qorsim::PanelIdentity identity = {}, qorsim::CardFaults faults = {});
    ~RecordingPanel();
    RecordingPanel(const RecordingPanel&) = delete;
    RecordingPanel& operator=(const RecordingPanel&) = delete;

    int Port() const { return m_server->GetPort(); }
    void Write(std::string_view name, std::string_view content) const;
    bool Exists(std::string_view name) const;
    std::filesystem::path Path(std::string_view name = {}) const;

    // File command listings answer these entries instead of the card's.
    void ListRaw(std::vector<RawListEntry> entries);
    // The file command `subCommand` answers with this error status from now on.
    void FailFileCommand(std::uint8_t subCommand, std::uint8_t status);

    std::vector<PanelRequest> Requests() const;
    // The file commands (143) with this sub-command, in order.
    std::vector<PanelRequest> FileCommands(std::uint8_t subCommand) const;
    void ClearRequests();

private:
    dorrel::PanelReply Handle(qorsim::CardSession& session, std::uint8_t code, std::span<const std::uint8_t> data);

    TempFolder m_root;
    std::unique_ptr<qorsim::CardFolder> m_card;
    std::unique_ptr<dorrel::PanelServer> m_server;
    mutable std::mutex m_mutex;
    std::vector<PanelRequest> m_requests;
    std::optional<std::vector<RawListEntry>> m_rawListing;
    std::size_t m_nextRaw = 0;
    std::map<std::uint8_t, std::uint8_t> m_failures;
};

}  // namespace qortest
