// The Graph View's series text for a million records of 4 tags (BuildChartSeries) beside a bare
// walk of the same cache in key order that reads every field, and a walk that also parses each
// record's time once. In each repetition the three run back to back on the same cache; the
// build's allocations are counted with an operator new of our own.

#include "bench/BenchSummary.h"
#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "views/ChartText.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

std::atomic<std::size_t> g_allocations{0};

}  // namespace

// The replaced operators below pair malloc with free; inlined beside a new-expression, GCC takes
// that pairing for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRecords = 1'000'000;
constexpr int kTags = 4;

// Date, time (one record a second) and 4 values: analog ones with a decimal, and an on/off tag.
std::unique_ptr<CViewerSession> FilledReader(CMemoryDataLogSource& source)
{
    std::string text = "Date,Time";
    for (int t = 1; t <= kTags; ++t) text += ",Tag" + std::to_string(t);
    text += '\n';
    text.reserve(text.size() + std::size_t{kRecords} * 48);
    char line[128];
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        const std::uint32_t s = i;
        const int n = std::snprintf(line, sizeof line, "%02u/%02u/2021,%02u:%02u:%02u,%6.1f,%6.1f,%5u,%3s\n",
                                    1 + s / 86400 / 28 % 12, 1 + s / 86400 % 28, s / 3600 % 24, s / 60 % 60, s % 60,
                                    static_cast<double>(i % 9999) / 10.0, static_cast<double>((i * 7) % 9999) / 10.0,
                                    i % 65536, (i / 100) % 2 ? "on" : "off");
        text.append(line, static_cast<std::size_t>(n));
    }
    source.Content() = std::move(text);
    auto reader = std::make_unique<CViewerSession>(&source);
    if (!reader->Reader().Open("LOG.CSV")) return nullptr;
    reader->Reader().SetReadCount(kRecords);
    reader->Reader().ReadRecords(ReadMode::All, 0);
    reader->NoteCacheChanged();
    if (reader->Cache().Size() != kRecords) return nullptr;
    return reader;
}

CViewerSession& Log()
{
    static CMemoryDataLogSource source;
    static std::unique_ptr<CViewerSession> reader = FilledReader(source);
    if (!reader) {
        std::fputs("chart bench: the log did not load\n", stderr);
        std::exit(1);
    }
    return *reader;
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_SeriesBesideBareWalks(benchmark::State& state)
{
    CViewerSession& file = Log();
    const CRecordCache& cache = file.Cache();
    for (auto _ : state) {
        // Bare: every field of every record, in key order.
        Clock::time_point start = Clock::now();
        std::size_t sum = 0;
        for (const CRecordView record : cache)
            for (std::size_t f = 0; f < record.FieldCount(); ++f) sum += record.Field(f).size();
        benchmark::DoNotOptimize(sum);
        const double walk = Milliseconds(Clock::now() - start);

        // Bare with the time: the same walk, parsing each record's time once.
        start = Clock::now();
        for (const CRecordView record : cache) {
            bool milliseconds = false;
            const SYSTEMTIME time = ParseRecordTimeFields(record.Field(0), record.Field(1), milliseconds);
            sum += time.wSecond;
            for (std::size_t f = 2; f < record.FieldCount(); ++f) sum += record.Field(f).size();
        }
        benchmark::DoNotOptimize(sum);
        const double walkTime = Milliseconds(Clock::now() - start);

        // As after a read: the filter pass runs again inside the build.
        file.NoteCacheChanged();
        const std::size_t allocationsBefore = g_allocations.load();
        start = Clock::now();
        std::string series;
        const bool built = BuildChartSeries(file, 0, series, [](std::uint64_t, std::uint64_t) { return true; });
        const double build = Milliseconds(Clock::now() - start);
        const std::size_t allocations = g_allocations.load() - allocationsBefore;
        if (!built) state.SkipWithError("the series were not built");
        benchmark::DoNotOptimize(series.data());

        state.SetIterationTime(build / 1000);
        state.counters["build_ms"] = build;
        state.counters["walk_ms"] = walk;
        state.counters["walk_time_ms"] = walkTime;
        state.counters["build/walk_time"] = build / walkTime;
        state.counters["allocations"] = static_cast<double>(allocations);
        state.counters["text_MiB"] = static_cast<double>(series.size()) / (1024.0 * 1024.0);
    }
}

}  // namespace

BENCHMARK(BM_SeriesBesideBareWalks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qorbench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto v = [&reporter](const char* counter) { return reporter.Value("median", counter); };
    if (v("build_ms") > 0)
        std::printf("series of %u records x %d tags: %.0f ms (%.1f MiB of text, %.0f allocations) beside a bare walk "
                    "of every field %.0f ms and a walk that also parses each time %.0f ms: %.2fx that walk (medians)\n",
                    kRecords, kTags, v("build_ms"), v("text_MiB"), v("allocations"), v("walk_ms"), v("walk_time_ms"),
                    v("build/walk_time"));
    return 0;
}
