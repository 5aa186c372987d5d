#pragma once
// What `qorfm collect` shows while it runs: each panel's messages on standard error, every
// line led by the panel's name, and, when standard error is a terminal, one progress line per
// running panel below them. Called from the collectors' threads.

#include "collect/PanelCollector.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace qorfm {

class CollectConsole final : public ICollectObserver {
public:
    CollectConsole(int slots, bool terminal, std::FILE* out = stderr);
    ~CollectConsole() override;
    CollectConsole(const CollectConsole&) = delete;
    CollectConsole& operator=(const CollectConsole&) = delete;

    void PanelStarted(int slot, const PANEL_COLLECTION& collection) override;
    void FileProgress(int slot, const PANEL_COLLECTION& collection, const FILE_PROGRESS& progress) override;
    void PanelMessage(const PANEL_COLLECTION& collection, const std::string& text) override;
    void PanelFinished(int slot, const PANEL_COLLECTION& collection) override;

    // Takes the progress lines away, before the summary.
    void Close();

private:
    void SetLine(int slot, std::string text, bool now);
    void Clear();
    void Draw();

    std::mutex m_mutex;
    std::FILE* m_out;
    bool m_bTerminal;
    std::vector<std::string> m_lines;  // per slot; empty while the slot is idle
    int m_nShown = 0;                  // progress lines on the screen, above the cursor
    std::chrono::steady_clock::time_point m_lastDraw{};
};

// A panel's name as the console shows it, or its address when it has none.
std::string PanelLabel(const CNameIpRec& panel);

}  // namespace qorfm
