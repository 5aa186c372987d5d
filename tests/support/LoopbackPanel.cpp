/*
 * Runs a panel server on the loopback address whose answers a test can change while it is running.
 * The server's callbacks share the handler and its mutex with this object and look the handler up
 * afresh for each message, so a new one also applies to connections already open. SetIdentity is a
 * ready-made handler put in through SetHandler.
 */
#include "tests/support/LoopbackPanel.h"

#include <stdexcept>

namespace qortest {

LoopbackPanel::LoopbackPanel(dorrel::FaultPlan faults)
{
    auto mutex = m_mutex;
    auto handler = m_handler;
    m_server = std::make_unique<dorrel::PanelServer>(
        [mutex, handler] {
            return [mutex, handler](std::uint8_t code, std::span<const std::uint8_t> data) {
                // The lock is held while the handler runs, so a handler must not call SetHandler
                // or SetIdentity: the mutex is not recursive.
                std::lock_guard lock(*mutex);
                return *handler ? (*handler)(code, data) : dorrel::PanelReply{};
            };
        },
        faults);
    std::string error;
    if (!m_server->Start("127.0.0.1", 0, error)) throw std::runtime_error(error);
}

LoopbackPanel::~LoopbackPanel()
{
    m_server->Stop();
}

void LoopbackPanel::SetHandler(dorrel::PanelHandler handler)
{
    std::lock_guard lock(*m_mutex);
    *m_handler = std::move(handler);
}

void LoopbackPanel::SetIdentity(std::vector<std::uint8_t> identity)
{
    SetHandler([identity](std::uint8_t code, std::span<const std::uint8_t>) {
        return code == 18 ? dorrel::PanelReply{0, identity} : dorrel::PanelReply{};
    });
}

std::vector<std::uint8_t> IdentityBlock(std::uint8_t type, char letter, std::uint8_t number, std::uint32_t build,
                                        std::size_t size)
{
    // At least 52 bytes are made so that the writes up to index 51 fit; the resize below then cuts
    // a shorter block to the size asked for.
    std::vector<std::uint8_t> b(std::max<std::size_t>(size, 52), 0);
    b[0] = type;
    b[4] = static_cast<std::uint8_t>(letter);
    b[5] = number;
    // Low byte first: build 0x01020304 puts 04 03 02 01 at 48 to 51.
    for (int i = 0; i < 4; ++i) b[48 + i] = static_cast<std::uint8_t>(build >> (8 * i));
    b.resize(size);
    return b;
}

}  // namespace qortest
