// The Graph View from RefreshChart to the chart page's "drawn" message, with the real page in
// WebKit, beside the time to build the series text alone (BuildChartSeries), in one run:
// 150,000 records of 8 tags and 1,000,000 records of 4 tags, logged every 10 seconds by the
// demonstration card's signals (analog values with two decimals, on/off tags).
//
// RefreshChart builds the series under its progress window and starts the page's load; the
// page's share is the time from its return until the page has said "drawn" and the viewer takes
// input again: the program serving the page, its state and the packed series, the browser
// reading them, and uPlot drawing, with the on/off tags in their lanes. Each repetition runs both
// sides back to back, in alternating order; the first load of each log (the browser's process
// starting) is not counted. After each draw the cursor moves across the plot in 200 steps, each
// timed in the page (performance.now, which this browser gives in whole milliseconds) from the
// move to the end of the style and layout it causes: the line, the legend's values and the
// points at the nearest record; the mean is the 200 moves' time over 200.
//
// Following a growing log: 50 records appended to the cache of 150,000 × 8 and handed to the
// drawn page (the points built, sent and drawn, the view at its newest record sliding) beside a
// full RefreshChart to drawn of the same cache, taking turns.
// Needs a display: run it under xvfb-run.

#include "bench/BenchSummary.h"
#include "bench/BenchUi.h"
#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "dialog/ui/WxDialogView.h"
#include "resources/ViewerTemplates.h"
#include "sim/DemoCard.h"
#include "views/ChartText.h"
#include "views/FileDataChartPage.h"
#include "views/FileDataReadPage.h"
#include "views/FileDataSheet.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

qorsim::DemoLog LogShape(std::uint32_t records, int tags)
{
    qorsim::DemoLog log;
    log.name = "BENCH.CSV";
    log.year = 2021;
    log.month = 2;
    log.day = 1;
    log.stepMilliseconds = 10000;
    log.records = records;
    for (int t = 1; t <= tags; ++t) log.tags.push_back({"Tag" + std::to_string(t), t % 4 == 0});
    return log;
}

