#pragma once
// The emulated panel's card in-process: a fresh temporary folder served on 127.0.0.1 with a
// free port, with card and transport faults as the test asks.

#include "dorrel/PanelServer.h"
#include "dorrel/SerialComm.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qortest {

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class CardSim {
public:
    explicit CardSim(qorsim::CardFaults cardFaults = {}, dorrel::FaultPlan faults = {},
                     qorsim::PanelIdentity identity = {});
    ~CardSim();

    int Port() const { return m_server->GetPort(); }
    dorrel::PanelServer& Server() { return *m_server; }
    // The card folder; tests put files in it and look at what the panel did.
    std::filesystem::path Path(std::string_view name = {}) const;
    void Write(std::string_view name, std::string_view content) const;
    std::string Read(std::string_view name) const;
    bool Exists(std::string_view name) const;

private:
    TempFolder m_root;  // holds the card folder and an "outside" sibling for escape attempts
    std::unique_ptr<qorsim::CardFolder> m_card;
    std::unique_ptr<dorrel::PanelServer> m_server;
};

// A transport with a short reply wait, for tests whose panel stays silent: only a wait that
// must run out may be short, so that no test depends on how fast an answer comes.
CSerialComm QuickTransport(std::chrono::milliseconds reply);

}  // namespace qortest
