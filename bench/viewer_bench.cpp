// The data viewer on the demonstration card's DATALOG.CSV (150,000 records) from the emulated
// panel on loopback, each beside the same work done bare through the reader, in one run:
//
// 1. Opening: the viewer entry (a new channel, the reader's open and header, the Read Data
//    page's first read of the last 10 records with its progress window, the sheet built and
//    shown) up to the sheet's first paint, beside a new channel, Open and ReadRecords for the
//    last 10 records; with the emulated panel answering at once, with every answer 5 ms late,
//    as a panel on a plant network may be, and 20 ms late, as over a slow or busy link. The
//    window work is the same in all three, so the three show where its share stops mattering.
// 2. Reading everything: "Clear Cache and Add Records" with All on the page (the progress
//    window, one event dispatched per read, the panes and the record-set text), beside
//    ClearCache and ReadRecords(All) on a reader of its own.
//
// Each repetition runs both sides back to back, in alternating order. Needs a display: run it
// under xvfb-run. The summary gives the viewer's time as a multiple of the bare time, and the
// processor time of the user-interface thread on each side (steadier on a loaded machine).

#include "bench/BenchSummary.h"
#include "bench/BenchUi.h"
#include "card/CardFileAccess.h"
#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "dialog/PromptService.h"
#include "dialog/RadioGroup.h"
#include "dialog/ui/WxDialogView.h"
#include "dorrel/PanelServer.h"
#include "link/CommInterface.h"
#include "resources/ViewerTemplates.h"
#include "sim/CardFolder.h"
#include "sim/CardSession.h"
#include "sim/DemoCard.h"
#include "views/DataViewer.h"
#include "views/FileDataReadPage.h"
#include "views/FileDataSheet.h"
#include "views/ViewerPages.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kName = "DATALOG.CSV";

// The window the viewer opens over.
constexpr std::array kOwnerRows{
    qor::ControlRow(100, qor::ControlKind::Static, "owner", {7, 7, 50, 8}),
};
constexpr qor::DialogTemplate kOwner{950, "Owner", 200, 100, qor::dialog_style::kNone, kOwnerRows};

// The emulated panel with the demonstration log, and a window to open the viewer over.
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
                std::ofstream(m_dir / kName, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
            }
        m_card = std::make_unique<qorsim::CardFolder>(m_dir);
        m_server = std::make_unique<dorrel::PanelServer>(qorsim::MakeCardHandlerFactory(*m_card, {}, {}));
        std::string error;
        if (m_records == 0 || !m_server->Start("127.0.0.1", 0, error)) return;
        m_view = qor::ui::OpenModelessDialog(nullptr, kOwner, m_owner);
        for (int i = 0; i < 100 && !m_view->Window()->IsShownOnScreen(); ++i) {
            wxMilliSleep(10);
            qorbench::Flush();
        }
        m_ok = true;
    }
    ~Fixture()
    {
        m_view.reset();
        m_server.reset();
        std::error_code ec;
        if (!m_dir.empty()) fs::remove_all(m_dir, ec);
    }
    bool Ok() const { return m_ok; }
    int Port() const { return m_server->GetPort(); }
    void SetReplyDelay(std::chrono::milliseconds delay) { m_server->SetFaults({.replyDelay = delay}); }
    std::uint32_t Records() const { return m_records; }
    qor::ui::CWxDialogView& Owner() { return *m_view; }
    qorbench::CountingPrompts& Prompts() { return m_prompts; }

private:
    fs::path m_dir;
    std::uint32_t m_records = 0;
    std::unique_ptr<qorsim::CardFolder> m_card;
    std::unique_ptr<dorrel::PanelServer> m_server;
    qor::CDialogBehaviour m_owner;
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    qorbench::CountingPrompts m_prompts;
    bool m_ok = false;
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One side's wall time and the processor time of this thread (the user-interface thread;
// the emulated panel answers on threads of its own) over the same stretch.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

// The viewer's sheet window while it is shown.
qor::ui::CTemplateDialog* ShownSheet()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<qor::ui::CTemplateDialog*>(w);
            d != nullptr && d->Template().id == qor::FileDataSheetTemplate().id && d->IsShown())
            return d;
    return nullptr;
}