// One log read whole into the cache, and the viewer with its Read Data and Graph View pages.
class Viewer {
public:
    Viewer(std::uint32_t records, int tags) : m_source(qorsim::DemoLogText(LogShape(records, tags)))
    {
        if (!m_file.Open("BENCH.CSV")) return;
        m_file.SetReadCount(records);
        m_file.ReadRecords(ReadMode::All, 0);
        m_session.NoteCacheChanged();
        if (m_session.Cache().Size() != records) return;
        std::vector<std::unique_ptr<CViewerPage>> pages;
        pages.push_back(std::make_unique<CFileDataReadPage>(&m_session, m_prompts));
        auto chart = std::make_unique<CFileDataChartPage>(&m_session, m_prompts, 0);
        m_chart = chart.get();
        pages.push_back(std::move(chart));
        m_sheet = std::make_unique<CFileDataSheet>("Data from BENCH.CSV", std::move(pages));
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::FileDataSheetTemplate(), *m_sheet);
        for (int i = 0; i < 100 && !m_view->Window()->IsShownOnScreen(); ++i) {
            wxMilliSleep(10);
            qorbench::Flush();
        }
        m_view->Window()->SetSize(1000, 700);
        // The first showing builds and loads the chart once, starting the browser's process.
        m_session.SetGraphViewDirty(true);
        m_sheet->OnPageSelecting(qor::sheet_ids::kTabControl, 1);
        RunWhile([this] { return m_chart->ChartDlg() == nullptr || !m_chart->ChartDlg()->IsLoading(); });
        m_ok = WaitForDrawn().has_value() && m_prompts.messages == 0;
    }
    ~Viewer()
    {
        if (m_view && m_view->Window() != nullptr) m_sheet->OnClose();
        m_view.reset();
        qorbench::Flush();
    }
    bool Ok() const { return m_ok; }
    CViewerSession& Session() { return m_session; }

    // RefreshChart's own time and the page's share after it, or nothing when the page failed.
    std::optional<std::pair<double, double>> Refresh()
    {
        CFileDataChartDlg* chart = m_chart->ChartDlg();
        // As after a read: the refresh makes the shown records again.
        m_session.NoteCacheChanged();
        const auto start = Clock::now();
        chart->RefreshChart();
        const auto returned = Clock::now();
        const std::optional<Clock::time_point> drawn = WaitForDrawn();
        if (!drawn) return std::nullopt;
        return std::pair{Milliseconds(returned - start), Milliseconds(*drawn - returned)};
    }

    // Appends `count` records after the cache's last, ten seconds apart, as a follower hands
    // them on, and has the page draw them: the time until the page holds them, or nothing.
    std::optional<double> Append(std::uint32_t count)
    {
        CFileDataChartDlg* chart = m_chart->ChartDlg();
        const CRecordView last = m_session.Cache().Back();
        const std::string line(last.Line());
        SYSTEMTIME time = CDataLogFile::ParseRecordTime(last);
        CFollowedRecords records;
        for (std::uint32_t i = 1; i <= count; ++i) {
            std::uint32_t seconds = time.wHour * 3600u + time.wMinute * 60u + time.wSecond + i * 10;
            const std::uint32_t day = time.wDay + seconds / 86400;
            seconds %= 86400;
            char stamp[32];
            std::snprintf(stamp, sizeof stamp, "%02u/%02u/%04u,%02u:%02u:%02u", unsigned{time.wMonth}, day,
                          unsigned{time.wYear}, seconds / 3600, seconds / 60 % 60, seconds % 60);
            std::string next = line;
            std::memcpy(next.data(), stamp, std::strlen(stamp));
            records.Add(last.Index() + i, next);
        }
        const auto start = Clock::now();
        if (!m_session.AppendFollowed(records) || !chart->AppendNewPoints()) return std::nullopt;
        // The page's drawing is done when its next script runs.
        const std::string expected = std::to_string(m_session.ShownRecords().size());
        if (PageScript("String(qorChart.data[0].length)") != expected) return std::nullopt;
        return Milliseconds(Clock::now() - start);
    }
    // Zooms the chart to its newest tenth, where a follower's user watches.
    void ZoomToNewest()
    {
        PageScript("(function(){var x=qorChart.data[0],n=x.length;qorChart.setScale('x',{min:x[n-1-Math.floor(n/10)],"
                   "max:x[n-1]});return '';})()");
    }

    struct CursorTimes {
        double median = 0;
        double longest = 0;
        double mean = 0;
    };
    // The times of a cursor move over the plot, in the page, or nothing when the script did not
    // run.
    std::optional<CursorTimes> CursorMoves()
    {
        const std::optional<std::string> times = m_view->PageView(qor::sheet_ids::kTabControl, 1)->RunWebScript(
            qor::graph_page_ids::kChart,
            "(function(){var u=window.qorChart,w=u.over.clientWidth,h=u.over.clientHeight,t=[],all=performance.now();"
            "for(var i=0;i<200;++i){var s=performance.now();u.setCursor({left:Math.round((i+0.5)*w/200),top:h/2});"
            "void document.body.offsetHeight;t.push(performance.now()-s);}"
            "all=performance.now()-all;u.setCursor({left:-10,top:-10});t.sort(function(a,b){return a-b;});"
            "return t[100]+' '+t[199]+' '+all/200;})()");
        if (!times) return std::nullopt;
        std::istringstream words(*times);
        CursorTimes cursor;
        if (!(words >> cursor.median >> cursor.longest >> cursor.mean)) return std::nullopt;
        return cursor;
    }

private:
    std::string PageScript(const std::string& script)
    {
        return m_view->PageView(qor::sheet_ids::kTabControl, 1)
            ->RunWebScript(qor::graph_page_ids::kChart, script)
            .value_or("<failed>");
    }

    // Runs the loop while the chart loads: the time the page said it has drawn, or nothing when
    // the load ended without it or took more than a minute.
    std::optional<Clock::time_point> WaitForDrawn()
    {
        CFileDataChartDlg* chart = m_chart->ChartDlg();
        if (chart == nullptr) return std::nullopt;
        RunWhile([chart] { return chart->IsLoading(); });
        if (!chart->HasDrawn()) return std::nullopt;
        return Clock::now();
    }

    // The program's main loop, as it runs while the page loads, until `busy` is false or a
    // minute has passed.
    template <class Busy>
    static void RunWhile(Busy busy)
    {
        if (!busy()) return;
        wxGUIEventLoop loop;
        wxTimer check;
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!busy() || Clock::now() > deadline) loop.Exit();
        });
        check.Start(1);
        loop.Run();
    }

    qorbench::CountingPrompts m_prompts;
    CMemoryDataLogSource m_source;
    CViewerSession m_session{&m_source};
    CDataLogFile& m_file = m_session.Reader();
    CFileDataChartPage* m_chart = nullptr;
    std::unique_ptr<CFileDataSheet> m_sheet;
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    bool m_ok = false;
};

std::optional<double> BuildAlone(CViewerSession& session)
{
    // As the page's refresh after a read: the filter pass runs again inside the build.
    session.NoteCacheChanged();
    const auto start = Clock::now();
    std::string series;
    const bool built = BuildChartSeries(session, 0, series);
    const double ms = Milliseconds(Clock::now() - start);
    benchmark::DoNotOptimize(series.data());
    if (!built) return std::nullopt;
    return ms;
}

