// The Data View on 1,000,000 cached records of 8 tags, each beside a bare reference in one run:
//
// 1. Activating the page: LoadRecords (the filter pass, the rows, the column widths) up to the
//    first paint of the real list, beside one bare pass of IsRecordFilteredOut over the cache;
//    with the filter off, and on (a date range and a tag condition that hide about half).
// 2. Sorting by a numeric tag column (digits only, so compared as numbers) with the row order
//    that takes any comparison, beside std::stable_sort of the row numbers by the same texts
//    compared as numbers: both from cache order, in the same direction, taking turns to go first.
// 3. Drawing the visible rows: a repaint of the list scrolled to the middle, beside making the
//    same cells' texts from the cache without a window.
// 4. The export: bytes per second of WriteCsvFile (through a file beside the target, synced and
//    renamed into place), beside writing the same bytes with one buffered stream.
//
// Needs a display: run it under xvfb-run. The summary gives each as a multiple of its reference,
// and for the activation the processor time of this thread on each side (steadier on a loaded
// machine).

#include "bench/BenchSummary.h"
#include "bench/BenchUi.h"
#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "dialog/PromptService.h"
#include "dialog/ui/VirtualListCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "resources/ViewerTemplates.h"
#include "views/FileDataPage.h"
#include "views/FileDataSheet.h"
#include "views/ViewerPages.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRecords = 1'000'000;
constexpr int kNumericColumn = 2;  // the first tag: six digits
constexpr int kDataViewPage = 2;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A record every 10 seconds from 1 February 2021: a six-digit counter and seven decimals.
std::string LogText()
{
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::string text = "Date,Time,Count,Flow,Level,Temp,Speed,Torque,Load,Power\n";
    text.reserve(std::size_t{kRecords} * 96);
    char line[128];
    for (std::uint32_t i = 0; i < kRecords; ++i) {
        const std::uint32_t seconds = i * 10;
        int day = static_cast<int>(seconds / 86400);
        int month = 1;
        while (day >= kMonthDays[month]) day -= kMonthDays[month++];
        const double x = static_cast<double>(i % 9973);
        std::snprintf(line, sizeof line, "%02d/%02d/2021,%02u:%02u:%02u,%06u,%7.2f,%7.2f,%7.2f,%7.2f,%7.2f,%7.2f,%7.2f\n",
                      month + 1, day + 1, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60, (i * 7919u) % 1000000u,
                      x / 10, x / 20, x / 30, x / 40, x / 50, x / 60, x / 70);
        text += line;
    }
    return text;
}

