// The main window listing 5,000 card entries: the time from pressing Connect to a list that
// is filled and painted (a new channel, the identity query, the listing, the rows, the
// repaint of the real window), beside the bare listing of the card service (a new channel and
// ListFiles into a CDirData) in the same repetition, the first of the two alternating from one
// repetition to the next. Both against the emulated panel on loopback. Needs a display: run it
// under xvfb-run. The summary gives each side's median and minimum, and the window's time over
// the bare listing's of the same repetition as the median over the repetitions.

#include "bench/BenchUi.h"
#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "app/SettingsStore.h"
#include "bench/BenchSummary.h"
#include "card/CardFileAccess.h"
#include "dorrel/PanelServer.h"
#include "link/CommInterface.h"
#include "resources/MainWindowTemplates.h"
#include "dialog/PromptService.h"
#include "dialog/ui/WxDialogView.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"
#include "window/QorFileListDlg.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/listctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 5000;

// Settings that go nowhere: the window saves the panel on every connect.
class NoSettings final : public ISettingsStore {
public:
    std::optional<std::string> ReadString(std::string_view, std::string_view) const override { return std::nullopt; }
    std::optional<std::int32_t> ReadInt(std::string_view, std::string_view) const override { return std::nullopt; }
    void WriteString(std::string_view, std::string_view, std::string_view) override {}
    void WriteInt(std::string_view, std::string_view, std::int32_t) override {}
    std::optional<std::vector<std::string>> SubKeys(std::string_view) const override { return std::nullopt; }
    bool DeleteKey(std::string_view) override { return true; }
    void Flush() override {}
};

// The emulated panel with 5,000 files on its card, and the main window listing it, made once.
class Fixture {
public:
    Fixture() : m_loader(2, "no-version.txt")
    {
        std::string dir = (fs::temp_directory_path() / "qor-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) return;
        m_dir = dir;
        fs::create_directories(m_dir / "card");
        fs::create_directories(m_dir / "documents");
        for (int i = 0; i < kEntries; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "L%07d.CSV", i);
            std::ofstream(m_dir / "card" / name) << std::string(static_cast<std::size_t>(i % 97), 'x');
        }
        m_card = std::make_unique<qorsim::CardFolder>(m_dir / "card");
        m_server = std::make_unique<dorrel::PanelServer>(qorsim::MakeCardHandlerFactory(*m_card, {}, {}));
        std::string error;
        if (!m_server->Start("127.0.0.1", 0, error)) return;

        m_shell = std::make_unique<CAppShell>(m_loader, m_settings, m_prompts, m_dir / "documents");
        m_shell->m_panelList.Add(CNameIpRec("Bench", {127, 0, 0, 1}, m_server->GetPort()));
        m_window = std::make_unique<CQorFileListDlg>(*m_shell);
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::MainWindowTemplate(), *m_window);
        for (int i = 0; i < 100 && !m_view->Window()->IsShownOnScreen(); ++i) {
            wxMilliSleep(10);
            qorbench::Flush();
        }
        qorbench::Flush();
        m_ok = true;
    }
    ~Fixture()
    {
        m_view.reset();
        m_window.reset();
        m_server.reset();
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    bool Ok() const { return m_ok; }
    int PanelPort() const { return m_server->GetPort(); }
    CQorFileListDlg& Window() { return *m_window; }
    wxWindow& Dialog() { return *m_view->Window(); }
    qorbench::CountingPrompts& Prompts() { return m_prompts; }

private:
    fs::path m_dir;
    NoSettings m_settings;
    qorbench::CountingPrompts m_prompts{qor::MessageResult::No};
    CProgramLoader m_loader;
    std::unique_ptr<qorsim::CardFolder> m_card;
    std::unique_ptr<dorrel::PanelServer> m_server;
    std::unique_ptr<CAppShell> m_shell;
    std::unique_ptr<CQorFileListDlg> m_window;
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    bool m_ok = false;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// Entries listed by the card service alone, or -1 on failure.
int BareListing()
{
    CCommInterface comm("127.0.0.1", TheFixture().PanelPort());
    CCardFileAccess card(&comm);
    CDirData listing;
    if (!card.ListFiles(listing, "*.*")) return -1;
    return listing.GetCount();
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_ConnectToFilledListBesideBareListing(benchmark::State& state)
{
    Fixture& f = TheFixture();
    if (!f.Ok()) {
        state.SkipWithError("the emulated panel or the window did not start");
        return;
    }
    auto* list = dynamic_cast<wxListCtrl*>(f.Dialog().FindWindow(qor::main_ids::kFileList));
    // One repetition per call: the order alternates over the calls of the whole run.
    static bool windowFirst = true;
    for (auto _ : state) {
        double windowMs = 0;
        double bareMs = 0;
        const auto timeWindow = [&] {
            const auto start = Clock::now();
            f.Window().OnCommand(qor::main_ids::kConnect);
            f.Dialog().Update();
            windowMs = Milliseconds(Clock::now() - start);
            qorbench::Flush();
            return list != nullptr && list->GetItemCount() == kEntries && f.Prompts().messages == 0;
        };
        const auto timeBare = [&] {
            const auto start = Clock::now();
            const int listed = BareListing();
            bareMs = Milliseconds(Clock::now() - start);
            return listed == kEntries;
        };
        bool windowListed = false;
        bool bareListed = false;
        if (windowFirst) {
            windowListed = timeWindow();
            bareListed = timeBare();
        } else {
            bareListed = timeBare();
            windowListed = timeWindow();
        }
        windowFirst = !windowFirst;
        if (!windowListed) {
            state.SkipWithError(("the window did not list the card: " + f.Prompts().last).c_str());
            return;
        }
        if (!bareListed) {
            state.SkipWithError("the bare listing failed");
            return;
        }
        state.SetIterationTime(windowMs / 1000.0);
        state.counters["window_ms"] = windowMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["window/bare"] = windowMs / bareMs;
    }
}

}  // namespace

BENCHMARK(BM_ConnectToFilledListBesideBareListing)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!qorbench::StartToolkit(argv[0], "qor_bench_window")) return 1;
    qorbench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.Value("median", "bare_ms") > 0) {
        for (const char* statistic : {"median", "min"})
            std::printf("%-6s %d entries: Connect to a filled list %.1f ms; bare listing %.1f ms\n", statistic, kEntries,
                        reporter.Value(statistic, "window_ms"), reporter.Value(statistic, "bare_ms"));
        std::printf("window/bare of the same repetition, the median: %.2f\n", reporter.Value("median", "window/bare"));
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
