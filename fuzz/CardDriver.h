#pragma once
// The card service's operations as the program runs them, with the promises each makes about
// what it parsed checked after it. Shared by the card fuzz target and the seed maker, which
// runs them against the emulated panel.

#include <cstdint>
#include <vector>

class CCommInterface;

namespace qorfuzz {

enum class CardOperation : std::uint8_t {
    Connect,  // identity and type check, then the listing of the panel's family, as Connect does
    ListByCommands,
    ListByPackets,
    ReadFile,  // open, reads to the end, close, as a copy by card reads does
    DeleteByPacket,
    RenameByPacket,
    DeleteByCommands,
    RenameAndBackup,
    Count
};

// `delivered` holds every byte the panel has sent on the channel so far.
void RunCardOperation(CardOperation operation, CCommInterface& comm, const std::vector<std::uint8_t>& delivered);

}  // namespace qorfuzz
