// The record cache holding 1,000,000 records of 8 tags (68-byte lines), filled through the
// data-log reader from a file held in memory: the heap it keeps (every allocation counted by
// this program's operator new) against the bytes of the lines it holds, the allocations it
// made, and the time to walk it in key order asking for every field, and by position as a
// virtual table asks for its rows. Beside it the plain form of such a cache, an ordered map
// from index to a vector of field strings, filled from the same lines and walked the same way.

#include "bench/BenchSummary.h"
#include "datalog/CsvLine.h"
#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Running totals kept by the operator new and delete below and read by Heap. They are atomic
// because allocation can happen on more than one thread, and they start from constants, so they
// are ready before other static objects begin to allocate.
std::atomic<std::size_t> g_liveBytes{0};
std::atomic<std::size_t> g_liveBlocks{0};
// Goes up with each successful allocation and is never lowered, so the difference of two readings
// also counts blocks already freed in between, which g_liveBlocks cannot show.
std::atomic<std::size_t> g_allocations{0};

void* Allocate(std::size_t n)
{
    // malloc(0) may return null, which the callers would take for a failure, so an empty request
    // asks for one byte.
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p) {
        // Counts the usable size, not n: the allocator's rounding up is part of the heap kept, and
        // Release can work out the same figure from the pointer alone.
        g_liveBytes += malloc_usable_size(p);
        ++g_liveBlocks;
        ++g_allocations;
    }
    return p;
}

void Release(void* p) noexcept
{
    if (!p) return;
    // The size has to be asked for before free, since the block may not be looked at afterwards.
    g_liveBytes -= malloc_usable_size(p);
    --g_liveBlocks;
    std::free(p);
}

}  // namespace

