// A collection from eight emulated panels on loopback, each answering every request 5 ms
// late (a slow plant network) and each with five logs of 20 kB, collected with eight jobs and
// with one. Each repetition runs both back to back, in alternating order, into empty folders,
// so that they see the same load on a shared machine; the summary gives both times and how
// many times faster eight jobs are (median and minimum over the repetitions).

#include "bench/BenchSummary.h"
#include "collect/Collection.h"
#include "dorrel/PanelServer.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Times log collection from emulated panels that run inside this same process. One shared fixture
// writes the logs under a temporary folder, starts a server for each panel and holds the panel
// list. TimeCollection clears the target, collects from that list and returns seconds, with 0 as
// the failure mark that the benchmark body checks before it divides. The body stores both times
// and their ratio as counters, and main reads them back from the reporter by name, so the names
// must match in both places.
constexpr unsigned kPanels = 8;
constexpr unsigned kLogsPerPanel = 5;
constexpr std::size_t kLogSize = 20 * 1024;
constexpr std::chrono::milliseconds kReplyDelay{5};

// Counts what arrived; nothing is shown.
class QuietObserver final : public ICollectObserver {
public:
    void PanelStarted(int, const PANEL_COLLECTION&) override {}
    void FileProgress(int, const PANEL_COLLECTION&, const FILE_PROGRESS&) override {}
    void FileFinished(int, const PANEL_COLLECTION&, const COLLECTED_FILE&) override {}
    // Goes to stderr, apart from the summary that main prints on stdout.
    void PanelMessage(const PANEL_COLLECTION&, const std::string& text, PanelMessageKind) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    void PanelFinished(int, const PANEL_COLLECTION&) override {}
};

// The constructor returns early when a step fails, which leaves m_ok false; the object still
// counts as built, so the destructor runs and clears up what was made.
class Fixture {
public:
    Fixture()
    {
        std::string dir = (fs::temp_directory_path() / "qor-bench-XXXXXX").string();
        // mkdtemp fills in the X's in place. On failure m_dir stays empty, and the destructor then
        // removes nothing.
        if (!::mkdtemp(dir.data())) return;
        m_dir = dir;
        dorrel::FaultPlan slow;
        slow.replyDelay = kReplyDelay;
        std::vector<char> bytes(kLogSize);
        for (unsigned p = 0; p < kPanels; ++p) {
            const fs::path card = m_dir / ("card" + std::to_string(p));
            fs::create_directories(card);
            for (unsigned f = 0; f < kLogsPerPanel; ++f) {
                // The cast keeps the low byte. At i = 0 the value is p * 7 + f, and f stays below
                // 7, so the 40 files all start with different bytes: panel 1, log 2 starts with 9.
                for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131u + p * 7u + f);
                // The temporary stream closes at the end of this statement, so the log is complete
                // before the panel's server starts.
                std::ofstream(card / ("LOG" + std::to_string(f) + ".CSV"), std::ios::binary)
                    .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            // Held by pointer so that the folder keeps its address while the vector grows; the
            // handler factory below is given a reference to it.
            m_cards.push_back(std::make_unique<qorsim::CardFolder>(card));
            m_servers.push_back(
                std::make_unique<dorrel::PanelServer>(qorsim::MakeCardHandlerFactory(*m_cards.back(), {}, {}), slow));
            std::string error;
            // Port 0 lets the system pick a free port, so the real number can be read only after
            // the start.
            if (!m_servers.back()->Start("127.0.0.1", 0, error)) return;
            m_panels.emplace_back("Line " + std::to_string(p + 1), std::array<std::uint8_t, 4>{127, 0, 0, 1},
                                  m_servers.back()->GetPort());
        }
        m_ok = true;
    }
    ~Fixture()
    {
        // The servers go before the files they serve are deleted; left to member destruction, they
        // would outlive the folder.
        m_servers.clear();
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    bool Ok() const { return m_ok; }
    const std::vector<CNameIpRec>& Panels() const { return m_panels; }
    fs::path Target() const { return m_dir / "collected"; }

private:
    fs::path m_dir;
    std::vector<std::unique_ptr<qorsim::CardFolder>> m_cards;
    std::vector<std::unique_ptr<dorrel::PanelServer>> m_servers;
    std::vector<CNameIpRec> m_panels;
    bool m_ok = false;
};

Fixture& TheFixture()
{
    // Built at the first call, which is the Ok() check in the benchmark, so the setup falls
    // outside the measured time.
    static Fixture fixture;
    return fixture;
}

// One whole collection into an empty folder; 0 when a file did not arrive.
double TimeCollection(int jobs)
{
    std::error_code ec;
    fs::remove_all(TheFixture().Target(), ec);
    COLLECT_OPTIONS options;
    options.to = TheFixture().Target();
    options.nJobs = jobs;
    QuietObserver observer;
    const std::atomic<bool> stop{false};
    CCollection collection(options, observer, stop);
    // Only Run is timed; clearing the target and building the collection come before.
    const auto start = Clock::now();
    const std::vector<PANEL_COLLECTION> results = collection.Run(TheFixture().Panels());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Each panel must deliver 5 * 20480 = 102400 bytes, so a short collection cannot pass as a
    // fast one.
    for (const PANEL_COLLECTION& r : results)
        if (r.result != PanelResult::Ok || r.bytes != static_cast<std::int64_t>(kLogsPerPanel * kLogSize)) {
            std::fprintf(stderr, "%s: %s\n", r.panel.m_strName.c_str(), r.reason.c_str());
            return 0;
        }
    // The loop above accepts an empty result list, so the number of panels is checked too.
    return results.size() == kPanels ? seconds : 0;
}

void BM_CollectWithEightJobsBesideOne(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the emulated panels did not start");
        return;
    }
    bool eightFirst = true;
    for (auto _ : state) {
        double eight = 0;
        double one = 0;
        if (eightFirst) {
            eight = TimeCollection(8);
            one = TimeCollection(1);
        } else {
            one = TimeCollection(1);
            eight = TimeCollection(8);
        }
        eightFirst = !eightFirst;
        if (eight == 0 || one == 0) {
            state.SkipWithError("a collection failed");
            return;
        }
        // The reported time is that of eight jobs alone, in seconds; the run with one job shows
        // only in the counters.
        state.SetIterationTime(eight);
        state.counters["jobs8_s"] = eight;
        state.counters["jobs1_s"] = one;
        state.counters["speedup"] = one / eight;
    }
}

}  // namespace

BENCHMARK(BM_CollectWithEightJobsBesideOne)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qorbench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* statistic : {"median", "min"}) {
        const double eight = reporter.Value(statistic, "jobs8_s");
        const double one = reporter.Value(statistic, "jobs1_s");
        if (eight <= 0 || one <= 0) continue;
        std::printf("%-6s --jobs 8 %.3f s, --jobs 1 %.3f s\n", statistic, eight, one);
    }
    // Takes the median of the ratios, not the ratio of the medians: pairs of 1 and 6 s, 2 and 10
    // s, 3 and 9 s give 6, 5 and 3, so 5, where the medians 2 and 9 would give 4.5.
    if (reporter.Value("median", "jobs8_s") > 0)
        std::printf("median of the paired repetitions: --jobs 8 is %.1f times as fast as --jobs 1 (target: at least 5)\n",
                    reporter.Value("median", "speedup"));
    return 0;
}
