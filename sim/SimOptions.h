#pragma once
// Command-line options of qor-panel-sim.

#include "dorrel/PanelServer.h"
#include "sim/CardSession.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace qorsim {

struct SimOptions {
    std::string listen = "127.0.0.1";
    std::uint16_t port = 10001;
    std::uint16_t tftpPort = 69;  // 0: no TFTP server
    bool tftpPortGiven = false;
    std::filesystem::path card;
    PanelIdentity identity;
    dorrel::FaultPlan faults;
    CardFaults cardFaults;
    // A data-log file on the card, relative to its folder, that grows by a record every growEvery.
    std::filesystem::path growLog;
    std::chrono::milliseconds growEvery{1000};
};

// False with the reason in `error` for an unknown option, a bad value or a missing --card.
bool ParseSimOptions(std::span<const std::string> args, SimOptions& options, std::string& error);

const char* SimUsage();

}  // namespace qorsim
