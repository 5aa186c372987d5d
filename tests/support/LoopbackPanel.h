#pragma once
// A panel on 127.0.0.1 with a free port, answering through a handler the test sets.

#include "dorrel/PanelServer.h"

#include <memory>
#include <mutex>

namespace qortest {

class LoopbackPanel {
public:
    explicit LoopbackPanel(dorrel::FaultPlan faults = {});
    ~LoopbackPanel();

    void SetHandler(dorrel::PanelHandler handler);
    // Answers message 18 with these bytes, anything else with an empty reply.
    void SetIdentity(std::vector<std::uint8_t> identity);
    int Port() const { return m_server->GetPort(); }
    dorrel::PanelServer& Server() { return *m_server; }

private:
    std::shared_ptr<std::mutex> m_mutex = std::make_shared<std::mutex>();
    std::shared_ptr<dorrel::PanelHandler> m_handler = std::make_shared<dorrel::PanelHandler>();
    std::unique_ptr<dorrel::PanelServer> m_server;
};

// An identity block: type, firmware letter and number, build.
std::vector<std::uint8_t> IdentityBlock(std::uint8_t type, char letter, std::uint8_t number, std::uint32_t build,
                                        std::size_t size = 52);

}  // namespace qortest
