// Following a growing log in the viewer, with 150,000 records of 8 tags cached:
//
// 1. The Data View's append of 50 new records (the session taking them, the rows joining the
//    table, up to the list's first paint) beside the page's full activation on the same cache
//    (the filter pass, the rows, the widths, up to the first paint), taking turns to go first.
// 2. The user interface's waits while following: another thread posts an event to the
//    user-interface thread every 2 ms and the handler notes how long each waited. The viewer,
//    on the emulated panel answering 5 ms late, follows its log at a one-second interval while
//    the log grows by 50 records a second; beside the same waits with following off.
//
// Needs a display: run it under xvfb-run.

#include "bench/BenchSummary.h"
#include "bench/BenchUi.h"
#include "card/CardFileAccess.h"
#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "dialog/ui/VirtualListCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "dorrel/PanelServer.h"
#include "link/CommInterface.h"
#include "resources/ViewerTemplates.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"
#include "views/FileDataPage.h"
#include "views/FileDataReadPage.h"
#include "views/FileDataSheet.h"
#include "views/ViewerPages.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRecords = 150'000;
constexpr std::uint32_t kNewRecords = 50;
// Positions of the pages in the sheet's tab control. Viewer::Show passes them both to
// SetActivePage and to GetPage, so they have to follow the order in which the sheet holds its
// pages.
constexpr int kReadDataPage = 0;
constexpr int kDataViewPage = 2;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Record i of the log: a record a second from 1 February 2021, a counter and seven decimals.
std::string RecordLine(std::uint32_t i)
{
    // The modulo keeps the day between 1 and 28, so the date stays valid in February however long
    // the log grows. Record 150,000 gives day 1 and second 63,600, printed as 02/02/2021,17:40:00.
    const std::uint32_t day = i / 86400 % 28;
    const std::uint32_t second = i % 86400;
    // At most 9972, so the largest decimal, x / 10, is 997.20 and fits its seven columns. With a
    // counter of up to seven digits each line is then 84 characters long, newline included, well
    // within the buffer.
    const double x = static_cast<double>(i % 9973);
    char line[128];
    std::snprintf(line, sizeof line, "02/%02u/2021,%02u:%02u:%02u,%07u,%7.2f,%7.2f,%7.2f,%7.2f,%7.2f,%7.2f,%7.2f\n",
                  day + 1, second / 3600, second / 60 % 60, second % 60, i, x / 10, x / 20, x / 30, x / 40, x / 50,
                  x / 60, x / 70);
    return line;
}

// Numbers the records from 1, so a log of kRecords ends with record 150,000 and the first one
// added later is kRecords + 1.
std::string LogText(std::uint32_t records)
{
    std::string text = "Date,Time,Count,Flow,Level,Temp,Speed,Torque,Load,Power\n";
    text.reserve(std::size_t{records} * 80);
    for (std::uint32_t i = 1; i <= records; ++i) text += RecordLine(i);
    return text;
}

// The viewer's sheet opened on a session, its pages found.
class Viewer {
public:
    // Finds the two pages by type, whatever their order, and keeps plain pointers to them before
    // the vector moves into the sheet; they are valid only as long as the sheet keeps its pages.
    // It then runs the event loop until the window is on screen, for at most 100 rounds of 10 ms,
    // and goes on without an error if it never appears.
    explicit Viewer(CViewerSession& session)
    {
        auto pages = MakeViewerPages(session, m_prompts);
        for (auto& p : pages) {
            if (auto* page = dynamic_cast<CFileDataPage*>(p.get())) m_dataView = page;
            if (auto* page = dynamic_cast<CFileDataReadPage*>(p.get())) m_readPage = page;
        }
        m_sheet = std::make_unique<CFileDataSheet>("Data from LOG.CSV", std::move(pages));
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::FileDataSheetTemplate(), *m_sheet);
        for (int i = 0; i < 100 && !m_view->Window()->IsShownOnScreen(); ++i) {
            wxMilliSleep(10);
            qorbench::Flush();
        }
    }
    // Shows a page and lets its refresh run.
    wxWindow* Show(int index)
    {
        m_sheet->SetActivePage(index);
        qorbench::Flush();
        auto* book = dynamic_cast<wxNotebook*>(m_view->Window()->FindWindow(qor::sheet_ids::kTabControl));
        return book != nullptr ? book->GetPage(static_cast<std::size_t>(index)) : nullptr;
    }
    // Brings the Data View to the front as a side effect, which lets a pending refresh of that
    // page run. Gives null if the page or its list is not found, so callers check before use.
    qor::ui::CVirtualListCtrl* List()
    {
        wxWindow* page = Show(kDataViewPage);
        return page ? dynamic_cast<qor::ui::CVirtualListCtrl*>(page->FindWindow(qor::data_view_ids::kList)) : nullptr;
    }
    CFileDataPage& DataView() { return *m_dataView; }
    CFileDataReadPage& ReadPage() { return *m_readPage; }
    wxWindow* Window() { return m_view->Window(); }
    int Messages() const { return m_prompts.messages; }

