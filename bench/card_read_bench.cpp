// Reading a 10 MB file from the emulated panel by card reads (open, reads of at most 254
// bytes, close) on loopback, against the bare TCP round-trip limit for 255-byte replies.
// Each repetition measures both back to back, so that the two see the same load on a shared
// machine, and reports the card read rate as a share of 254 bytes times the bare round trips
// per second. The summary gives the median and the minimum over the repetitions.

#include "bench/BarePingPong.h"
#include "bench/BenchSummary.h"
#include "card/CardFileAccess.h"
#include "dorrel/PanelServer.h"
#include "link/CommInterface.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

constexpr std::size_t kFileSize = 10u * 1024u * 1024u;
constexpr std::size_t kPiece = 254;
constexpr std::size_t kReplySize = kPiece + 1;
constexpr double kMiB = 1024.0 * 1024.0;

// The emulated panel with a 10 MB file on its card, and a bare ping-pong pair, made once.
class Fixture {
public:
    Fixture() : m_pong(kReplySize)
    {
        m_ping = std::make_unique<qorbench::BarePingClient>(m_pong.Port());
        std::string dir = (fs::temp_directory_path() / "qor-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) return;
        m_dir = dir;
        std::vector<char> bytes(kFileSize);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131u + (i >> 11));
        std::ofstream(m_dir / "BIG.CSV", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        m_card = std::make_unique<qorsim::CardFolder>(m_dir);
        m_server = std::make_unique<dorrel::PanelServer>(qorsim::MakeCardHandlerFactory(*m_card, {}, {}));
        std::string error;
        m_ok = m_server->Start("127.0.0.1", 0, error);
    }
    ~Fixture()
    {
        m_server.reset();
        m_ping.reset();  // ends the pong server's connection so that it can be joined
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    bool Ok() const { return m_ok; }
    int PanelPort() const { return m_server->GetPort(); }
    qorbench::BarePingClient& Ping() { return *m_ping; }

private:
    qorbench::BarePongServer m_pong;
    std::unique_ptr<qorbench::BarePingClient> m_ping;
    fs::path m_dir;
    std::unique_ptr<qorsim::CardFolder> m_card;
    std::unique_ptr<dorrel::PanelServer> m_server;
    bool m_ok = false;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// One user operation: a channel, open, reads until the end, close. Returns the reads made, 0 on failure.
std::size_t ReadWholeFile()
{
    CCommInterface comm("127.0.0.1", TheFixture().PanelPort());
    CCardFileAccess card(&comm);
    std::uint32_t size = 0;
    if (!card.OpenFile("BIG.CSV", true, size) || size != kFileSize) return 0;
    std::size_t total = 0;
    std::size_t reads = 0;
    std::uint8_t piece[kReplySize];
    for (std::size_t n = 1; n > 0; total += n, ++reads)
        if (!card.SendFileCommand(CCardFileAccess::kFileRead, {}, piece, n)) return 0;
    card.SendFileCommand(CCardFileAccess::kFileClose);
    return total == kFileSize ? reads : 0;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_CardReadBesideBareRoundTrips(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the emulated panel did not start");
        return;
    }
    for (auto _ : state) {
        const auto cardStart = Clock::now();
        const std::size_t reads = ReadWholeFile();
        const double cardSeconds = Seconds(Clock::now() - cardStart);
        if (reads == 0) {
            state.SkipWithError("reading the file failed");
            return;
        }
        // As many bare round trips as the file took reads, right after it.
        const auto bareStart = Clock::now();
        for (std::size_t i = 0; i < reads; ++i)
            if (!TheFixture().Ping().RoundTrip(kReplySize)) state.SkipWithError("bare round trip failed");
        const double bareSeconds = Seconds(Clock::now() - bareStart);
        state.SetIterationTime(cardSeconds);

        const double cardRate = static_cast<double>(kFileSize) / cardSeconds;
        const double trips = static_cast<double>(reads) / bareSeconds;
        state.counters["card_MiB/s"] = cardRate / kMiB;
        state.counters["card_reads/s"] = static_cast<double>(reads) / cardSeconds;
        state.counters["bare_trips/s"] = trips;
        state.counters["limit_MiB/s"] = trips * kPiece / kMiB;
        state.counters["ratio_%"] = 100.0 * cardRate / (trips * kPiece);
    }
}

}  // namespace

BENCHMARK(BM_CardReadBesideBareRoundTrips)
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
    for (const char* statistic : {"median", "min"}) {
        if (reporter.Value(statistic, "ratio_%") <= 0) continue;
        std::printf("%-6s card reads %.2f MiB/s (%.0f reads/s); bare %.0f round trips/s x 254 B = %.2f MiB/s; "
                    "card/bare %.1f%% (target 80%%)\n",
                    statistic, reporter.Value(statistic, "card_MiB/s"), reporter.Value(statistic, "card_reads/s"),
                    reporter.Value(statistic, "bare_trips/s"), reporter.Value(statistic, "limit_MiB/s"),
                    reporter.Value(statistic, "ratio_%"));
    }
    return 0;
}
