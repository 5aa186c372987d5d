#pragma once
// One connection's view of the emulated panel: the identity, the file commands (143) and
// the file packets (128). The open file and a listing in progress belong to the connection;
// everything that changes the card goes through the shared CardFolder.

#include "dorrel/PanelServer.h"
#include "sim/CardFolder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qorsim {

struct PanelIdentity {
    // Type 186 with firmware k20 and build 200 offers file commands, file access and the data-log view.
    std::uint8_t type = 186;
    char firmwareLetter = 'k';
    std::uint8_t firmwareNumber = 20;
    std::uint32_t build = 200;
};

// Card-level faults on request.
struct CardFaults {
    static constexpr std::size_t kFullRead = 254;
    static constexpr std::size_t kEndless = static_cast<std::size_t>(-1);

    std::uint8_t cardStatus = 0;  // card status byte of every packet reply; 128 to 136 refuse the packet
    // Names (any case) whose delete and rename packets answer with the result code; their file
    // commands (delete, rename, backup) fail with a file system error.
    std::vector<std::pair<std::string, std::uint8_t>> namedResults{};
    std::size_t readSize = kFullRead;  // at most this many bytes per read
    // The open reports every file this many bytes shorter than it is (but at least 1 byte long);
    // the reads still bring all of it.
    std::uint32_t openShortBy = 0;
    // Made-up entries that a command listing sends after the card's own; kEndless never ends.
    std::size_t extraEntries = 0;
};

class CardSession {
public:
    static constexpr std::uint8_t kIdentityMessage = 18;
    static constexpr std::uint8_t kFileCommandMessage = 143;
    static constexpr std::uint8_t kFilePacketMessage = 128;

    CardSession(CardFolder& card, const PanelIdentity& identity, const CardFaults& faults);

    dorrel::PanelReply Handle(std::uint8_t code, std::span<const std::uint8_t> data);

private:
    dorrel::PanelReply FileCommand(std::span<const std::uint8_t> data);
    dorrel::PanelReply FilePacket(std::span<const std::uint8_t> data);
    dorrel::PanelReply ListPacket(std::span<const std::uint8_t> payload, std::uint8_t status);
    std::vector<std::uint8_t> PacketReply(std::uint8_t status, std::vector<std::uint8_t> body) const;
    const std::uint8_t* NamedResult(std::string_view name) const;

    CardFolder& m_card;
    PanelIdentity m_identity;
    CardFaults m_faults;
    std::unique_ptr<OpenCardFile> m_file;
    std::vector<CardEntry> m_listing;
    std::size_t m_nextEntry = 0;
    std::size_t m_extraSent = 0;
    bool m_listActive = false;
};

// Makes a CardSession for each connection of a dorrel::PanelServer. `card` must outlive the server.
dorrel::PanelServer::HandlerFactory MakeCardHandlerFactory(CardFolder& card, PanelIdentity identity, CardFaults faults);

}  // namespace qorsim