void BM_RefreshToDrawnBesideBuild(benchmark::State& state)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto records = static_cast<std::uint32_t>(state.range(0));
    const auto tags = static_cast<int>(state.range(1));
    Viewer viewer(records, tags);
    if (!viewer.Ok()) {
        state.SkipWithError("the viewer or its chart page did not come up");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        std::optional<double> build;
        std::optional<std::pair<double, double>> refresh;
        if (round++ % 2 == 0) {
            build = BuildAlone(viewer.Session());
            refresh = viewer.Refresh();
        } else {
            refresh = viewer.Refresh();
            build = BuildAlone(viewer.Session());
        }
        if (!build || !refresh) {
            state.SkipWithError("the series were not built or the page did not draw");
            return;
        }
        const auto [refreshCall, page] = *refresh;
        const std::optional<Viewer::CursorTimes> cursor = viewer.CursorMoves();
        if (!cursor) {
            state.SkipWithError("the cursor could not be moved in the page");
            return;
        }
        state.SetIterationTime((refreshCall + page) / 1000.0);
        state.counters["cursor_ms"] = cursor->median;
        state.counters["cursor_max_ms"] = cursor->longest;
        state.counters["cursor_mean_ms"] = cursor->mean;
        state.counters["build_ms"] = *build;
        state.counters["refresh_call_ms"] = refreshCall;
        state.counters["page_ms"] = page;
        state.counters["to_drawn_ms"] = refreshCall + page;
        state.counters["page/build"] = page / *build;
    }
}

void BM_AppendFiftyBesideRefresh(benchmark::State& state)
{
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    Viewer viewer(150'000, 8);
    if (!viewer.Ok()) {
        state.SkipWithError("the viewer or its chart page did not come up");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        std::optional<double> first;
        std::optional<double> append;
        std::optional<std::pair<double, double>> refresh;
        // The first append after a load makes the page's stores with room to spare; the
        // ones after it, as a follower's every few seconds, only fill them.
        const auto appendAtNewest = [&] {
            viewer.ZoomToNewest();
            first = viewer.Append(50);
            append = viewer.Append(50);
        };
        if (round++ % 2 == 0) {
            appendAtNewest();
            refresh = viewer.Refresh();
        } else {
            refresh = viewer.Refresh();
            appendAtNewest();
        }
        if (!first || !append || !refresh) {
            state.SkipWithError("the page did not take the points or did not draw");
            return;
        }
        const double rebuild = refresh->first + refresh->second;
        state.SetIterationTime(*append / 1000.0);
        state.counters["append_ms"] = *append;
        state.counters["first_append_ms"] = *first;
        state.counters["refresh_ms"] = rebuild;
        state.counters["append/refresh"] = *append / rebuild;
    }
}

}  // namespace

BENCHMARK(BM_AppendFiftyBesideRefresh)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

BENCHMARK(BM_RefreshToDrawnBesideBuild)
    ->ArgNames({"records", "tags"})
    ->Args({150'000, 8})
    ->Args({1'000'000, 4})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!qorbench::StartToolkit(argv[0], "qor_bench_chart_page")) return 1;
    qorbench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* statistic : {"median", "min"})
        if (reporter.Value("BM_AppendFiftyBesideRefresh", statistic, "append_ms") > 0)
            std::printf("%-6s following, 50 records to the drawn page of 150,000 x 8 %.1f ms (the first after a load "
                        "%.1f ms); RefreshChart to drawn %.0f ms; append/refresh %.3f (target 0.05)\n",
                        statistic, reporter.Value("BM_AppendFiftyBesideRefresh", statistic, "append_ms"),
                        reporter.Value("BM_AppendFiftyBesideRefresh", statistic, "first_append_ms"),
                        reporter.Value("BM_AppendFiftyBesideRefresh", statistic, "refresh_ms"),
                        reporter.Value("BM_AppendFiftyBesideRefresh", statistic, "append/refresh"));
    for (const char* shape : {"records:150000/tags:8", "records:1000000/tags:4"})
        for (const char* statistic : {"median", "min"}) {
            const auto v = [&](const char* counter) { return reporter.Value(shape, statistic, counter); };
            if (v("build_ms") > 0)
                std::printf("%-22s %-6s RefreshChart to drawn %.0f ms (RefreshChart itself %.0f ms, the page %.0f ms); "
                            "building the series alone %.0f ms; page/build %.2f (target 2); a cursor move %.0f ms "
                            "(mean %.2f ms), the longest of 200 %.0f ms (target 16)\n",
                            shape, statistic, v("to_drawn_ms"), v("refresh_call_ms"), v("page_ms"), v("build_ms"),
                            v("page/build"), v("cursor_ms"), v("cursor_mean_ms"), v("cursor_max_ms"));
        }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