// The log, cached whole, and the sheet shown on its Data View page.
class Fixture {
public:
    Fixture() : m_source(LogText()), m_session(&m_source)
    {
        m_dir = fs::temp_directory_path() / ("qor-data-view-bench-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        if (!m_session.Reader().Open("BIG.CSV")) return;
        auto pages = MakeViewerPages(m_session, m_prompts);
        for (auto& p : pages)
            if (auto* page = dynamic_cast<CFileDataPage*>(p.get())) m_page = page;
        m_sheet = std::make_unique<CFileDataSheet>("Data from BIG.CSV", std::move(pages));
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::FileDataSheetTemplate(), *m_sheet);
        for (int i = 0; i < 100 && !m_view->Window()->IsShownOnScreen(); ++i) {
            wxMilliSleep(10);
            qorbench::Flush();
        }
        m_session.Reader().ReadRecords(ReadMode::All, 0);
        m_session.NoteCacheChanged();
        if (m_session.Cache().Size() != kRecords || m_page == nullptr) return;
        // The page's window and columns, on an empty table: the load is measured later.
        m_session.SetDataViewDirty(false);
        m_sheet->SetActivePage(kDataViewPage);
        qorbench::Flush();
        auto* book = dynamic_cast<wxNotebook*>(m_view->Window()->FindWindow(qor::sheet_ids::kTabControl));
        m_list = dynamic_cast<qor::ui::CVirtualListCtrl*>(book->GetCurrentPage()->FindWindow(qor::data_view_ids::kList));
        m_ok = m_list != nullptr && m_prompts.messages == 0;
    }
    ~Fixture()
    {
        m_view.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    bool Ok() const { return m_ok; }
    CViewerSession& Session() { return m_session; }
    CFileDataPage& Page() { return *m_page; }
    qor::ui::CVirtualListCtrl& List() { return *m_list; }
    const fs::path& Dir() const { return m_dir; }
    qorbench::CountingPrompts& Prompts() { return m_prompts; }

private:
    qorbench::CountingPrompts m_prompts;
    CMemoryDataLogSource m_source;
    CViewerSession m_session;
    CFileDataPage* m_page = nullptr;
    std::unique_ptr<CFileDataSheet> m_sheet;
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    qor::ui::CVirtualListCtrl* m_list = nullptr;
    fs::path m_dir;
    bool m_ok = false;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void SetFilter(bool on)
{
    CViewerSession& session = TheFixture().Session();
    CRecordFilter filter;
    if (on) {
        filter.m_bEnabled = true;
        filter.m_bDateRange = true;
        filter.m_bShow = true;
        filter.m_dateFrom = CDataLogFile::ParseRecordTime(session.Cache().Front());
        filter.m_dateTo = CDataLogFile::ParseRecordTime(session.Cache().Back());
        // Flow below 500 shows: about half of the records.
        filter.m_conditions.push_back({1, true, TagCondition::kNumeric, kConditionLess, 500, 0});
    }
    session.SetFilter(filter);
}

// One side's wall time and the processor time of this thread over the same stretch.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

std::optional<Timing> ActivateThePage()
{
    Fixture& f = TheFixture();
    // Loading pumps events; a paint of the still empty list then does not count.
    qorbench::ListPaint paint(&f.List());
    paint.armed = false;
    // As after a read: the view is rebuilt and the filter pass runs again.
    f.Session().NoteCacheChanged();
    const auto start = Clock::now();
    const double startCpu = qorbench::ThreadCpuMilliseconds();
    f.Session().SetDataViewDirty(true);
    f.Page().OnDeferred(CFileDataPage::kViewRefresh);
    paint.armed = true;
    f.List().Refresh();
    if (!qorbench::WaitForPaint(paint) || f.Session().IsDataViewDirty()) return std::nullopt;
    return Timing{Milliseconds(*paint.painted - start), paint.paintedCpu - startCpu};
}

Timing BareFilterPass(std::size_t& shown)
{
    const CViewerSession& session = TheFixture().Session();
    const auto start = Clock::now();
    const double startCpu = qorbench::ThreadCpuMilliseconds();
    shown = 0;
    for (const CRecordView record : session.Cache())
        if (!session.IsRecordFilteredOut(record)) ++shown;
    return {Milliseconds(Clock::now() - start), qorbench::ThreadCpuMilliseconds() - startCpu};
}

void BM_ActivateBesideOneFilterPass(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the viewer did not open on the log");
        return;
    }
    const bool filterOn = state.range(0) != 0;
    SetFilter(filterOn);
    int round = 0;
    for (auto _ : state) {
        std::optional<Timing> page;
        Timing bare;
        std::size_t shown = 0;
        if (round++ % 2 == 0) {
            page = ActivateThePage();
            bare = BareFilterPass(shown);
        } else {
            bare = BareFilterPass(shown);
            page = ActivateThePage();
        }
        qorbench::Flush();
        if (!page || TheFixture().Page().GetRowCount() != static_cast<int>(shown)) {
            state.SkipWithError("the table did not load or paint");
            return;
        }
        state.SetIterationTime(page->wall / 1000.0);
        const std::string tag = filterOn ? "_filter_on" : "_filter_off";
        state.counters["activate_ms" + tag] = page->wall;
        state.counters["filter_pass_ms" + tag] = bare.wall;
        state.counters["activate/pass" + tag] = page->wall / bare.wall;
        state.counters["activate_cpu_ms" + tag] = page->cpu;
        state.counters["filter_pass_cpu_ms" + tag] = bare.cpu;
        state.counters["rows" + tag] = static_cast<double>(shown);
    }
}

// The texts of the numeric column, for the bare sort.
std::vector<std::string_view> NumericTexts()
{
    const CRecordCache& cache = TheFixture().Session().Cache();
    std::vector<std::string_view> texts;
    texts.reserve(cache.Size());
    for (const CRecordView record : cache) texts.push_back(record.Field(kNumericColumn));
    return texts;
}

double BareSort(const std::vector<std::string_view>& texts, bool ascending)
{
    const auto start = Clock::now();
    std::vector<int> rows(texts.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const std::string_view x = texts[static_cast<std::size_t>(ascending ? a : b)];
        const std::string_view y = texts[static_cast<std::size_t>(ascending ? b : a)];
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    benchmark::DoNotOptimize(rows.data());
    return Milliseconds(Clock::now() - start);
}

void BM_SortANumericColumnBesideStableSort(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the viewer did not open on the log");
        return;
    }
    SetFilter(false);
    const std::vector<std::string_view> texts = NumericTexts();
    int round = 0;
    for (auto _ : state) {
        // Both sides start from the rows in cache order (a load puts them so) and sort the same
        // way: each click turns the page's direction, ascending first.
        if (!ActivateThePage()) {
            state.SkipWithError("the table did not load");
            return;
        }
        const bool ascending = round % 2 == 0;
        double page = 0;
        double bare = 0;
        const auto pageSort = [&] {
            const auto start = Clock::now();
            TheFixture().Page().OnColumnClick(kNumericColumn);
            page = Milliseconds(Clock::now() - start);
        };
        if (round++ % 4 < 2) {
            pageSort();
            bare = BareSort(texts, ascending);
        } else {
            bare = BareSort(texts, ascending);
            pageSort();
        }
        state.SetIterationTime(page / 1000.0);
        state.counters["sort_ms"] = page;
        state.counters["stable_sort_ms"] = bare;
        state.counters["sort/stable_sort"] = page / bare;
    }
}

// The texts of the rows from `first` on that the list shows, made without a window.
double BareVisibleTexts(int first, int rows)
{
    const CViewerSession& session = TheFixture().Session();
    const auto start = Clock::now();
    std::size_t bytes = 0;
    for (int r = first; r < first + rows; ++r) {
        const CRecordView record = session.Cache().At(static_cast<std::size_t>(r));
        bytes += std::to_string(record.Index()).size();
        bytes += session.Reader().FormatRecordTime(CDataLogFile::ParseRecordTime(record)).size();
        for (std::size_t c = 2; c < record.FieldCount(); ++c) bytes += std::string(record.Field(c)).size();
    }
    benchmark::DoNotOptimize(bytes);
    return Milliseconds(Clock::now() - start);
}

void BM_DrawTheVisibleRowsBesideTheirTexts(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the viewer did not open on the log");
        return;
    }
    SetFilter(false);
    if (!ActivateThePage()) {
        state.SkipWithError("the table did not load");
        return;
    }
    qor::ui::CVirtualListCtrl& list = TheFixture().List();
    list.EnsureVisible(kRecords / 2);
    qorbench::Flush();
    const int first = static_cast<int>(list.GetTopItem());
    const int rows = list.GetCountPerPage() + 1;
    for (auto _ : state) {
        qorbench::ListPaint paint(&list);
        const auto start = Clock::now();
        list.Refresh();
        if (!qorbench::WaitForPaint(paint)) {
            state.SkipWithError("the list did not paint");
            return;
        }
        const double page = Milliseconds(*paint.painted - start);
        // The paint event comes first; the rows are drawn in its handler.
        qorbench::Flush();
        const double drawn = Milliseconds(Clock::now() - start);
        const double bare = BareVisibleTexts(first, rows);
        state.SetIterationTime(drawn / 1000.0);
        state.counters["paint_start_ms"] = page;
        state.counters["repaint_ms"] = drawn;
        state.counters["texts_ms"] = bare;
        state.counters["rows"] = rows;
    }
}