// Notes the first paint of anything in the viewer's sheet and then closes it with Close.
class FirstPaint final : public wxEventFilter {
public:
    FirstPaint() { wxEvtHandler::AddFilter(this); }
    ~FirstPaint() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_PAINT || painted) return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        qor::ui::CTemplateDialog* sheet = ShownSheet();
        if (window == nullptr || sheet == nullptr || wxGetTopLevelParent(window) != sheet) return Event_Skip;
        painted = Clock::now();
        paintedCpu = qorbench::ThreadCpuMilliseconds();
        sheet->CallAfter([sheet] {
            auto* close = dynamic_cast<wxButton*>(sheet->FindWindow(qor::kIdCancel));
            wxCommandEvent click(wxEVT_BUTTON, qor::kIdCancel);
            click.SetEventObject(close);
            close->ProcessWindowEvent(click);
        });
        return Event_Skip;
    }
    std::optional<Clock::time_point> painted;
    double paintedCpu = 0;
};

// From the entry to the sheet's first paint, or nothing on failure.
std::optional<Timing> OpenViewer()
{
    Fixture& f = TheFixture();
    FirstPaint paint;
    const auto start = Clock::now();
    const double startCpu = qorbench::ThreadCpuMilliseconds();
    CCommInterface channel("127.0.0.1", f.Port());
    ViewDataLogFile(f.Owner(), channel, kName, f.Prompts());
    if (!paint.painted || f.Prompts().messages != 0) return std::nullopt;
    return Timing{Milliseconds(*paint.painted - start), paint.paintedCpu - startCpu};
}

// The same reads without a window: a new channel, Open, the last 10 records.
std::optional<Timing> OpenBare()
{
    Fixture& f = TheFixture();
    const auto start = Clock::now();
    const double startCpu = qorbench::ThreadCpuMilliseconds();
    CCommInterface channel("127.0.0.1", f.Port());
    CCardFileAccess card(&channel);
    CCardDataLogSource source(card);
    CViewerSession session(&source);
    CDataLogFile& file = session.Reader();
    if (!file.Open(kName)) return std::nullopt;
    file.ReadRecords(ReadMode::Last, 0);
    const Timing timing{Milliseconds(Clock::now() - start), qorbench::ThreadCpuMilliseconds() - startCpu};
    if (session.Cache().Size() != CDataLogFile::kDefaultReadCount) return std::nullopt;
    return timing;
}

void BM_OpenViewerBesideBareReads(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the emulated panel or the window did not start");
        return;
    }
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    TheFixture().SetReplyDelay(std::chrono::milliseconds(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        std::optional<Timing> viewer;
        std::optional<Timing> bare;
        if (round++ % 2 == 0) {
            viewer = OpenViewer();
            bare = OpenBare();
        } else {
            bare = OpenBare();
            viewer = OpenViewer();
        }
        qorbench::Flush();
        if (!viewer || !bare) {
            state.SkipWithError(("the viewer did not open: " + TheFixture().Prompts().last).c_str());
            return;
        }
        state.SetIterationTime(viewer->wall / 1000.0);
        const std::string delay = std::to_string(state.range(0));
        state.counters["viewer_ms_" + delay] = viewer->wall;
        state.counters["open_bare_ms_" + delay] = bare->wall;
        state.counters["viewer/bare_" + delay] = viewer->wall / bare->wall;
        state.counters["viewer_cpu_ms_" + delay] = viewer->cpu;
        state.counters["open_bare_cpu_ms_" + delay] = bare->cpu;
    }
    TheFixture().SetReplyDelay(std::chrono::milliseconds(0));
}

// The viewer open (modeless, in the running loop) on its Read Data page, ready to read.
class OpenSheet {
public:
    OpenSheet()
        : m_channel("127.0.0.1", TheFixture().Port()), m_card(&m_channel), m_source(m_card),
          m_session(&m_source)
    {
        if (!m_session.Reader().Open(kName)) return;
        auto pages = MakeViewerPages(m_session, TheFixture().Prompts());
        m_page = dynamic_cast<CFileDataReadPage*>(pages.front().get());
        m_sheet = std::make_unique<CFileDataSheet>("Data from DATALOG.CSV", std::move(pages));
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::FileDataSheetTemplate(), *m_sheet);
        for (int i = 0; i < 100 && !m_view->Window()->IsShownOnScreen(); ++i) {
            wxMilliSleep(10);
            qorbench::Flush();
        }
        qor::ui::CWxDialogView* page = m_view->PageView(qor::sheet_ids::kTabControl, 0);
        qor::SetRadioOption(*page, qor::ReadDataPageTemplate(), qor::read_page_ids::kAll, CFileDataReadPage::kOptionAll);
    }
    CFileDataReadPage* Page() const { return m_page; }
    const CViewerSession& Session() const { return m_session; }