void* operator new(std::size_t n)
{
    // Allocate reports failure as null. The throwing forms must turn that into bad_alloc, while
    // the nothrow forms pass the null on.
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
// The size passed in is not needed: Release gets the block's size from malloc, so the sized and
// unsized forms count alike.
void operator delete(void* p, std::size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Release(p);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRecords = 1'000'000;
constexpr int kTags = 8;
constexpr double kMiB = 1024.0 * 1024.0;

// A snapshot of the three counters. The member initializers run when an object is constructed, so
// where a Heap is declared decides what it measures: the cost of a stretch of code is the later
// one minus the earlier one.
struct Heap {
    std::size_t bytes = g_liveBytes.load();
    std::size_t blocks = g_liveBlocks.load();
    std::size_t allocations = g_allocations.load();
};

// A log of a million records: date, time and 8 values of 5 characters, 68 bytes a line.
class LogFile {
public:
    LogFile()
    {
        std::string text = "date,time";
        for (int t = 1; t <= kTags; ++t) text += ",Tag" + std::to_string(t);
        text += '\n';
        m_headerBytes = text.size();
        // Reserved once so that appending does not reallocate. A line is 10 for the date, 1 comma,
        // 8 for the time, 8 times 6 for the values with their commas, and 1 line end: 68.
        text.reserve(text.size() + std::size_t{kRecords} * 68);
        char line[128];
        for (std::uint32_t i = 0; i < kRecords; ++i) {
            // Records are 5 seconds apart. Months are taken as 28 days long, so every date exists
            // and the times rise: the last record, i = 999,999, has s = 4,999,995, which is day 57
            // counted from 0 and gives 03/02/2021,20:53:15.
            const std::uint32_t s = i * 5;
            int n = std::snprintf(line, sizeof line, "%02u/%02u/2021,%02u:%02u:%02u", 1 + s / 86400 / 28 % 12,
                                  1 + s / 86400 % 28, s / 3600 % 24, s / 60 % 60, s % 60);
            // The remainder is at most 9998, so a value is at most 999.8, and %5.1f pads smaller
            // ones with spaces: every field is 5 characters wide. Record 0 has 131 for its second
            // tag, written as " 13.1".
            for (int t = 0; t < kTags; ++t)
                n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ",%5.1f",
                                   static_cast<double>((i * 7u + static_cast<std::uint32_t>(t) * 131u) % 9999) / 10.0);
            // Overwrites the terminating zero of snprintf; the append goes by length and does not
            // need it.
            line[n++] = '\n';
            text.append(line, static_cast<std::size_t>(n));
        }
        // Taken before the text is moved into the source on the next line.
        m_lineBytes = text.size() - m_headerBytes;
        m_source = std::make_unique<CMemoryDataLogSource>(std::move(text));
    }
    CMemoryDataLogSource& Source() { return *m_source; }
    std::size_t LineBytes() const { return m_lineBytes; }
    std::string_view Lines() { return std::string_view(m_source->Content()).substr(m_headerBytes); }

private:
    std::unique_ptr<CMemoryDataLogSource> m_source;
    std::size_t m_headerBytes = 0;
    std::size_t m_lineBytes = 0;
};

LogFile& TheLog()
{
    static LogFile log;
    return log;
}

// A reader with every record of the log in its cache.
std::unique_ptr<CViewerSession> FilledReader()
{
    auto reader = std::make_unique<CViewerSession>(&TheLog().Source());
    if (!reader->Reader().Open("LOG.CSV")) return nullptr;
    reader->Reader().ReadRecords(ReadMode::All, 0);
    // The number of cached records decides success, so a partial fill gives null and is not
    // measured as a full one.
    if (reader->Cache().Size() != kRecords) return nullptr;
    return reader;
}

CViewerSession& Walked()
{
    // Filled on the first call and shared by both walking benchmarks. The log's static is complete
    // before this one, so it is destroyed after it, and the source outlives the session that
    // points to it.
    static std::unique_ptr<CViewerSession> reader = FilledReader();
    return *reader;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_CacheFilledThroughTheReader(benchmark::State& state)
{
    // The first call of TheLog builds the log. Doing it here keeps its roughly 65 MiB of text, and
    // the time to write it, out of the first measurement.
    const std::size_t lineBytes = TheLog().LineBytes();
    for (auto _ : state) {
        const Heap before;
        const Clock::time_point start = Clock::now();
        std::unique_ptr<CViewerSession> reader = FilledReader();
        const double seconds = Seconds(Clock::now() - start);
        // Taken while the reader is still alive, so the difference is what the filled session
        // holds. The reader is freed at the end of the loop body, before another fill begins.
        const Heap after;
        if (!reader) {
            state.SkipWithError("the log did not read");
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["heap_MiB"] = static_cast<double>(after.bytes - before.bytes) / kMiB;
        state.counters["lines_MiB"] = static_cast<double>(lineBytes) / kMiB;
        state.counters["heap/lines"] = static_cast<double>(after.bytes - before.bytes) / static_cast<double>(lineBytes);
        state.counters["live_blocks"] = static_cast<double>(after.blocks - before.blocks);
        state.counters["allocations"] = static_cast<double>(after.allocations - before.allocations);
        state.counters["runs"] = static_cast<double>(reader->Cache().RunCount());
    }
}

// Touches every field of every record, in key order.
void BM_CacheWalkInKeyOrder(benchmark::State& state)
{
    // Fetched before the loop, so that filling the cache is in neither the time nor the allocation
    // count of the walk.
    const CRecordCache& cache = Walked().Cache();
    for (auto _ : state) {
        const Heap before;
        const Clock::time_point start = Clock::now();
        std::size_t sum = 0;
        for (const CRecordView record : cache)
            for (std::size_t f = 0; f < record.FieldCount(); ++f) {
                const std::string_view field = record.Field(f);
                // Reading the first character makes the walk touch the text itself and not just
                // its length. It needs non-empty fields, which this log has: 10, 8 or 5
                // characters.
                sum += field.size() + static_cast<unsigned char>(field[0]);
            }
        const double seconds = Seconds(Clock::now() - start);
        const Heap after;
        // Makes the sum count as used, so that the compiler cannot drop the loop that computes it.
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(seconds);
        state.counters["walk_ms"] = seconds * 1000;
        // With a million records the two figures are the same number: a walk of 50 ms is 50 ns a
        // record.
        state.counters["walk_ns/record"] = seconds * 1e9 / kRecords;
        state.counters["walk_allocations"] = static_cast<double>(after.allocations - before.allocations);
    }
}

// Every row by its position, as a virtual table asks for the rows it draws.
void BM_CacheRowsByPosition(benchmark::State& state)
{
    const CRecordCache& cache = Walked().Cache();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::size_t sum = 0;
        for (std::size_t p = 0; p < cache.Size(); ++p) {
            const CRecordView record = cache.At(p);
            // Asks for the index and the last field only, so the cost of reaching a row by
            // position weighs more than reading it.
            sum += record.Index() + record.Field(record.FieldCount() - 1).size();
        }
        const double seconds = Seconds(Clock::now() - start);
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(seconds);
        state.counters["rows_ns/row"] = seconds * 1e9 / kRecords;
    }
}

// The plain form: a map node and a vector of strings per record.
void BM_MapOfFieldVectors(benchmark::State& state)
{
    const std::size_t lineBytes = TheLog().LineBytes();
    for (auto _ : state) {
        const Heap before;
        std::map<std::uint32_t, std::vector<std::string>> map;
        {
            std::string_view lines = TheLog().Lines();
            // Scratch for one line, copied into the map by emplace. The enclosing block frees it
            // before the second snapshot, so that only the map is counted.
            std::vector<std::string> fields;
            for (std::uint32_t index = 1; !lines.empty(); ++index) {
                const std::size_t end = lines.find('\n');
                SplitCsvLine(lines.substr(0, end), fields);
                map.emplace(index, fields);
                // Relies on every line ending in '\n', the last included. Without one, end would
                // be npos, end + 1 would wrap to 0, and the loop would never finish.
                lines.remove_prefix(end + 1);
            }
        }
        const Heap after;
        // The clock starts after the map is filled: the time reported is that of the walk alone,
        // unlike the cache's fill benchmark.
        const Clock::time_point start = Clock::now();
        std::size_t sum = 0;
        for (const auto& [index, fields] : map)
            for (const std::string& field : fields) sum += field.size() + static_cast<unsigned char>(field[0]);
        const double seconds = Seconds(Clock::now() - start);
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(seconds);
        state.counters["map_heap_MiB"] = static_cast<double>(after.bytes - before.bytes) / kMiB;
        state.counters["map_heap/lines"] =
            static_cast<double>(after.bytes - before.bytes) / static_cast<double>(lineBytes);
        state.counters["map_live_blocks"] = static_cast<double>(after.blocks - before.blocks);
        state.counters["map_walk_ms"] = seconds * 1000;
    }
}

}  // namespace

// Manual time makes the library report the seconds given to SetIterationTime. One iteration per
// repetition means each fill is a sample of its own for the median and the minimum.
BENCHMARK(BM_CacheFilledThroughTheReader)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);
BENCHMARK(BM_CacheWalkInKeyOrder)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);
BENCHMARK(BM_CacheRowsByPosition)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);
BENCHMARK(BM_MapOfFieldVectors)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(2)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qorbench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Looks a counter up without naming its benchmark, so counter names must differ between the
    // benchmarks; the map's carry the prefix map_ for that reason.
    const auto v = [&reporter](const char* counter) { return reporter.Value("median", counter); };
    // A filter on the command line can leave benchmarks out, so each summary line is printed only
    // when its leading figure is above zero.
    if (v("heap/lines") > 0)
        std::printf("cache: %.1f MiB of heap for %.1f MiB of lines = %.2fx (target 3x), %.0f blocks live in %.0f runs, "
                    "%.0f allocations while filling\n",
                    v("heap_MiB"), v("lines_MiB"), v("heap/lines"), v("live_blocks"), v("runs"), v("allocations"));
    if (v("walk_ms") > 0)
        std::printf("walk in key order, every field: %.1f ms (%.1f ns a record, %.0f allocations); every row by "
                    "position: %.1f ns a row (medians)\n",
                    v("walk_ms"), v("walk_ns/record"), v("walk_allocations"), v("rows_ns/row"));
    if (v("map_heap/lines") > 0)
        std::printf("map of field vectors: %.1f MiB of heap = %.2fx the lines, %.0f blocks live; walk %.1f ms\n",
                    v("map_heap_MiB"), v("map_heap/lines"), v("map_live_blocks"), v("map_walk_ms"));
    return 0;
}
