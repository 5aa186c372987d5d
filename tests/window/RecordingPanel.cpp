/*
 * Runs an emulated panel on a loopback port and keeps a copy of each request before answering it.
 * A request passes the forced failures, then the replacement listing, then the simulated card
 * session, and the first that applies gives the reply. The handler and the test share the recorded
 * requests, the raw entries and the failures, so one mutex guards them. The card itself is a
 * folder under a temporary root, which tests fill and inspect directly.
 */
#include "tests/window/RecordingPanel.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qortest {

namespace {

constexpr std::uint8_t kFileCommand = 143;
constexpr std::uint8_t kListBegin = 6;
constexpr std::uint8_t kListNext = 7;

// The buffer starts as a zero byte, the name and its closing NUL. The size follows, high byte
// first, then hour, minute, second, day and month, and last the year, high byte first: 2021 goes
// out as 07 E5.
std::vector<std::uint8_t> EntryReply(const RawListEntry& e)
{
    std::vector<std::uint8_t> r(e.name.size() + 2, 0);
    std::copy(e.name.begin(), e.name.end(), r.begin() + 1);
    for (int shift = 24; shift >= 0; shift -= 8) r.push_back(static_cast<std::uint8_t>(e.size >> shift));
    for (int v : {e.hour, e.minute, e.second, e.day, e.month}) r.push_back(static_cast<std::uint8_t>(v));
    r.push_back(static_cast<std::uint8_t>(e.year >> 8));
    r.push_back(static_cast<std::uint8_t>(e.year));
    return r;
}

}  // namespace

std::vector<std::string> PanelRequest::Texts() const
{
    std::vector<std::string> texts;
    std::string current;
    // Index 0 holds the sub-command. Two NULs in a row give an empty text, while a last text
    // without a NUL is kept only if it has characters.
    for (std::size_t i = 1; i < data.size(); ++i) {
        if (data[i] == 0) {
            texts.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (!current.empty()) texts.push_back(current);
    return texts;
}

RecordingPanel::RecordingPanel(qorsim::PanelIdentity identity, qorsim::CardFaults faults)
{
    fs::create_directory(m_root.Path() / "card");
    m_card = std::make_unique<qorsim::CardFolder>(m_root.Path() / "card");
    m_server = std::make_unique<dorrel::PanelServer>([this, identity, faults] {
        auto session = std::make_shared<qorsim::CardSession>(*m_card, identity, faults);
        return [this, session](std::uint8_t code, std::span<const std::uint8_t> data) {
            return Handle(*session, code, data);
        };
    });
    std::string error;
    if (!m_server->Start("127.0.0.1", 0, error)) throw std::runtime_error(error);
}

RecordingPanel::~RecordingPanel()
{
    // The handler uses the mutex and the lists, which are declared after m_server and so destroyed
    // before it; the server has to stop first.
    m_server->Stop();
}

dorrel::PanelReply RecordingPanel::Handle(qorsim::CardSession& session, std::uint8_t code,
                                          std::span<const std::uint8_t> data)
{
    std::lock_guard lock(m_mutex);
    // Recorded before a reply is chosen, so commands that are made to fail are counted too.
    m_requests.push_back({code, std::vector<std::uint8_t>(data.begin(), data.end())});
    if (code == kFileCommand && !data.empty()) {
        if (auto it = m_failures.find(data[0]); it != m_failures.end()) return {it->second, {}};
        if (m_rawListing && data[0] == kListBegin) {
            m_nextRaw = 0;
            return {0, {0}};
        }
        if (m_rawListing && data[0] == kListNext) {
            // Past the last entry the reply is a single zero byte, and asking again gives the same
            // reply until a new listing begins.
            if (m_nextRaw >= m_rawListing->size()) return {0, {0}};
            return {0, EntryReply((*m_rawListing)[m_nextRaw++])};
        }
    }
    return session.Handle(code, data);
}

fs::path RecordingPanel::Path(std::string_view name) const
{
    return m_root.Path() / "card" / std::string(name);
}

void RecordingPanel::Write(std::string_view name, std::string_view content) const
{
    std::ofstream out(Path(name), std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + Path(name).string());
}

bool RecordingPanel::Exists(std::string_view name) const
{
    return fs::exists(Path(name));
}

void RecordingPanel::ListRaw(std::vector<RawListEntry> entries)
{
    std::lock_guard lock(m_mutex);
    m_rawListing = std::move(entries);
}

void RecordingPanel::FailFileCommand(std::uint8_t subCommand, std::uint8_t status)
{
    std::lock_guard lock(m_mutex);
    m_failures[subCommand] = status;
}

std::vector<PanelRequest> RecordingPanel::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<PanelRequest> RecordingPanel::FileCommands(std::uint8_t subCommand) const
{
    std::vector<PanelRequest> matching;
    for (const PanelRequest& r : Requests())
        if (r.code == kFileCommand && r.SubCommand() == subCommand) matching.push_back(r);
    return matching;
}

void RecordingPanel::ClearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

}  // namespace qortest