private:
    CCommInterface m_channel;
    CCardFileAccess m_card;
    CCardDataLogSource m_source;
    CViewerSession m_session;
    CFileDataReadPage* m_page = nullptr;
    std::unique_ptr<CFileDataSheet> m_sheet;
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
};

std::optional<Timing> ReadAllOnThePage()
{
    OpenSheet sheet;
    if (sheet.Page() == nullptr) return std::nullopt;
    const auto start = Clock::now();
    const double startCpu = qorbench::ThreadCpuMilliseconds();
    sheet.Page()->OnAddRecords(true);
    const Timing timing{Milliseconds(Clock::now() - start), qorbench::ThreadCpuMilliseconds() - startCpu};
    if (sheet.Session().Cache().Size() != TheFixture().Records() || TheFixture().Prompts().messages != 0)
        return std::nullopt;
    return timing;
}

std::optional<Timing> ReadAllBare()
{
    CCommInterface channel("127.0.0.1", TheFixture().Port());
    CCardFileAccess card(&channel);
    CCardDataLogSource source(card);
    CViewerSession session(&source);
    CDataLogFile& file = session.Reader();
    if (!file.Open(kName)) return std::nullopt;
    file.ReadRecords(ReadMode::Last, 0);
    const auto start = Clock::now();
    const double startCpu = qorbench::ThreadCpuMilliseconds();
    session.ClearCache();
    file.ReadRecords(ReadMode::All, 0);
    const Timing timing{Milliseconds(Clock::now() - start), qorbench::ThreadCpuMilliseconds() - startCpu};
    if (session.Cache().Size() != TheFixture().Records()) return std::nullopt;
    return timing;
}

void BM_ReadAllOnThePageBesideReadRecords(benchmark::State& state)
{
    if (!TheFixture().Ok()) {
        state.SkipWithError("the emulated panel or the window did not start");
        return;
    }
    wxGUIEventLoop loop;
    wxEventLoopActivator active(&loop);
    int round = 0;
    for (auto _ : state) {
        std::optional<Timing> page;
        std::optional<Timing> bare;
        if (round++ % 2 == 0) {
            page = ReadAllOnThePage();
            qorbench::Flush();
            bare = ReadAllBare();
        } else {
            bare = ReadAllBare();
            page = ReadAllOnThePage();
            qorbench::Flush();
        }
        if (!page || !bare) {
            state.SkipWithError(("a read failed: " + TheFixture().Prompts().last).c_str());
            return;
        }
        state.SetIterationTime(page->wall / 1000.0);
        state.counters["page_ms"] = page->wall;
        state.counters["read_bare_ms"] = bare->wall;
        state.counters["page/bare"] = page->wall / bare->wall;
        state.counters["page_cpu_ms"] = page->cpu;
        state.counters["read_bare_cpu_ms"] = bare->cpu;
    }
}

}  // namespace

BENCHMARK(BM_OpenViewerBesideBareReads)
    ->ArgName("reply_delay_ms")
    ->Arg(0)
    ->Arg(5)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);
BENCHMARK(BM_ReadAllOnThePageBesideReadRecords)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ComputeStatistics("min", qorbench::Min, benchmark::StatisticUnit::kTime);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!qorbench::StartToolkit(argv[0], "qor_bench_viewer")) return 1;
    qorbench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* statistic : {"median", "min"}) {
        for (const std::string delay : {"0", "5", "20"})
            if (reporter.Value(statistic, "viewer/bare_" + delay) > 0)
                std::printf("%-6s answers %s ms late: opening the viewer %.1f ms; bare open and last 10 records %.1f "
                            "ms; viewer/bare %.2f (target 1.5); this thread's CPU %.1f and %.1f ms\n",
                            statistic, delay.c_str(), reporter.Value(statistic, "viewer_ms_" + delay),
                            reporter.Value(statistic, "open_bare_ms_" + delay),
                            reporter.Value(statistic, "viewer/bare_" + delay),
                            reporter.Value(statistic, "viewer_cpu_ms_" + delay),
                            reporter.Value(statistic, "open_bare_cpu_ms_" + delay));
        if (reporter.Value(statistic, "page/bare") > 0)
            std::printf("%-6s reading all %u records on the page %.0f ms; ReadRecords alone %.0f ms; page/bare %.3f "
                        "(target 1.10); this thread's CPU %.0f and %.0f ms\n",
                        statistic, TheFixture().Records(), reporter.Value(statistic, "page_ms"),
                        reporter.Value(statistic, "read_bare_ms"), reporter.Value(statistic, "page/bare"),
                        reporter.Value(statistic, "page_cpu_ms"), reporter.Value(statistic, "read_bare_cpu_ms"));
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
