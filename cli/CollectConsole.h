#pragma once
// What `qorfm collect` shows while it runs: each panel's messages on standard error, every
// line led by the panel's name, and a line for every file that arrived. When standard error
// is a terminal, one progress line per running panel below them, redrawn at most ten times a
// second. Quiet: errors only. Called from the collectors' threads.

#include "cli/ProgressLine.h"
#include "collect/PanelCollector.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qorfm {

class CollectConsole final : public ICollectObserver {
public:
    CollectConsole(int slots, ProgressSink sink);
    ~CollectConsole() override;
    CollectConsole(const CollectConsole&) = delete;
    CollectConsole& operator=(const CollectConsole&) = delete;

    void PanelStarted(int slot, const PANEL_COLLECTION& collection) override;
    void FileProgress(int slot, const PANEL_COLLECTION& collection, const FILE_PROGRESS& progress) override;
    void FileFinished(int slot, const PANEL_COLLECTION& collection, const COLLECTED_FILE& file) override;
    void PanelMessage(const PANEL_COLLECTION& collection, const std::string& text, PanelMessageKind kind) override;
    void PanelFinished(int slot, const PANEL_COLLECTION& collection) override;

    // Takes the progress lines away, before the summary.
    void Close();

private:
    // What a running panel's line shows: its state, or its file with the figures.
    struct Slot {
        std::string lead;  // empty while the slot is idle
        int nFile = 0;     // the file whose figures follow the lead; 0 for none
        std::optional<std::int64_t> total;
        std::int64_t bytes = 0;
        ProgressClock::time_point start{};
    };

    void Redraw(bool now);
    void PrintLine(const std::string& line);
    void Clear();
    void Draw();

    std::mutex m_mutex;
    ProgressSink m_sink;
    std::vector<Slot> m_slots;
    int m_nShown = 0;  // progress lines on the screen, above the cursor
    ProgressClock::time_point m_lastDraw{};
};

// A panel's name as the console shows it, or its address when it has none.
std::string PanelLabel(const CNameIpRec& panel);

}  // namespace qorfm
