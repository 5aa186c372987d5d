#pragma once
// Parsing of the list entries the two card request families carry. Both read missing bytes
// at the end of short data as 0 and never read past the data.

#include "card/DirData.h"

#include <cstdint>
#include <span>

// One entry of file command 7: the reply data after its status byte.
DIR_DATA ParseCommandListEntry(std::span<const std::uint8_t> data);

// One entry of a file packet "next listing entry" reply: the whole reply, header included.
DIR_DATA ParsePacketListEntry(std::span<const std::uint8_t> reply);
