/*
 * Shows the progress of a parallel collection as a block of lines, one per busy slot, with
 * finished files and messages printed above it. The callbacks update a slot under one mutex and
 * then go through Redraw or PrintLine, which erase the block with Clear and write it again with
 * Draw. Those four helpers take no lock themselves and rely on the caller holding it. Clear and
 * Draw share m_nShown, which must match the lines on the screen.
 */
#include "cli/CollectConsole.h"

#include "cli/TerminalText.h"

namespace qorfm {

namespace {

// Limits the redraws caused by file progress to about ten a second; panel starts and finishes
// bypass it.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

}  // namespace

std::string PanelLabel(const CNameIpRec& panel)
{
    return panel.m_strName.empty() ? panel.GetIpText() + ":" + std::to_string(panel.m_nPort)
                                   : TerminalText(panel.m_strName);
}

// A count of zero or less still gives one slot.
CollectConsole::CollectConsole(int slots, ProgressSink sink)
    : m_sink(std::move(sink)), m_slots(static_cast<std::size_t>(slots > 0 ? slots : 1))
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
    std::fflush(m_sink.out);
}

void CollectConsole::PanelStarted(int slot, const PANEL_COLLECTION& collection)
{
    const std::lock_guard lock(m_mutex);
    // A fresh slot replaces the old one whole, so no file figures of an earlier panel in this slot
    // remain.
    Slot connecting;
    connecting.lead = PanelLabel(collection.panel) + ": connecting";
    m_slots[static_cast<std::size_t>(slot)] = std::move(connecting);
    Redraw(true);
}

void CollectConsole::FileProgress(int slot, const PANEL_COLLECTION& collection, const FILE_PROGRESS& progress)
{
    const std::lock_guard lock(m_mutex);
    Slot& s = m_slots[static_cast<std::size_t>(slot)];
    // A changed file number marks a new file: its label is built and its clock started once, while
    // later calls only update the bytes.
    if (s.nFile != progress.nFile) {
        s.lead = PanelLabel(collection.panel) + ": " + TerminalText(progress.name) + " (" +
                 std::to_string(progress.nFile) + " of " + std::to_string(progress.nFiles) + ")";
        s.nFile = progress.nFile;
        s.total = progress.size;
        s.start = m_sink.now();
    }
    s.bytes = progress.bytes;
    Redraw(false);
}

void CollectConsole::FileFinished(int slot, const PANEL_COLLECTION& collection, const COLLECTED_FILE& file)
{
    const std::lock_guard lock(m_mutex);
    Slot& s = m_slots[static_cast<std::size_t>(slot)];
    const FileFigures figures{file.bytes, file.size, std::chrono::duration<double>(m_sink.now() - s.start).count()};
    // Zero means no file is running, so the next progress call is taken as a new file, whatever
    // its number.
    s.nFile = 0;
    if (file.outcome != FileOutcome::Fetched || m_sink.mode == ProgressMode::Quiet) return;
    PrintLine(PanelLabel(collection.panel) + ": " + ArrivedText(TerminalText(file.name), figures));
}

void CollectConsole::PanelMessage(const PANEL_COLLECTION& collection, const std::string& text, PanelMessageKind kind)
{
    // Quiet mode drops notes only; other kinds of message are still printed.
    if (kind == PanelMessageKind::Note && m_sink.mode == ProgressMode::Quiet) return;
    const std::string label = PanelLabel(collection.panel);
    const std::lock_guard lock(m_mutex);
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('\n', begin);
        // Every line gets the label, so "a\nb" prints two labelled lines. On the last line end is
        // npos, and substr cuts the oversized length at the end of the text.
        PrintLine(label + ": " + TerminalText(text.substr(begin, end - begin)));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
}

void CollectConsole::PanelFinished(int slot, const PANEL_COLLECTION&)
{
    const std::lock_guard lock(m_mutex);
    // An empty lead makes Draw skip the slot, so its line disappears.
    m_slots[static_cast<std::size_t>(slot)] = Slot{};
    Redraw(true);
}

void CollectConsole::Redraw(bool now)
{
    if (m_sink.mode != ProgressMode::Terminal) return;
    if (now || m_sink.now() - m_lastDraw >= kRedrawEvery) {
        Clear();
        Draw();
    }
}

// A line above the progress lines, which are drawn again below it.
void CollectConsole::PrintLine(const std::string& line)
{
    // Clearing first puts the new line where the block began; otherwise it would land below the
    // old progress lines.
    Clear();
    std::fprintf(m_sink.out, "%s\n", line.c_str());
    Draw();
}

void CollectConsole::Clear()
{
    // Up to the first progress line, then erase to the end of the screen.
    if (m_nShown > 0) std::fprintf(m_sink.out, "\x1b[%dA\x1b[J", m_nShown);
    // Reset so that a second Clear without a Draw between them does not move up over ordinary
    // output.
    m_nShown = 0;
}

void CollectConsole::Draw()
{
    if (m_sink.mode == ProgressMode::Terminal) {
        const int columns = m_sink.columns();
        const ProgressClock::time_point now = m_sink.now();
        for (const Slot& s : m_slots) {
            if (s.lead.empty()) continue;
            const std::string line =
                s.nFile == 0
                    ? FitColumns(s.lead, columns)
                    : RunningText(s.lead, {s.bytes, s.total, std::chrono::duration<double>(now - s.start).count()},
                                  columns);
            std::fprintf(m_sink.out, "%s\n", line.c_str());
            // Counts only lines really printed, as idle slots are skipped. Clear moves up by this
            // number, which is why each line is fitted to the columns: a wrapped line would take
            // two rows.
            ++m_nShown;
        }
        // Set on forced draws and after printed lines too, so the redraw interval runs from the
        // latest draw of whatever kind.
        m_lastDraw = now;
    }
    // Also reached outside terminal mode, where it pushes out the line PrintLine has just written.
    std::fflush(m_sink.out);
}

}  // namespace qorfm
