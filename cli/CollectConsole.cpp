#include "cli/CollectConsole.h"

#include "cli/TerminalText.h"
#include "transfer/TransferProgress.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace qorfm {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

int TerminalColumns(std::FILE* out)
{
    winsize size{};
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

// At most `columns` - 1 bytes, cut before a UTF-8 continuation byte, so that the line never wraps.
std::string Fit(std::string line, int columns)
{
    const auto room = static_cast<std::size_t>(columns > 1 ? columns - 1 : 1);
    if (line.size() <= room) return line;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    line.resize(cut);
    return line;
}

}  // namespace

std::string PanelLabel(const CNameIpRec& panel)
{
    return panel.m_strName.empty() ? panel.GetIpText() + ":" + std::to_string(panel.m_nPort)
                                   : TerminalText(panel.m_strName);
}

CollectConsole::CollectConsole(int slots, bool terminal, std::FILE* out)
    : m_out(out), m_bTerminal(terminal), m_lines(static_cast<std::size_t>(slots > 0 ? slots : 1))
{
}

CollectConsole::~CollectConsole()
{
    Close();
}

void CollectConsole::Close()
{
    const std::lock_guard lock(m_mutex);
    Clear();
    std::fflush(m_out);
}

void CollectConsole::PanelStarted(int slot, const PANEL_COLLECTION& collection)
{
    SetLine(slot, PanelLabel(collection.panel) + ": connecting", true);
}

void CollectConsole::FileProgress(int slot, const PANEL_COLLECTION& collection, const FILE_PROGRESS& progress)
{
    SetLine(slot,
            PanelLabel(collection.panel) + ": file " + std::to_string(progress.nFile) + " of " +
                std::to_string(progress.nFiles) + ", " + TerminalText(progress.name) + " " +
                std::to_string(TransferPercent(progress.bytes, progress.size)) + "% " +
                std::to_string(progress.bytes) + " bytes",
            false);
}

void CollectConsole::PanelMessage(const PANEL_COLLECTION& collection, const std::string& text)
{
    const std::string label = PanelLabel(collection.panel);
    const std::lock_guard lock(m_mutex);
    Clear();
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('\n', begin);
        std::fprintf(m_out, "%s: %s\n", label.c_str(), TerminalText(text.substr(begin, end - begin)).c_str());
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    Draw();
}

void CollectConsole::PanelFinished(int slot, const PANEL_COLLECTION&)
{
    SetLine(slot, {}, true);
}

void CollectConsole::SetLine(int slot, std::string text, bool now)
{
    if (!m_bTerminal) return;
    const std::lock_guard lock(m_mutex);
    m_lines[static_cast<std::size_t>(slot)] = std::move(text);
    if (now || std::chrono::steady_clock::now() - m_lastDraw >= kRedrawEvery) {
        Clear();
        Draw();
    }
}

void CollectConsole::Clear()
{
    // Up to the first progress line, then erase to the end of the screen.
    if (m_nShown > 0) std::fprintf(m_out, "\x1b[%dA\x1b[J", m_nShown);
    m_nShown = 0;
}

void CollectConsole::Draw()
{
    if (m_bTerminal) {
        const int columns = TerminalColumns(m_out);
        for (const std::string& line : m_lines) {
            if (line.empty()) continue;
            std::fprintf(m_out, "%s\n", Fit(line, columns).c_str());
            ++m_nShown;
        }
        m_lastDraw = std::chrono::steady_clock::now();
    }
    std::fflush(m_out);
}

}  // namespace qorfm
