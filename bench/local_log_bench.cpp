// A data-log file of this computer, 1,000,000 records of 8 tags (about 70 MB), as the viewer
// reads it, side by side in each repetition with the bare system calls it cannot beat:
// - opening the reader (header, sizes, the first and last record's times) and reading the last
//   10 records, beside a bare open and reads of the very byte ranges the reader asks for
//   (noted once from the reader's own requests);
// - reading All into an empty cache, beside one bare pass that reads the file in 1 MiB blocks
//   and finds every line end;
// - the cache's heap after All against the bytes of the lines it holds.
// The file is read once before timing, so both sides read from the page cache: what is
// compared is the reader's own work, not the disk. Sides alternate in order.

#include "bench/BenchSummary.h"
#include "datalog/LocalDataLogSource.h"
#include "datalog/ViewerSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRecords = 1'000'000;
constexpr int kTags = 8;

class LogFile {
public:
    LogFile()
    {
        std::string dir = (fs::temp_directory_path() / "qor-bench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) return;
        m_dir = dir;
        m_path = m_dir / "LINE3_BIG.CSV";
        std::ofstream out(m_path, std::ios::binary);
        std::string text = "Date,Time";
        for (int t = 1; t <= kTags; ++t) text += ",Tag" + std::to_string(t);
        text += '\n';
        m_headerBytes = text.size();
        char line[160];
        for (std::uint32_t i = 0; i < kRecords; ++i) {
            const std::uint32_t s = i * 2;
            const int n = std::snprintf(line, sizeof line,
                                        "03/15/2019,%02u:%02u:%02u,%06.2f,%06.2f,%06.2f,%06.2f,%06.2f,%06.2f,%1u,%1u\n",
                                        (s / 3600) % 24, (s / 60) % 60, s % 60, (i % 1000) / 10.0,
                                        (i * 7 % 1000) / 10.0, (i * 13 % 1000) / 10.0, (i * 17 % 1000) / 10.0,
                                        (i * 19 % 1000) / 10.0, (i * 23 % 1000) / 10.0, i / 50 % 2, i / 70 % 2);
            text.append(line, static_cast<std::size_t>(n));
            if (text.size() > (1u << 22)) {
                out.write(text.data(), static_cast<std::streamsize>(text.size()));
                m_size += text.size();
                text.clear();
            }
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        m_size += text.size();
        m_ok = out.good();
    }
    ~LogFile()
    {
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    bool Ok() const { return m_ok; }
    const fs::path& Path() const { return m_path; }
    std::size_t Size() const { return m_size; }
    // The bytes of the records' lines, line ends included.
    std::size_t RecordBytes() const { return m_size - m_headerBytes; }

private:
    fs::path m_dir;
    fs::path m_path;
    std::size_t m_size = 0;
    std::size_t m_headerBytes = 0;
    bool m_ok = false;
};

LogFile& TheLog()
{
    static LogFile log;
    return log;
}

struct ByteRange {
    std::uint64_t offset;
    std::size_t length;
};

// The local source, noting the byte ranges the reader reads.
class RecordingSource final : public IDataLogSource {
public:
    std::size_t BlockSize() const override { return m_file.BlockSize(); }
    bool OpenFile(std::string_view name, std::uint32_t& size) override
    {
        m_position = 0;
        return m_file.OpenFile(name, size);
    }
    bool ReadChunk(std::span<std::uint8_t> out, std::size_t& n) override
    {
        if (!m_file.ReadChunk(out, n)) return false;
        if (n > 0) ranges.push_back({m_position, n});
        m_position += n;
        return true;
    }
    bool SeekFile(std::uint8_t origin, std::int32_t offset, std::int32_t& position) override
    {
        if (!m_file.SeekFile(origin, offset, position)) return false;
        m_position = static_cast<std::uint64_t>(position);
        return true;
    }
    void CloseFile() override { m_file.CloseFile(); }
    std::string GetErrorText() const override { return m_file.GetErrorText(); }

    std::vector<ByteRange> ranges;

private:
    CLocalDataLogSource m_file;
    std::uint64_t m_position = 0;
};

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

// The viewer's first read on a file: open with its header, then the last 10 records.
bool OpenAndReadLast(IDataLogSource& source)
{
    CViewerSession session(&source);
    CDataLogFile& reader = session.Reader();
    if (!reader.Open(TheLog().Path().string())) return false;
    reader.SetReadCount(10);
    return reader.ReadRecords(ReadMode::Last, 0) == ReadResult::Complete && session.Cache().Size() == 10;
}

bool BareRanges(const std::vector<ByteRange>& ranges)
{
    const int fd = ::open(TheLog().Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    std::vector<char> buffer(CLocalDataLogSource::kBlockSize);
    for (const ByteRange& r : ranges)
        ok = ok && ::pread(fd, buffer.data(), r.length, static_cast<off_t>(r.offset)) == static_cast<ssize_t>(r.length);
    ::close(fd);
    return ok;
}

void BM_OpenAndLast10BesideBareReads(benchmark::State& state)
{
    // The byte ranges the reader asks for, noted once; the same every time.
    RecordingSource recording;
    if (!TheLog().Ok() || !OpenAndReadLast(recording)) {
        state.SkipWithError("the log could not be written or read");
        return;
    }
    std::size_t bytes = 0;
    for (const ByteRange& r : recording.ranges) bytes += r.length;
    int round = 0;
    for (auto _ : state) {
        bool ok = true;
        CLocalDataLogSource source;
        double reader = 0;
        double bare = 0;
        if (round++ % 2 == 0) {
            reader = Timed([&] { return OpenAndReadLast(source); }, ok);
            bare = Timed([&] { return BareRanges(recording.ranges); }, ok);
        } else {
            bare = Timed([&] { return BareRanges(recording.ranges); }, ok);
            reader = Timed([&] { return OpenAndReadLast(source); }, ok);
        }
        if (!ok) {
            state.SkipWithError("a read failed");
            return;
        }
        state.SetIterationTime(reader);
        state.counters["reader_ms"] = reader * 1e3;
        state.counters["bare_ms"] = bare * 1e3;
        state.counters["times_bare"] = reader / bare;
        state.counters["reads"] = static_cast<double>(recording.ranges.size());
        state.counters["bytes"] = static_cast<double>(bytes);
    }
}

struct AllResult {
    std::size_t cached = 0;
    std::size_t cacheBytes = 0;
};

bool ReadAll(AllResult& result)
{
    CLocalDataLogSource source;
    CViewerSession session(&source);
    CDataLogFile& reader = session.Reader();
    if (!reader.Open(TheLog().Path().string())) return false;
    if (reader.ReadRecords(ReadMode::All, 0) != ReadResult::Complete) return false;
    result.cached = session.Cache().Size();
    result.cacheBytes = session.Cache().AllocatedBytes();
    return result.cached == kRecords;
}

bool BareLinePass(std::size_t& lines)
{
    const int fd = ::open(TheLog().Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<char> block(CLocalDataLogSource::kBlockSize);
    lines = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n <= 0) break;
        const char* p = block.data();
        const char* end = p + n;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
            ++lines;
            ++p;
        }
    }
    ::close(fd);
    return lines == kRecords + 1;
}

void BM_AllBesideBareLinePass(benchmark::State& state)
{
    if (!TheLog().Ok()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    int round = 0;
    AllResult all;
    std::size_t lines = 0;
    for (auto _ : state) {
        bool ok = true;
        double reader = 0;
        double bare = 0;
        if (round++ % 2 == 0) {
            reader = Timed([&] { return ReadAll(all); }, ok);
            bare = Timed([&] { return BareLinePass(lines); }, ok);
        } else {
            bare = Timed([&] { return BareLinePass(lines); }, ok);
            reader = Timed([&] { return ReadAll(all); }, ok);
        }
        if (!ok) {
            state.SkipWithError("a read failed");
            return;
        }
        state.SetIterationTime(reader);
        const double mib = static_cast<double>(TheLog().Size()) / (1024.0 * 1024.0);
        state.counters["reader_MiB/s"] = mib / reader;
        state.counters["bare_MiB/s"] = mib / bare;
        state.counters["times_bare"] = reader / bare;
        state.counters["cache_x_lines"] =
            static_cast<double>(all.cacheBytes) / static_cast<double>(TheLog().RecordBytes());
    }
}

// Reads the whole file once, so that every side reads from the page cache.
void WarmUp()
{
    std::size_t lines = 0;
    if (TheLog().Ok()) BareLinePass(lines);
}

}  // namespace

BENCHMARK(BM_OpenAndLast10BesideBareReads)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);
BENCHMARK(BM_AllBesideBareLinePass)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    WarmUp();
    qorbench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("%u records of %d tags, %zu bytes, in %s\n", kRecords, kTags, TheLog().Size(),
                TheLog().Path().parent_path().c_str());
    // The multiples are of the statistic's times on each side (the median reader beside the
    // median bare read), so that one slow bare read cannot flatter the reader.
    const std::string open = "BM_OpenAndLast10BesideBareReads";
    const std::string all = "BM_AllBesideBareLinePass";
    for (const char* statistic : {"median", "min"}) {
        const double reader = reporter.Value(open, statistic, "reader_ms");
        const double bare = reporter.Value(open, statistic, "bare_ms");
        if (reader > 0 && bare > 0)
            std::printf("%-6s open + last 10: %.3f ms, bare open and reads of the same %.0f bytes (%.0f reads): "
                        "%.3f ms: %.2f times the bare time (target at most 2)\n",
                        statistic, reader, reporter.Value(open, statistic, "bytes"),
                        reporter.Value(open, statistic, "reads"), bare, reader / bare);
    }
    for (const char* statistic : {"median", "min"}) {
        const double reader = reporter.Value(all, statistic, "reader_MiB/s");
        const double bare = reporter.Value(all, statistic, "bare_MiB/s");
        if (reader > 0 && bare > 0)
            std::printf("%-6s All into the cache: %.0f MiB/s, bare block pass finding line ends: %.0f MiB/s: %.2f "
                        "times the bare time (target at most 1.5)\n",
                        statistic, reader, bare, bare / reader);
    }
    const double cacheRatio = reporter.Value(all, "median", "cache_x_lines");
    if (cacheRatio > 0)
        std::printf("cache after All: %.2f times the bytes of the lines it holds (target at most 3)\n", cacheRatio);
    return 0;
}