double BareStreamWrite(const std::string& bytes, const fs::path& target)
{
    const auto start = Clock::now();
    {
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return Milliseconds(Clock::now() - start);
}

void BM_ExportBesideOneBufferedStream(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the viewer did not open on the log");
        return;
    }
    SetFilter(false);
    if (!ActivateThePage()) {
        state.SkipWithError("the table did not load");
        return;
    }
    const fs::path target = TheFixture().Dir() / "export.csv";
    const fs::path plain = TheFixture().Dir() / "plain.csv";
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool ok = TheFixture().Page().WriteCsvFile(target);
        const double page = Milliseconds(Clock::now() - start);
        if (!ok) {
            state.SkipWithError(("the export failed: " + TheFixture().Prompts().last).c_str());
            return;
        }
        std::ifstream in(target, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const double bare = BareStreamWrite(bytes, plain);
        const double megabytes = static_cast<double>(bytes.size()) / 1e6;
        state.SetIterationTime(page / 1000.0);
        state.counters["export_MB"] = megabytes;
        state.counters["export_MB_per_s"] = megabytes / (page / 1000.0);
        state.counters["stream_MB_per_s"] = megabytes / (bare / 1000.0);
        state.counters["export/stream"] = page / bare;
    }
}

}  // namespace

BENCHMARK(BM_ActivateBesideOneFilterPass)
    ->ArgName("filter_on")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);
