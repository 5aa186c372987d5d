// Copying a 20 MB file from the emulated panel on loopback through the whole transfer run
// (card reads into a temporary file, the copy into place at the target, progress after every
// block) against the bare card-read loop (open, reads of at most 254 bytes written to a
// file, close). Each repetition runs both back to back, the first of them alternating from one
// repetition to the next, so that they see the same load on a shared machine; the summary
// gives each side's median and minimum, and the run's extra cost over the bare reads of the
// same repetition as the median over the repetitions. A second benchmark times the copy into
// place alone, the local work the run adds to the reads.

#include "bench/BenchSummary.h"
#include "card/CardFileAccess.h"
#include "dorrel/PanelServer.h"
#include "link/CommInterface.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"
#include "transfer/FileTransfer.h"
#include "transfer/LocalFiles.h"
#include "transfer/TransferProgress.h"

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

constexpr std::size_t kFileSize = 20u * 1024u * 1024u;
constexpr const char* kName = "BIG.CSV";

// A host that answers nothing and only works out the percent a window would show.
class BenchHost final : public ITransferHost {
public:
    void ShowTransferProgress(std::int64_t bytes, std::int64_t size) override
    {
        m_nPercent = TransferPercent(bytes, size);
    }
    bool AskYesNo(const std::string&) override { return false; }
    void ShowMessage(const std::string& text, MessageIcon) override { m_strMessage = text; }
    bool ShowDuplicateFileDialog(DUPLICATE_FILE_DATA&) override { return false; }

    int Percent() const { return m_nPercent; }
    const std::string& Message() const { return m_strMessage; }

private:
    int m_nPercent = 0;
    std::string m_strMessage;
};

// The emulated panel with a 20 MB file on its card, identified and listed once.
class Fixture {
public:
    Fixture()
    {
        std::string dir = (fs::temp_directory_path() / "qor-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) return;
        m_dir = dir;
        fs::create_directories(m_dir / "card");
        fs::create_directories(m_dir / "root");
        std::vector<char> bytes(kFileSize);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131u + (i >> 11));
        std::ofstream(m_dir / "card" / kName, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        m_card = std::make_unique<qorsim::CardFolder>(m_dir / "card");
        m_server = std::make_unique<dorrel::PanelServer>(qorsim::MakeCardHandlerFactory(*m_card, {}, {}));
        std::string error;
        if (!m_server->Start("127.0.0.1", 0, error)) return;

        CCommInterface comm("127.0.0.1", m_server->GetPort());
        CCardFileAccess card(&comm);
        if (!comm.CheckDeviceType() || !card.ListFiles(m_request.listing, "*.*")) return;
        for (int i = 0; i < m_request.listing.GetCount(); ++i)
            if (m_request.listing.GetAt(i).m_strName == kName) m_request.selected.push_back(i);
        m_request.strIpText = "127.0.0.1";
        m_request.nPort = m_server->GetPort();
        m_request.rootFolder = m_dir / "root";
        m_ok = m_request.selected.size() == 1;
    }
    ~Fixture()
    {
        m_server.reset();
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    bool Ok() const { return m_ok; }
    int Port() const { return m_server->GetPort(); }
    const TRANSFER_REQUEST& Request() const { return m_request; }
    fs::path Target() const { return m_dir / "root" / kName; }
    fs::path BareFile() const { return m_dir / "bare.bin"; }

private:
    fs::path m_dir;
    std::unique_ptr<qorsim::CardFolder> m_card;
    std::unique_ptr<dorrel::PanelServer> m_server;
    TRANSFER_REQUEST m_request;
    bool m_ok = false;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The whole run of a Copy of the file; 0 when it did not arrive.
double TimeTransferRun()
{
    std::error_code ec;
    fs::remove(TheFixture().Target(), ec);
    BenchHost host;
    CFileTransfer transfer(host);
    const auto start = Clock::now();
    const bool ok = transfer.TransferSelectedFiles(TheFixture().Request());
    const double seconds = Seconds(Clock::now() - start);
    if (!ok || host.Percent() != 100 || fs::file_size(TheFixture().Target(), ec) != kFileSize) {
        std::fprintf(stderr, "transfer run failed: %s\n", host.Message().c_str());
        return 0;
    }
    return seconds;
}

// The bare loop: a channel, open, reads until the length is reached, each written to a file, close.
double TimeBareReads()
{
    const auto start = Clock::now();
    CCommInterface comm("127.0.0.1", TheFixture().Port());
    CCardFileAccess card(&comm);
    std::uint32_t size = 0;
    if (!card.OpenFile(kName, true, size) || size != kFileSize) return 0;
    std::FILE* out = std::fopen(TheFixture().BareFile().c_str(), "wb");
    if (!out) return 0;
    // The same stream buffer as the run's temporary file, so that only the run's own work differs.
    std::vector<char> buffer(64 * 1024);
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    std::size_t total = 0;
    std::uint8_t piece[CCardFileAccess::kReplyCapacity];
    bool ok = true;
    while (ok && total < size) {
        std::size_t n = 0;
        ok = card.SendFileCommand(CCardFileAccess::kFileRead, {}, piece, n) && n > 0 &&
             std::fwrite(piece, 1, n, out) == n;
        total += n;
    }
    ok = std::fclose(out) == 0 && ok;
    card.SendFileCommand(CCardFileAccess::kFileClose);
    const double seconds = Seconds(Clock::now() - start);
    return ok && total == kFileSize ? seconds : 0;
}

void BM_TransferRunBesideBareCardReads(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the emulated panel did not start");
        return;
    }
    // One repetition per call: the order alternates over the calls of the whole run.
    static bool runFirst = true;
    for (auto _ : state) {
        double run = 0;
        double bare = 0;
        if (runFirst) {
            run = TimeTransferRun();
            bare = TimeBareReads();
        } else {
            bare = TimeBareReads();
            run = TimeTransferRun();
        }
        runFirst = !runFirst;
        if (run == 0 || bare == 0) {
            state.SkipWithError("a copy failed");
            return;
        }
        state.SetIterationTime(run);
        state.counters["run_s"] = run;
        state.counters["bare_s"] = bare;
        state.counters["extra_%"] = 100.0 * (run - bare) / bare;
    }
}

// The local work the run adds to the card reads: the fetched file copied into place.
void BM_CopyIntoPlace(benchmark::State& state)
{
    if (!TheFixture().Ok() || TimeTransferRun() == 0) {
        state.SkipWithError("the transfer run failed");
        return;
    }
    const fs::path source = TheFixture().Target();
    const fs::path target = TheFixture().BareFile();
    for (auto _ : state) {
        std::string error;
        if (!CopyFileIntoPlace(source, target, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kFileSize));
}

}  // namespace

BENCHMARK(BM_CopyIntoPlace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK(BM_TransferRunBesideBareCardReads)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qorbench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The sides' own medians are not divided: each repetition's run is set against the bare
    // reads of the same repetition, and the summary is taken over those pairs.
    if (reporter.Value("median", "bare_s") <= 0) return 0;
    for (const char* statistic : {"median", "min"}) {
        const double run = reporter.Value(statistic, "run_s");
        std::printf("%-6s transfer run %.3f s (%.2f MiB/s), bare card reads %.3f s\n", statistic, run,
                    kFileSize / run / (1024.0 * 1024.0), reporter.Value(statistic, "bare_s"));
    }
    std::printf("each run against the bare reads of its repetition, the median: %+.1f%% (target: at most +5%%)\n",
                reporter.Value("median", "extra_%"));
    return 0;
}
