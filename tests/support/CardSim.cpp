/*
 * Ties a served card to the life of one object: the constructor makes the folder, then the card on
 * it, then the server, and the destructor stops the server before the members go. Tests reach the
 * same files directly on disk, without passing through the server.
 */
#include "tests/support/CardSim.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qortest {

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "qor-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so the path is taken from the buffer
    // afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_path, ec);
}

CardSim::CardSim(qorsim::CardFaults cardFaults, dorrel::FaultPlan faults, qorsim::PanelIdentity identity)
{
    fs::create_directory(m_root.Path() / "card");
    m_card = std::make_unique<qorsim::CardFolder>(m_root.Path() / "card");
    m_server = std::make_unique<dorrel::PanelServer>(qorsim::MakeCardHandlerFactory(*m_card, identity, cardFaults),
                                                     faults);
    std::string error;
    if (!m_server->Start("127.0.0.1", 0, error)) throw std::runtime_error(error);
}

CardSim::~CardSim()
{
    m_server->Stop();
}

fs::path CardSim::Path(std::string_view name) const
{
    return m_root.Path() / "card" / std::string(name);
}

void CardSim::Write(std::string_view name, std::string_view content) const
{
    std::ofstream out(Path(name), std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + Path(name).string());
}

std::string CardSim::Read(std::string_view name) const
{
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    // A missing file reads as empty text; Exists tells the two apart.
    s << in.rdbuf();
    return s.str();
}

bool CardSim::Exists(std::string_view name) const
{
    std::error_code ec;
    // The link itself is examined, so a dangling one counts as existing.
    return fs::exists(fs::symlink_status(Path(name), ec));
}

CSerialComm QuickTransport(std::chrono::milliseconds reply)
{
    CSerialComm t;
    t.SetTimeouts({std::chrono::milliseconds(1000), reply, 1});
    return t;
}

}  // namespace qortest