BENCHMARK(BM_SortANumericColumnBesideStableSort)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(8)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);
BENCHMARK(BM_DrawTheVisibleRowsBesideTheirTexts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);
BENCHMARK(BM_ExportBesideOneBufferedStream)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!qorbench::StartToolkit(argv[0], "qor_bench_data_view")) return 1;
    qorbench::SummaryReporter reporter;
    {
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    for (const char* statistic : {"median", "min"}) {
        for (const std::string tag : {"_filter_off", "_filter_on"})
            if (reporter.Value(statistic, "activate/pass" + tag) > 0)
                std::printf("%-6s activating the Data View (%s, %.0f rows) %.0f ms; one bare filter pass %.0f ms; "
                            "activate/pass %.2f (target 1.5); this thread's CPU %.0f and %.0f ms\n",
                            statistic, tag.c_str() + 1, reporter.Value(statistic, "rows" + tag),
                            reporter.Value(statistic, "activate_ms" + tag), reporter.Value(statistic, "filter_pass_ms" + tag),
                            reporter.Value(statistic, "activate/pass" + tag),
                            reporter.Value(statistic, "activate_cpu_ms" + tag),
                            reporter.Value(statistic, "filter_pass_cpu_ms" + tag));
        if (reporter.Value(statistic, "sort/stable_sort") > 0)
            std::printf("%-6s sorting 1,000,000 rows by a numeric column %.0f ms; std::stable_sort by the same texts %.0f ms; "
                        "ratio %.2f\n",
                        statistic, reporter.Value(statistic, "sort_ms"), reporter.Value(statistic, "stable_sort_ms"),
                        reporter.Value(statistic, "sort/stable_sort"));
        if (reporter.Value(statistic, "repaint_ms") > 0)
            std::printf("%-6s repainting the %.0f visible rows %.2f ms; their texts alone %.3f ms\n", statistic,
                        reporter.Value(statistic, "rows"), reporter.Value(statistic, "repaint_ms"),
                        reporter.Value(statistic, "texts_ms"));
        if (reporter.Value(statistic, "export_MB_per_s") > 0)
            std::printf("%-6s export of %.0f MB: %.0f MB/s; one buffered stream %.0f MB/s; export/stream time %.2f\n",
                        statistic, reporter.Value(statistic, "export_MB"), reporter.Value(statistic, "export_MB_per_s"),
                        reporter.Value(statistic, "stream_MB_per_s"), reporter.Value(statistic, "export/stream"));
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