private:
    // Members are destroyed from the last to the first: the view goes before the sheet it shows,
    // and the prompts handed to the pages go last.
    qorbench::CountingPrompts m_prompts;
    CFileDataPage* m_dataView = nullptr;
    CFileDataReadPage* m_readPage = nullptr;
    std::unique_ptr<CFileDataSheet> m_sheet;
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
};

// ---- 1. The Data View's append beside its activation -----------------------------------------

// The log in memory, cached whole, shown on the Data View at its end; made once.
struct AppendFixture {
    // Every early return leaves ok false, which the benchmark reports as an error instead of
    // measuring a half-loaded view.
    AppendFixture() : source(LogText(kRecords)), session(&source)
    {
        if (!session.Reader().Open("LOG.CSV")) return;
        viewer = std::make_unique<Viewer>(session);
        session.Reader().ReadRecords(ReadMode::All, 0);
        session.NoteCacheChanged();
        // The flag is set before List shows the page, since showing it is what runs the refresh. A
        // flag still set afterwards means that the table was not loaded, and the check below
        // rejects that.
        session.SetDataViewDirty(true);
        list = viewer->List();
        if (list == nullptr || session.Cache().Size() != kRecords || session.IsDataViewDirty()) return;
        list->EnsureVisible(list->GetItemCount() - 1);
        qorbench::Flush();
        ok = true;
    }
    // The order matters: the session holds a pointer to the source and the viewer works on the
    // session, so each is declared after what it uses and destroyed before it. The list belongs to
    // the viewer's window.
    CMemoryDataLogSource source;
    CViewerSession session;
    std::unique_ptr<Viewer> viewer;
    qor::ui::CVirtualListCtrl* list = nullptr;
    // Number of the next record to append. It lives here and not in the benchmark, because the
    // repetitions share one cache: the first adds 150,001 to 150,050, the second starts at
    // 150,051.
    std::uint32_t next = kRecords + 1;
    bool ok = false;
};

// Made at first use, released before the toolkit ends.
std::unique_ptr<AppendFixture> g_appendFixture;

// Building the fixture opens a window, so the first call has to come after main has started the
// toolkit and made its event loop active.
AppendFixture& TheAppendFixture()
{
    if (!g_appendFixture) g_appendFixture = std::make_unique<AppendFixture>();
    return *g_appendFixture;
}

void BM_DataViewAppendBesideActivation(benchmark::State& state)
{
    AppendFixture& f = TheAppendFixture();
    if (!f.ok) {
        state.SkipWithError("the Data View did not load");
        return;
    }
    CViewerSession& session = f.session;
    Viewer& viewer = *f.viewer;
    qor::ui::CVirtualListCtrl* list = f.list;
    std::uint32_t& next = f.next;
    // Times one append up to the list's paint, in milliseconds, or gives nothing if the session
    // refuses the records or no paint comes within two seconds. The record lines are formatted
    // before the clock starts, so their cost is not counted.
    const auto append = [&]() -> std::optional<double> {
        CFollowedRecords records;
        for (std::uint32_t i = 0; i < kNewRecords; ++i, ++next) records.Add(next, RecordLine(next));
        qorbench::ListPaint paint(list);
        const auto start = Clock::now();
        if (!session.AppendFollowed(records)) return std::nullopt;
        viewer.DataView().OnRecordsAppended(true);
        if (!qorbench::WaitForPaint(paint, std::chrono::seconds(2))) return std::nullopt;
        // Ends at the noted time of the paint and not at the present time, so that the return from
        // the waiting loop adds nothing.
        return Milliseconds(*paint.painted - start);
    };
    // Times a full refresh of the page on the same cache. The handler is called directly instead
    // of through the event queue, so the time holds no queueing delay.
    const auto activate = [&]() -> std::optional<double> {
        qorbench::ListPaint paint(list);
        // Not armed until the refresh has returned, so that the paint waited for is one that shows
        // the finished table. The Refresh call below then makes sure that there is something to
        // paint.
        paint.armed = false;
        session.NoteCacheChanged();
        const auto start = Clock::now();
        session.SetDataViewDirty(true);
        viewer.DataView().OnDeferred(CFileDataPage::kViewRefresh);
        paint.armed = true;
        list->Refresh();
        if (!qorbench::WaitForPaint(paint, std::chrono::seconds(2)) || session.IsDataViewDirty()) return std::nullopt;
        // The next append starts at the end again, as a follower's user watches it.
        list->EnsureVisible(list->GetItemCount() - 1);
        return Milliseconds(*paint.painted - start);
    };
    int round = 0;
    for (auto _ : state) {
        std::optional<double> appended;
        std::optional<double> activated;
        if (round++ % 2 == 0) {
            appended = append();
            activated = activate();
        } else {
            activated = activate();
            appended = append();
        }
        qorbench::Flush();
        // Both timings must exist and the table must have exactly one row for each cached record;
        // a fast append that lost rows would otherwise count as a good result.
        if (!appended || !activated || viewer.DataView().GetRowCount() != static_cast<int>(session.Cache().Size())) {
            state.SkipWithError("the table did not take the records or did not paint");
            return;
        }
        // Manual time is given in seconds. Only the append becomes the benchmark's own time; the
        // activation appears just in the counters. An append of 2 ms beside an activation of 100
        // ms gives a ratio of 0.02.
        state.SetIterationTime(*appended / 1000.0);
        state.counters["append_ms"] = *appended;
        state.counters["activate_ms"] = *activated;
        state.counters["append/activate"] = *appended / *activated;
    }
}

