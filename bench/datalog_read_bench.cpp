// Reading all 150,000 records of the demonstration card's DATALOG.CSV from the emulated panel
// on loopback through the data-log reader (open with its header, the read request's refresh,
// one block of every record split into the cache), against the bare card-read loop over the
// same file (open, reads of at most 254 bytes, close). Each repetition runs both back to back,
// in alternating order, so that they see the same load on a shared machine; the reader runs
// once without progress (qorfm on a pipe) and once reporting it after every read, formatted
// as the viewer's progress dialog shows it. The summary gives the reader's rate as a share of
// the bare rate, median and minimum over the repetitions.

#include "bench/BenchSummary.h"
#include "card/CardFileAccess.h"
#include "datalog/DataLogSource.h"
#include "datalog/ReadProgress.h"
#include "datalog/ViewerSession.h"
#include "dorrel/PanelServer.h"
#include "link/CommInterface.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"
#include "sim/DemoCard.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kName = "DATALOG.CSV";
constexpr double kMiB = 1024.0 * 1024.0;

// What the progress dialog keeps: the range, the position and the status text.
class DialogLikeProgress final : public IReadProgress {
public:
    void SetProgressRange(std::uint32_t, std::uint32_t upper) override { m_nUpper = upper; }
    void SetProgressPos(std::uint32_t pos) override { m_nPos = pos; }
    void SetStatusText(std::string_view text) override { m_strStatus.assign(text); }

private:
    std::uint32_t m_nUpper = 0;
    std::uint32_t m_nPos = 0;
    std::string m_strStatus;
};

// The emulated panel with the demonstration log on its card, made once.
class Fixture {
public:
    Fixture()
    {
        std::string dir = (fs::temp_directory_path() / "qor-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) return;
        m_dir = dir;
        for (const qorsim::DemoLog& log : qorsim::DemoLogs())
            if (log.name == kName) {
                m_records = log.records;
                const std::string text = qorsim::DemoLogText(log);
                m_size = text.size();
                std::ofstream(m_dir / kName, std::ios::binary)
                    .write(text.data(), static_cast<std::streamsize>(text.size()));
            }
        m_card = std::make_unique<qorsim::CardFolder>(m_dir);
        m_server = std::make_unique<dorrel::PanelServer>(qorsim::MakeCardHandlerFactory(*m_card, {}, {}));
        std::string error;
        m_ok = m_records > 0 && m_server->Start("127.0.0.1", 0, error);
    }
    ~Fixture()
    {
        m_server.reset();
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    bool Ok() const { return m_ok; }
    int Port() const { return m_server->GetPort(); }
    std::uint32_t Records() const { return m_records; }
    std::size_t Size() const { return m_size; }

private:
    fs::path m_dir;
    std::uint32_t m_records = 0;
    std::size_t m_size = 0;
    std::unique_ptr<qorsim::CardFolder> m_card;
    std::unique_ptr<dorrel::PanelServer> m_server;
    bool m_ok = false;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// As the viewer does it: a channel, a reader that opens the file, one request for every record.
bool ReadThroughReader(IReadProgress* progress)
{
    CCommInterface comm("127.0.0.1", TheFixture().Port());
    CCardFileAccess card(&comm);
    CCardDataLogSource source(card);
    CViewerSession session(&source);
    CDataLogFile& reader = session.Reader();
    if (!reader.Open(kName)) return false;
    reader.SetProgress(progress);
    reader.ReadRecords(ReadMode::All, 0);
    return session.Cache().Size() == TheFixture().Records();
}

// The same file by bare card reads.
bool ReadBare()
{
    CCommInterface comm("127.0.0.1", TheFixture().Port());
    CCardFileAccess card(&comm);
    std::uint32_t size = 0;
    if (!card.OpenFile(kName, true, size)) return false;
    std::size_t total = 0;
    std::uint8_t piece[255];
    for (std::size_t n = 1; n > 0; total += n)
        if (!card.SendFileCommand(CCardFileAccess::kFileRead, {}, piece, n)) return false;
    card.SendFileCommand(CCardFileAccess::kFileClose);
    return total == TheFixture().Size();
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

template <typename F>
double Timed(F f, bool& ok)
{
    const Clock::time_point start = Clock::now();
    ok = f() && ok;
    return Seconds(Clock::now() - start);
}

void BM_ReadRecordsBesideBareReads(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the emulated panel did not start");
        return;
    }
    const bool withProgress = state.range(0) != 0;
    DialogLikeProgress progress;
    int round = 0;
    for (auto _ : state) {
        bool ok = true;
        double reader = 0;
        double bare = 0;
        // Alternating order, so that neither always runs first.
        if (round++ % 2 == 0) {
            reader = Timed([&] { return ReadThroughReader(withProgress ? &progress : nullptr); }, ok);
            bare = Timed(ReadBare, ok);
        } else {
            bare = Timed(ReadBare, ok);
            reader = Timed([&] { return ReadThroughReader(withProgress ? &progress : nullptr); }, ok);
        }
        if (!ok) {
            state.SkipWithError("a read failed");
            return;
        }
        state.SetIterationTime(reader);
        const double size = static_cast<double>(TheFixture().Size());
        const std::string variant = withProgress ? "progress_" : "";
        state.counters[variant + "reader_MiB/s"] = size / reader / kMiB;
        state.counters[variant + "bare_MiB/s"] = size / bare / kMiB;
        state.counters[variant + "records/s"] = TheFixture().Records() / reader;
        state.counters[variant + "share_%"] = 100.0 * bare / reader;
    }
    benchmark::DoNotOptimize(progress);
}

}  // namespace

BENCHMARK(BM_ReadRecordsBesideBareReads)
    ->ArgName("progress")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qorbench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("%u records, %zu bytes\n", TheFixture().Records(), TheFixture().Size());
    for (const std::string variant : {"", "progress_"})
        for (const char* statistic : {"median", "min"}) {
            if (reporter.Value(statistic, variant + "share_%") <= 0) continue;
            std::printf("%-6s ReadRecords%s %.2f MiB/s (%.0f records/s), bare card reads %.2f MiB/s: %.1f%% of the "
                        "bare rate (target 90%%)\n",
                        statistic, variant.empty() ? "" : " with progress",
                        reporter.Value(statistic, variant + "reader_MiB/s"),
                        reporter.Value(statistic, variant + "records/s"),
                        reporter.Value(statistic, variant + "bare_MiB/s"), reporter.Value(statistic, variant + "share_%"));
        }
    return 0;
}