// ---- 2. The user interface's waits while following ------------------------------------------

// Posts an event to the user-interface thread every 2 ms; the handler notes how long it waited.
class EventProbe {
public:
    // The thread starts in the initializer list and uses m_stop at once and m_waits through its
    // events, so both must be declared before m_thread.
    EventProbe()
        : m_thread([this] {
              while (!m_stop) {
                  const Clock::time_point posted = Clock::now();
                  // CallAfter may be called from another thread and runs the lambda on the
                  // user-interface thread. That is why m_waits needs no lock. The posting time is
                  // captured by value, one for each event.
                  wxTheApp->CallAfter([this, posted] { m_waits.push_back(Milliseconds(Clock::now() - posted)); });
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }
    ~EventProbe() { Stop(); }
    // To be called on the user-interface thread. The flush follows the join, when nothing more can
    // be posted, so that events still queued run while the probe they point to exists. A second
    // call, as from the destructor, finds no thread to join.
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        qorbench::Flush();
    }
    // Only after Stop.
    const std::vector<double>& Waits() const { return m_waits; }

private:
    std::atomic<bool> m_stop{false};
    std::vector<double> m_waits;  // touched on the user-interface thread only
    std::thread m_thread;
};

// Runs the event loop for `seconds`, appending kNewRecords records to the card's log every second.
void RunGrowing(const fs::path& log, std::uint32_t& next, int seconds)
{
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    // The first batch is due at once and the next ones a second apart, so 8 seconds bring 8
    // batches, or 400 records, if the loop is not held up.
    auto grow = Clock::now();
    while (Clock::now() < end) {
        if (Clock::now() >= grow) {
            std::string more;
            for (std::uint32_t i = 0; i < kNewRecords; ++i, ++next) more += RecordLine(next);
            // The temporary stream closes at the end of the statement, so the whole batch is in
            // the file before the panel is asked for it.
            std::ofstream(log, std::ios::binary | std::ios::app) << more;
            // Counted from the planned time and not from now, so that a late batch does not push
            // back those after it.
            grow += std::chrono::seconds(1);
        }
        // The probe's events are handled here. The sleep below keeps the loop from spinning, and
        // an event posted during it waits until it ends, so even idle waits can reach about a
        // millisecond.
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
}

void BM_InterfaceWaitsWhileFollowing(benchmark::State& state)
{
    const bool following = state.range(0) != 0;
    std::string dir = (fs::temp_directory_path() / "qor-follow-bench-XXXXXX").string();
    if (!::mkdtemp(dir.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path log = fs::path(dir) / "LOG.CSV";
    std::ofstream(log, std::ios::binary) << LogText(kRecords);
    qorsim::CardFolder card(dir);
    dorrel::PanelServer server(qorsim::MakeCardHandlerFactory(card, {}, {}));
    std::string error;
    if (!server.Start("127.0.0.1", 0, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        // The block ends the viewer, the session and the channel before the card's folder is
        // removed.
        CCommInterface channel("127.0.0.1", server.GetPort());
        CCardFileAccess access(&channel);
        CCardDataLogSource source(access);
        CViewerSession session(&source);
        if (!session.Reader().Open("LOG.CSV")) {
            state.SkipWithError("the log did not open on the panel");
            return;
        }
        Viewer viewer(session);
        // The whole log cached before the panel slows down.
        session.Reader().ReadRecords(ReadMode::All, 0);
        session.NoteCacheChanged();
        session.SetDataViewDirty(true);
        qor::ui::CVirtualListCtrl* list = viewer.List();
        if (list == nullptr || session.Cache().Size() != kRecords) {
            state.SkipWithError("the log was not cached");
            return;
        }
        list->EnsureVisible(list->GetItemCount() - 1);
        // Set only now because the delay applies to the panel's replies: 12.6 MB read 254 bytes at
        // a time takes some 49,600 replies, which at 5 ms each would add over four minutes.
        dorrel::FaultPlan late;
        late.replyDelay = std::chrono::milliseconds(5);
        server.SetFaults(late);

        std::uint32_t next = kRecords + 1;
        for (auto _ : state) {
            if (following) {
                wxWindow* readPage = viewer.Show(kReadDataPage);
                auto* interval = dynamic_cast<wxTextCtrl*>(readPage->FindWindow(qor::read_page_ids::kFollowInterval));
                auto* follow = dynamic_cast<wxCheckBox*>(readPage->FindWindow(qor::read_page_ids::kFollow));
                if (interval == nullptr || follow == nullptr) {
                    state.SkipWithError("no Follow controls");
                    return;
                }
                // Neither ChangeValue nor the checkbox's SetValue sends an event, so the click is
                // built and processed by hand. The interval goes in first, to be there when the
                // handler runs.
                interval->ChangeValue("1");
                follow->SetValue(true);
                wxCommandEvent click(wxEVT_CHECKBOX, follow->GetId());
                click.SetEventObject(follow);
                click.SetInt(1);
                follow->GetEventHandler()->ProcessEvent(click);
                // Back to the Data View, so that the waits are measured with the growing table in
                // front.
                viewer.Show(kDataViewPage);
            }
            const std::size_t before = session.Cache().Size();
            EventProbe probe;
            RunGrowing(log, next, 8);
            // Stopped before following is switched off, so that the page changes below do not
            // count as waits.
            probe.Stop();
            if (following) {
                // Unchecking ends following.
                wxWindow* readPage = viewer.Show(kReadDataPage);
                auto* follow = dynamic_cast<wxCheckBox*>(readPage->FindWindow(qor::read_page_ids::kFollow));
                follow->SetValue(false);
                // The event's integer stays at its default of 0, which means unchecked.
                wxCommandEvent click(wxEVT_CHECKBOX, follow->GetId());
                click.SetEventObject(follow);
                follow->GetEventHandler()->ProcessEvent(click);
                viewer.Show(kDataViewPage);
            }
            std::vector<double> waits = probe.Waits();
            std::sort(waits.begin(), waits.end());
            if (waits.empty() || viewer.Messages() != 0 || (following && session.Cache().Size() == before)) {
                state.SkipWithError("no events were handled, a message showed, or nothing was followed");
                return;
            }
            const std::string tag = following ? "_following" : "_idle";
            state.SetIterationTime(waits.back() / 1000.0);
            state.counters["longest_wait_ms" + tag] = waits.back();
            // The index is always below the size. With 3000 sorted waits it is 2970, which leaves
            // 29 waits after it.
            state.counters["p99_wait_ms" + tag] = waits[waits.size() * 99 / 100];
            state.counters["events" + tag] = static_cast<double>(waits.size());
            state.counters["records_followed" + tag] = static_cast<double>(session.Cache().Size() - before);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

BENCHMARK(BM_DataViewAppendBesideActivation)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
// Each run lasts 8 seconds, so two variants of three repetitions take at least 48 seconds.
BENCHMARK(BM_InterfaceWaitsWhileFollowing)
    ->ArgName("following")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!qorbench::StartToolkit(argv[0], "qor_bench_follow")) return 1;
    qorbench::SummaryReporter reporter;
    {
        // The benchmarks handle events themselves without entering a main loop, so a loop has to
        // be active around them. The fixture's window is released inside the same scope, and the
        // flush lets its last events run.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_appendFixture.reset();
        qorbench::Flush();
    }
    benchmark::Shutdown();
    for (const char* statistic : {"median", "max"}) {
        if (reporter.Value(statistic, "append/activate") > 0)
            std::printf("%-6s Data View: appending %u records %.2f ms; activating on %u records %.1f ms; "
                        "append/activate %.3f (target 0.05)\n",
                        statistic, kNewRecords, reporter.Value(statistic, "append_ms"), kRecords,
                        reporter.Value(statistic, "activate_ms"), reporter.Value(statistic, "append/activate"));
        if (reporter.Value(statistic, "longest_wait_ms_following") > 0)
            std::printf("%-6s longest wait of an event: following %.1f ms (target 100), idle %.1f ms; 99th percentile "
                        "%.1f and %.1f ms; %.0f records followed in 8 s\n",
                        statistic, reporter.Value(statistic, "longest_wait_ms_following"),
                        reporter.Value(statistic, "longest_wait_ms_idle"),
                        reporter.Value(statistic, "p99_wait_ms_following"), reporter.Value(statistic, "p99_wait_ms_idle"),
                        reporter.Value(statistic, "records_followed_following"));
    }
    // The application was not run through wxEntry, so its exit and the toolkit's cleanup are
    // called here, after the last window is gone.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
