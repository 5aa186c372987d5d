// The Graph View page in the viewer sheet, through the test view: the loading note, the rebuild
// on activation, the viewer locked until the page says it has drawn, the state it serves, the
// zoom and hidden series kept across reloads and line/column switches, the page's messages, a
// page that fails, goes silent or loses its browser process, and printing.

#include "views/FileDataChartPage.h"

#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "resources/ViewerTemplates.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "views/FileDataReadPage.h"
#include "views/FileDataSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using qor::graph_page_ids::kChart;
using qor::sheet_ids::kGraphType;
using qor::sheet_ids::kPrint;
using qor::sheet_ids::kTabControl;
using qortest::FakeDialogView;

const std::string kLog = "Date,Time,Temp,Valve\n"
                         "10/08/2019,06:35:28,12.5,on \n"
                         "10/08/2019,06:35:38,13.0,off\n"
                         "10/08/2019,06:35:48,13.5,on \n";

std::string Text(const std::optional<qor::WebResource>& resource)
{
    return resource ? std::string(resource->body) : std::string("<none>");
}

// The viewer with its Read Data and Graph View pages; tables of cases make one per case.
struct GraphViewer {
    GraphViewer()
    {
        EXPECT_TRUE(m_file.Open("LOG1.CSV"));
        std::vector<std::unique_ptr<CViewerPage>> pages;
        pages.push_back(std::make_unique<CFileDataReadPage>(&m_session, m_prompts));
        auto chart = std::make_unique<CFileDataChartPage>(&m_session, m_prompts, 0);
        m_chart = chart.get();
        pages.push_back(std::move(chart));
        m_sheet = std::make_unique<CFileDataSheet>("Data from LOG1.CSV", std::move(pages));
        m_view.Open(*m_sheet);
    }

    // The viewer closes before its windows go, as it does in the program.
    ~GraphViewer()
    {
        if (m_view.IsOpen()) m_sheet->OnClose();
    }

    // A click on the Graph View's tab; the page is made once the sheet has been shown with it.
    void ClickGraphTab()
    {
        m_view.ClickTab(kTabControl, 1);
        m_view.RunDeferred();
    }

    // Shows the Graph View and lets its deferred refresh run.
    FakeDialogView& ShowGraph()
    {
        ClickGraphTab();
        FakeDialogView* page = m_view.Page(kTabControl, 1);
        EXPECT_NE(page, nullptr);
        page->RunDeferred();
        return *page;
    }

    void Drawn(FakeDialogView& page) { page.WebPageReports(kChart, "drawn"); }

    std::string State(FakeDialogView& page) { return Text(page.FetchWeb(kChart, "state.js")); }

    qortest::ScriptedPrompts m_prompts;
    CMemoryDataLogSource m_source{kLog};
    CViewerSession m_session{&m_source};
    CDataLogFile& m_file = m_session.Reader();
    CFileDataChartPage* m_chart = nullptr;
    std::unique_ptr<CFileDataSheet> m_sheet;
    FakeDialogView m_view{qor::FileDataSheetTemplate()};
};

class GraphView : public ::testing::Test, public GraphViewer {};

TEST_F(GraphView, BuildsOnActivationAndLocksTheViewerUntilThePageHasDrawn)
{
    ClickGraphTab();
    FakeDialogView& page = *m_view.Page(kTabControl, 1);
    EXPECT_EQ(page.WebHtml(kChart), "<HTML><BODY>Loading Graph...</BODY></HTML>");
    EXPECT_EQ(page.WebLoads(kChart), 0);

    page.RunDeferred();
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    EXPECT_EQ(page.WebPath(kChart), "chart.html?load=1");
    EXPECT_EQ(chart.ChartGetTitle(), "(1 - 3)");  // the Read Data page's first read
    EXPECT_EQ(chart.ChartGetData(),
              "[{\"name\":\"Temp\",\"data\":[[1570516528000,12.5],[1570516538000,13],[1570516548000,13.5]]},"
              "{\"name\":\"Valve\",\"data\":[[1570516528000,1],[1570516538000,0],[1570516548000,1]]}]");
    EXPECT_FALSE(m_session.IsGraphViewDirty());
    EXPECT_TRUE(chart.IsLoading());
    EXPECT_FALSE(m_view.IsWindowEnabled());
    ASSERT_NE(page.Modeless(), nullptr);
    EXPECT_EQ(page.Modeless()->GetText(qor::progress_ids::kStatus), "Loading Graph...");

    Drawn(page);
    EXPECT_FALSE(chart.IsLoading());
    EXPECT_TRUE(m_view.IsWindowEnabled());
    EXPECT_EQ(page.Modeless(), nullptr);

    // Shown again without a change: no rebuild.
    m_view.ClickTab(kTabControl, 0);
    ClickGraphTab();
    page.RunDeferred();
    EXPECT_EQ(page.WebLoads(kChart), 1);
}

TEST_F(GraphView, EscapeStopsTheBuildOrTheWaitForThePageAndTheViewerTakesInputAgain)
{
    // Stopped while the series are built: no page load, and the next activation builds again.
    ClickGraphTab();
    FakeDialogView& page = *m_view.Page(kTabControl, 1);
    page.onDispatchPending = [&] {
        if (FakeDialogView* progress = page.Modeless()) progress->PressEscape();
    };
    page.RunDeferred();
    EXPECT_EQ(page.WebLoads(kChart), 0);
    EXPECT_TRUE(m_session.IsGraphViewDirty());
    EXPECT_EQ(page.Modeless(), nullptr);
    EXPECT_TRUE(m_view.IsWindowEnabled());

    // Stopped while the page draws: the viewer is free at once, the page goes on.
    page.onDispatchPending = nullptr;
    m_view.ClickTab(kTabControl, 0);
    ShowGraph();
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    EXPECT_EQ(page.WebLoads(kChart), 1);
    ASSERT_TRUE(chart.IsLoading());
    ASSERT_NE(page.Modeless(), nullptr);
    page.Modeless()->PressEscape();
    page.RunDeferred();
    EXPECT_FALSE(chart.IsLoading());
    EXPECT_EQ(page.Modeless(), nullptr);
    EXPECT_TRUE(m_view.IsWindowEnabled());
    EXPECT_FALSE(m_session.IsGraphViewDirty());
    Drawn(page);
    EXPECT_TRUE(chart.HasDrawn());
    EXPECT_TRUE(m_view.IsWindowEnabled());
}

TEST_F(GraphView, ServesItsStateBeforeThePageScriptsRun)
{
    FakeDialogView& page = ShowGraph();
    page.SetWebHeight(kChart, 302);
    const std::string html = Text(page.FetchWeb(kChart, "chart.html"));
    // Each load names its state anew, so that the browser uses no cached copy.
    const auto state = html.find("src=\"state.js?load=1\"");
    const auto series = html.find("src=\"series.js?load=1\"");
    const auto script = html.find("src=\"chart.js\"");
    ASSERT_NE(state, std::string::npos);
    EXPECT_LT(state, script);
    EXPECT_LT(series, script);
    EXPECT_NE(html.find("id=\"container\""), std::string::npos);
    EXPECT_NE(Text(page.FetchWeb(kChart, "uPlot.iife.min.js")).find("uPlot"), std::string::npos);
    EXPECT_FALSE(page.FetchWeb(kChart, "../etc/passwd"));
    EXPECT_FALSE(page.FetchWeb(kChart, "https://example.com/x.js"));

    EXPECT_EQ(State(page), "window.qorChartState={\"type\":\"line\",\"title\":\"(1 - 3)\",\"subTitle\":\"\","
                           "\"outputFormat\":\"%b%d,%Y %H:%M:%S\",\"inputFormat\":\"%m/%d/%Y %H:%M:%S\","
                           "\"zoom\":[0,0],\"hidden\":[],\"scales\":[\"left\",\"lane\"],\"height\":398,\"utcOffset\":0,"
                           "\"emptyText\":\"\"};\n");
    EXPECT_EQ(m_chart->ChartDlg()->ChartHeight(), 300u);

    // The series come packed, laid out by series.js: stamps 10 s apart, Temp in halves, Valve on
    // and off.
    EXPECT_EQ(Text(page.FetchWeb(kChart, "series.js")),
              "window.qorChartSeries={\"names\":[\"Temp\",\"Valve\"],\"points\":3,\"columns\":["
              "{\"type\":\"u8\",\"offset\":0,\"base\":1570516528000,\"unit\":10000,\"divisor\":1},"
              "{\"type\":\"u8\",\"offset\":8,\"base\":125,\"unit\":5,\"divisor\":10},"
              "{\"type\":\"u8\",\"offset\":16,\"base\":0,\"unit\":1,\"divisor\":1}]};\n");
    const std::optional<qor::WebResource> bytes = page.FetchWeb(kChart, "series.bin");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->mimeType, "application/octet-stream");
    EXPECT_EQ(bytes->body, std::string_view("\0\1\2\0\0\0\0\0" "\0\1\2\0\0\0\0\0" "\1\0\1", 19));
    EXPECT_NE(Text(page.FetchWeb(kChart, "fetch-series.js")).find("fetch(\"series.bin\" + location.search)"),
              std::string::npos);
    EXPECT_LT(html.find("src=\"fetch-series.js\""), script);
}

TEST_F(GraphView, ZoomAndHiddenSeriesSurviveSwitchesAndRebuilds)
{
    FakeDialogView& page = ShowGraph();
    Drawn(page);
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    page.WebPageReports(kChart, "zoom 1570516538000 1570516540000");
    page.WebPageReports(kChart, "legend 1 1");
    page.WebPageReports(kChart, "legend 0 1");
    page.WebPageReports(kChart, "legend 0 0");
    EXPECT_EQ(chart.ChartGetZoomPt1(), 1570516538000u);
    EXPECT_EQ(chart.ChartGetZoomPt2(), 1570516540000u);
    EXPECT_TRUE(chart.GetLegendVisibility(0));
    EXPECT_FALSE(chart.GetLegendVisibility(1));

    // Columns: the page loads again with the same data, even though the cache changed.
    EXPECT_TRUE(m_view.IsShown(kGraphType));
    EXPECT_EQ(m_view.GetText(kGraphType), "Bar Graph");
    const std::string data(chart.ChartGetData());
    m_session.ClearCache();
    m_view.Click(kGraphType);
    EXPECT_EQ(m_view.GetText(kGraphType), "Line Graph");
    EXPECT_EQ(page.WebLoads(kChart), 2);
    EXPECT_EQ(page.WebPath(kChart), "chart.html?load=2");
    EXPECT_NE(Text(page.FetchWeb(kChart, "chart.html")).find("src=\"state.js?load=2\""), std::string::npos);
    EXPECT_EQ(chart.ChartGetData(), data);
    std::string state = State(page);
    EXPECT_NE(state.find("\"type\":\"column\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"zoom\":[1570516538000,1570516540000],\"hidden\":[1]"), std::string::npos) << state;
    Drawn(page);

    // A rebuild after the cache changed keeps them too.
    m_session.SetGraphViewDirty(true);
    m_view.ClickTab(kTabControl, 0);
    ClickGraphTab();
    page.RunDeferred();
    EXPECT_EQ(page.WebLoads(kChart), 3);
    EXPECT_EQ(chart.ChartGetData(), "[{\"name\":\"Temp\",\"data\":[]},{\"name\":\"Valve\",\"data\":[]}]");
    state = State(page);
    EXPECT_NE(state.find("\"type\":\"column\""), std::string::npos) << state;
    EXPECT_NE(state.find("\"zoom\":[1570516538000,1570516540000],\"hidden\":[1]"), std::string::npos) << state;

    // A reset of the zoom is kept as well.
    Drawn(page);
    page.WebPageReports(kChart, "zoom 0 0");
    m_view.Click(kGraphType);
    EXPECT_NE(State(page).find("\"type\":\"line\",\"title\":\"\""), std::string::npos);
    EXPECT_NE(State(page).find("\"zoom\":[0,0]"), std::string::npos);
}

TEST_F(GraphView, MessagesThatAreNotOursChangeNothing)
{
    FakeDialogView& page = ShowGraph();
    Drawn(page);
    page.WebPageReports(kChart, "zoom 5 9");
    page.WebPageReports(kChart, "legend 2 1");
    m_view.Click(kGraphType);
    Drawn(page);
    m_view.Click(kGraphType);
    Drawn(page);
    const std::string before = State(page);
    ASSERT_NE(before.find("\"zoom\":[5,9],\"hidden\":[2]"), std::string::npos) << before;
    for (const char* message : {"zoom", "zoom 1", "zoom 1 2 3", "zoom -1 5", "zoom a b", "zoom 1  2", "zoom 1.5 2",
                                "zoom 99999999999999999999 1", "legend 1", "legend 70000 1", "legend 1 2",
                                "legend -1 1", "legend 1 true", "zoomx 1 2", "", " ", "ZOOM 1 2"}) {
        page.WebPageReports(kChart, message);
        m_view.Click(kGraphType);
        Drawn(page);
        m_view.Click(kGraphType);
        Drawn(page);
        EXPECT_EQ(State(page), before) << '"' << message << '"';
    }
}

TEST_F(GraphView, RequestsWhileThePageLoadsAreIgnored)
{
    FakeDialogView& page = ShowGraph();
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    ASSERT_TRUE(chart.IsLoading());
    chart.ToggleChartType();
    chart.PrintChart();
    chart.RefreshChart();
    EXPECT_FALSE(chart.IsColumnChart());
    EXPECT_EQ(page.WebLoads(kChart), 1);
    EXPECT_TRUE(page.WebScripts(kChart).empty());
    EXPECT_EQ(page.WebPrints(kChart), 0);

    // Closing the viewer meanwhile (its close box still works) lets go of the loading note.
    m_sheet->OnClose();
    EXPECT_EQ(m_view.EndResult(), qor::kIdCancel);
    EXPECT_FALSE(chart.IsLoading());
    EXPECT_EQ(page.Modeless(), nullptr);
}

TEST_F(GraphView, APageThatNeverSaysItDrewStillUnlocksTheViewer)
{
    FakeDialogView& page = ShowGraph();
    page.WebPageLoaded(kChart);
    EXPECT_FALSE(m_chart->ChartDlg()->IsLoading());
    EXPECT_TRUE(m_view.IsWindowEnabled());

    m_view.Click(kGraphType);
    page.WebPageFailed(kChart, "File not found");
    EXPECT_FALSE(m_chart->ChartDlg()->IsLoading());
    EXPECT_TRUE(m_view.IsWindowEnabled());
    EXPECT_EQ(page.Modeless(), nullptr);

    m_view.Click(kGraphType);
    page.WebPageReports(kChart, "error TypeError: x is undefined");
    EXPECT_FALSE(m_chart->ChartDlg()->IsLoading());
}

// The browser shows a blank page until its process has started and painted: the page's own
// note stands in for it from the first switch until the first load. Later, a switch with a
// rebuild pending has the page say that it loads instead of showing the old chart.
TEST_F(GraphView, TheLoadingNoteStandsInForTheBrowserUntilItFirstLoadsAndThenThePageSaysItLoads)
{
    using qor::graph_page_ids::kLoadingNote;
    ClickGraphTab();
    FakeDialogView& page = *m_view.Page(kTabControl, 1);
    const auto chartShown = [&] {
        EXPECT_NE(page.IsShown(kChart), page.IsShown(kLoadingNote));
        return page.IsShown(kChart);
    };
    EXPECT_EQ(page.GetText(kLoadingNote), "Loading Graph...");
    EXPECT_FALSE(chartShown());
    // A build stopped before the first load leaves the note.
    page.onDispatchPending = [&] {
        if (FakeDialogView* progress = page.Modeless()) progress->PressEscape();
    };
    page.RunDeferred();
    page.onDispatchPending = nullptr;
    EXPECT_EQ(page.WebLoads(kChart), 0);
    EXPECT_FALSE(chartShown());
    m_view.ClickTab(kTabControl, 0);
    ClickGraphTab();
    page.RunDeferred();
    EXPECT_EQ(page.WebLoads(kChart), 1);
    // Until the page speaks, the browser may still be starting.
    EXPECT_FALSE(chartShown());
    page.WebPageReports(kChart, "loading");
    EXPECT_TRUE(chartShown());
    Drawn(page);
    EXPECT_TRUE(chartShown());
    EXPECT_TRUE(page.WebScripts(kChart).empty());

    // Later loads keep the browser shown: their page says that it loads.
    m_view.Click(kGraphType);
    EXPECT_TRUE(chartShown());
    Drawn(page);

    // A switch with a rebuild pending tells the page at once; a build the user stops tells it
    // that its chart stays.
    const std::vector<std::string> rebuilding{"window.qorChartRebuilding && window.qorChartRebuilding(true)"};
    m_view.ClickTab(kTabControl, 0);
    m_session.SetGraphViewDirty(true);
    ClickGraphTab();
    EXPECT_EQ(page.WebScripts(kChart), rebuilding);
    page.onDispatchPending = [&] {
        if (FakeDialogView* progress = page.Modeless()) progress->PressEscape();
    };
    page.RunDeferred();
    page.onDispatchPending = nullptr;
    EXPECT_EQ(page.WebLoads(kChart), 2);
    EXPECT_EQ(page.WebScripts(kChart).back(), "window.qorChartRebuilding && window.qorChartRebuilding(false)");
    EXPECT_EQ(page.WebScripts(kChart).size(), 2u);
    EXPECT_TRUE(chartShown());

    // Nothing pending, nothing said.
    m_view.ClickTab(kTabControl, 0);
    m_session.SetGraphViewDirty(false);
    ClickGraphTab();
    page.RunDeferred();
    EXPECT_EQ(page.WebScripts(kChart).size(), 2u);

    // A page that loaded and then reports an error shows why.
    m_view.Click(kGraphType);
    page.WebPageLoaded(kChart);
    page.WebPageReports(kChart, "error ReferenceError: uPlot is not defined");
    EXPECT_TRUE(chartShown());
    EXPECT_TRUE(m_chart->ChartDlg()->HasFailed());
    EXPECT_NE(page.WebHtml(kChart).find("uPlot is not defined"), std::string::npos);
}

TEST_F(GraphView, APageStillFetchingItsSeriesKeepsTheViewerLockedUntilItDrawsOrFails)
{
    FakeDialogView& page = ShowGraph();
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    page.WebPageReports(kChart, "loading");
    page.WebPageLoaded(kChart);
    EXPECT_TRUE(chart.IsLoading());
    EXPECT_FALSE(m_view.IsWindowEnabled());
    Drawn(page);
    EXPECT_FALSE(chart.IsLoading());
    EXPECT_TRUE(m_view.IsWindowEnabled());

    // A load that fails to fetch.
    m_view.Click(kGraphType);
    page.WebPageReports(kChart, "loading");
    page.WebPageLoaded(kChart);
    EXPECT_TRUE(chart.IsLoading());
    page.WebPageReports(kChart, "error series.bin: 404");
    EXPECT_FALSE(chart.IsLoading());
    EXPECT_FALSE(chart.HasDrawn());

    // Each load starts afresh: one that does not say it is fetching unlocks once loaded, and a
    // late word of the previous page changes nothing.
    m_view.Click(kGraphType);
    page.WebPageLoaded(kChart);
    EXPECT_FALSE(chart.IsLoading());
    page.WebPageReports(kChart, "loading");
    m_view.Click(kGraphType);
    page.WebPageLoaded(kChart);
    EXPECT_FALSE(chart.IsLoading());
}

TEST_F(GraphView, APageThatFailsOrGoesSilentUnlocksTheViewerSaysSoAndIsTriedAgainOnTheNextShowing)
{
    struct Case {
        const char* what;
        std::function<void(FakeDialogView& page)> fail;
        std::string why;  // as markup
        int processEnds;  // the page's process ended by the program, to make way for the note
    };
    const std::string noAnswer = "The chart page did not answer within " +
                                 std::to_string(CFileDataChartDlg::kAnswerMilliseconds / 1000) + " seconds.";
    const Case cases[] = {
        {"no answer in time", [](FakeDialogView& page) { page.FireTimer(CFileDataChartDlg::kAnswerTimer); }, noAnswer, 1},
        {"no answer in time while the series come",
         [](FakeDialogView& page) {
             page.WebPageReports(kChart, "loading");
             page.WebPageLoaded(kChart);
             page.FireTimer(CFileDataChartDlg::kAnswerTimer);
         },
         noAnswer, 1},
        {"the browser's process crashed",
         [](FakeDialogView& page) { page.WebProcessEnded(kChart, "The browser's process crashed."); },
         "The browser&#39;s process crashed.", 0},
        {"the browser's process ran out of memory while the series came",
         [](FakeDialogView& page) {
             page.WebPageReports(kChart, "loading");
             page.WebPageLoaded(kChart);
             page.WebProcessEnded(kChart, "The browser's process ran out of memory.");
         },
         "The browser&#39;s process ran out of memory.", 0},
        {"the browser's process ended after the chart was drawn",
         [](FakeDialogView& page) {
             page.WebPageReports(kChart, "drawn");
             page.WebProcessEnded(kChart, "The browser's process crashed.");
         },
         "The browser&#39;s process crashed.", 0},
        {"the page reported an error",
         [](FakeDialogView& page) { page.WebPageReports(kChart, "error series.bin: <404> & more"); },
         "The chart page reported an error: series.bin: &lt;404&gt; &amp; more", 0},
        {"the page could not be loaded",
         [](FakeDialogView& page) { page.WebPageFailed(kChart, "File not found"); },
         "The chart page could not be loaded: File not found", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphViewer t;
        FakeDialogView& page = t.ShowGraph();
        CFileDataChartDlg& chart = *t.m_chart->ChartDlg();
        ASSERT_TRUE(chart.IsLoading());
        EXPECT_GT(page.TimerPeriod(CFileDataChartDlg::kAnswerTimer), 0);

        c.fail(page);
        EXPECT_FALSE(chart.IsLoading());
        EXPECT_FALSE(chart.HasDrawn());
        EXPECT_TRUE(t.m_view.IsWindowEnabled());
        EXPECT_EQ(page.Modeless(), nullptr);
        EXPECT_EQ(page.TimerPeriod(CFileDataChartDlg::kAnswerTimer), 0);
        const std::string note = "<HTML><BODY><P>The graph could not be drawn.</P><P>" + c.why +
                                 "</P><P>Show another page and then the Graph View again to try once more.</P>"
                                 "</BODY></HTML>";
        EXPECT_EQ(page.WebHtml(kChart), note);
        EXPECT_EQ(page.WebProcessEnds(kChart), c.processEnds);
        // The end of a process reported while the note shows leaves it: showing it again would
        // only start another process.
        page.WebProcessEnded(kChart, "The browser's process was ended.");
        EXPECT_EQ(page.WebHtml(kChart), note);

        // Nothing changed, yet the next showing loads the page again, bounded again.
        t.m_view.ClickTab(kTabControl, 0);
        t.m_view.ClickTab(kTabControl, 1);
        page.RunDeferred();
        EXPECT_EQ(page.WebLoads(kChart), 2);
        EXPECT_TRUE(chart.IsLoading());
        EXPECT_GT(page.TimerPeriod(CFileDataChartDlg::kAnswerTimer), 0);
        t.Drawn(page);
        EXPECT_TRUE(chart.HasDrawn());
        EXPECT_EQ(page.TimerPeriod(CFileDataChartDlg::kAnswerTimer), 0);
        t.m_view.ClickTab(kTabControl, 0);
        t.m_view.ClickTab(kTabControl, 1);
        page.RunDeferred();
        EXPECT_EQ(page.WebLoads(kChart), 2);
    }
}

TEST_F(GraphView, AChartWithoutPointsSaysWhy)
{
    const auto emptyText = [&](FakeDialogView& page) {
        const std::string state = State(page);
        const std::size_t at = state.find("\"emptyText\":");
        return at == std::string::npos ? std::string("<none>") : state.substr(at + 12, state.size() - at - 12 - 3);
    };
    FakeDialogView& page = ShowGraph();
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    Drawn(page);
    EXPECT_EQ(emptyText(page), "\"\"");

    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_conditions.push_back({.m_nTag = 0, .m_nCondition = kConditionGreater, .m_dLow = 100});
    m_session.SetFilter(filter);
    chart.RefreshChart();
    EXPECT_EQ(emptyText(page), "\"The filter lets none of the cached records through.\"");
    EXPECT_NE(Text(page.FetchWeb(kChart, "series.js")).find("\"names\":[\"Temp\",\"Valve\"],\"points\":0,"),
              std::string::npos);
    Drawn(page);

    m_session.ClearCache();
    chart.RefreshChart();
    EXPECT_EQ(emptyText(page), "\"No records are cached. Read records on the Read Data page.\"");
    Drawn(page);

    // Records without a real date and time, and no filter.
    CMemoryDataLogSource source("Date,Time,Temp\n10/08/2019,26:35:28,12.5\n02/30/2019,06:35:28,12.5\n");
    CViewerSession session(&source);
    CDataLogFile& file = session.Reader();
    ASSERT_TRUE(file.Open("BAD.CSV"));
    file.SetReadCount(2);
    file.ReadRecords(ReadMode::All, 0);
    session.NoteCacheChanged();
    ASSERT_EQ(session.Cache().Size(), 2u);
    FakeDialogView view(qor::GraphViewPageTemplate());
    FakeDialogView sheet(qor::FileDataSheetTemplate());
    CFileDataChartDlg bad(view, kChart, qor::graph_page_ids::kLoadingNote, sheet, &session, m_prompts, 0);
    bad.OnInitDialog();
    bad.RefreshChart();
    EXPECT_EQ(bad.EmptyChartText(), "None of the cached records has a valid date and time.");
}

TEST_F(GraphView, PrintPutsEscapedMarkupBeforeTheChartInPlaceOfAnEarlierOne)
{
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_conditions.push_back({.m_nTag = 1});
    m_session.SetFilter(filter);

    FakeDialogView& page = ShowGraph();
    Drawn(page);
    int redrawOffWhilePrinting = -1;
    page.onWebScript = [&](std::string_view) -> std::optional<std::string> {
        redrawOffWhilePrinting = page.WebRedrawOffDepth(kChart);
        return std::string("yes");
    };
    m_view.Click(kPrint);
    // The browser prints after its dialog has closed: the markup stays until the next print.
    ASSERT_EQ(page.WebScripts(kChart).size(), 1u);
    const std::string& insert = page.WebScripts(kChart)[0];
    EXPECT_LT(insert.find("removeChild"), insert.find("insertAdjacentHTML"));
    EXPECT_NE(insert.find("getElementById('container')"), std::string::npos);
    EXPECT_NE(insert.find("insertAdjacentHTML('beforebegin',\"<div id =\\\"PrintChart\\\""), std::string::npos)
        << insert;
    EXPECT_NE(insert.find("FileName:LOG1.CSV"), std::string::npos);
    EXPECT_NE(insert.find(">Valve</td>"), std::string::npos);
    EXPECT_EQ(page.WebPrints(kChart), 1);
    EXPECT_EQ(redrawOffWhilePrinting, 1);
    EXPECT_EQ(page.WebRedrawOffDepth(kChart), 0);

    // Without the chart's element nothing is printed.
    page.onWebScript = [](std::string_view) { return std::optional<std::string>("no"); };
    m_view.Click(kPrint);
    EXPECT_EQ(page.WebPrints(kChart), 1);
    page.onWebScript = nullptr;
    m_view.Click(kPrint);
    EXPECT_EQ(page.WebPrints(kChart), 1);
    EXPECT_EQ(page.WebRedrawOffDepth(kChart), 0);
}

TEST_F(GraphView, AKeptZoomThatHoldsNoneOfTheRebuiltPointsIsForgotten)
{
    FakeDialogView& page = ShowGraph();
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    Drawn(page);
    const auto zoomAfterFilter = [&](const char* zoom, double above) {
        page.WebPageReports(kChart, zoom);
        CRecordFilter filter;
        filter.m_bEnabled = true;
        filter.m_conditions.push_back({.m_nTag = 0, .m_nCondition = kConditionGreater, .m_dLow = above});
        m_session.SetFilter(filter);
        chart.RefreshChart();
        Drawn(page);
        const std::string state = State(page);
        const std::size_t at = state.find("\"zoom\":");
        return state.substr(at, state.find(']', at) - at + 1);
    };
    // 06:35:38 to 06:35:40 holds the second record; the filter lets only the third through.
    EXPECT_EQ(zoomAfterFilter("zoom 1570516538000 1570516540000", 13.2), "\"zoom\":[0,0]");
    EXPECT_EQ(chart.ChartGetZoomPt1(), 0u);
    EXPECT_EQ(chart.ChartGetZoomPt2(), 0u);
    // A zoom on the third record stays, up to its very edge.
    EXPECT_EQ(zoomAfterFilter("zoom 1570516540000 1570516548000", 13.2), "\"zoom\":[1570516540000,1570516548000]");
    // With no points at all there is nothing it could hide.
    EXPECT_EQ(zoomAfterFilter("zoom 1570516540000 1570516548000", 100), "\"zoom\":[1570516540000,1570516548000]");
}

// A PNG image's first bytes, as the page posts them in base64 and as they are written.
const std::string kImage("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x01\x08\x02", 26);
const std::string kImageMessage = "image iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAI=";

TEST_F(GraphView, SaveImageWritesThePostedImageWhereTheUserChoosesAndSaysWhyWhenItCannot)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::string message;                  // from the page
        std::optional<std::string> chosen;    // in the folder; none: no chooser opens
        std::optional<qor::MessageResult> answer;  // to the question about replacing
        std::string shown;                    // the message shown ({path}: the file chosen), or none
        std::string file;                     // read back afterwards
        std::string written;
        std::vector<std::string> names;       // in the folder afterwards
    };
    const std::string old = "an older image, longer than the new one";
    const Case cases[] = {
        {"a new file", kImageMessage, "chart.png", {}, "", "chart.png", kImage, {"chart.png", "dir.png", "out.png"}},
        {"an existing file, replaced whole", kImageMessage, "out.png", {}, "", "out.png", kImage, {"dir.png", "out.png"}},
        {"a name without an extension, replacing", kImageMessage, "out", qor::MessageResult::Yes,
         "out.png already exists.\nDo you want to replace it?", "out.png", kImage, {"dir.png", "out.png"}},
        {"a name without an extension, not replacing", kImageMessage, "out", qor::MessageResult::No,
         "out.png already exists.\nDo you want to replace it?", "out.png", old, {"dir.png", "out.png"}},
        {"a folder that is not there", kImageMessage, "missing/chart.png", {},
         "Unable to create/open the PNG file.\n{path}: No such file or directory", "out.png", old, {"dir.png", "out.png"}},
        {"a folder in the way", kImageMessage, "dir.png", {},
         "Unable to write the PNG file {path}: Is a directory\nThe file was left as it was.", "out.png", old,
         {"dir.png", "out.png"}},
        {"the user cancels", kImageMessage, "", {}, "", "out.png", old, {"dir.png", "out.png"}},
        {"no PNG image", "image R0lGODlhAQABAAAAACw=", {}, {}, "The chart could not be made into an image.", "out.png",
         old, {"dir.png", "out.png"}},
        {"no image at all", "image ", {}, {}, "The chart could not be made into an image.", "out.png", old,
         {"dir.png", "out.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphViewer t;
        qortest::TempDir folder;
        qortest::WriteBytes(folder / "out.png", old);
        fs::create_directory(folder / "dir.png");
        FakeDialogView& page = t.ShowGraph();
        t.Drawn(page);
        const fs::path chosen = folder / c.chosen.value_or("");
        if (c.chosen) t.m_prompts.ChooseNext(c.chosen->empty() ? std::nullopt : std::optional<fs::path>(chosen));
        if (c.answer) t.m_prompts.AnswerNext(*c.answer);
        page.WebPageReports(kChart, c.message);
        // The chooser waits for the deferred call, outside the browser's message.
        EXPECT_TRUE(t.m_prompts.ChooserTitles().empty());
        page.RunDeferred();

        if (c.chosen) {
            EXPECT_EQ(t.m_prompts.ChooserTitles(), std::vector<std::string>{"Save Image"});
            EXPECT_EQ(t.m_prompts.ChooserFileNames(), std::vector<std::string>{"LOG1.png"});
            EXPECT_EQ(t.m_prompts.ChooserFilters(), std::vector<std::string>{"PNG Images (*.png)|*.png"});
        } else {
            EXPECT_TRUE(t.m_prompts.ChooserTitles().empty());
        }
        std::string shown = c.shown;
        if (const auto at = shown.find("{path}"); at != std::string::npos) shown.replace(at, 6, chosen.string());
        if (shown.empty())
            EXPECT_TRUE(t.m_prompts.Messages().empty());
        else
            EXPECT_EQ(t.m_prompts.OnlyMessage(), shown);
        EXPECT_EQ(qortest::ReadBytes(folder / c.file), c.written);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.Path())) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(GraphView, AnImagePostedWhileThePageLoadsOrASecondOneBeforeTheFirstIsSavedIsIgnored)
{
    qortest::TempDir folder;
    FakeDialogView& page = ShowGraph();
    ASSERT_TRUE(m_chart->ChartDlg()->IsLoading());
    page.WebPageReports(kChart, kImageMessage);
    page.RunDeferred();
    EXPECT_TRUE(m_prompts.ChooserTitles().empty());

    Drawn(page);
    m_prompts.ChooseNext(folder / "a.png");
    page.WebPageReports(kChart, kImageMessage);
    page.WebPageReports(kChart, kImageMessage);
    page.RunDeferred();
    EXPECT_EQ(m_prompts.ChooserTitles().size(), 1u);
    EXPECT_EQ(qortest::ReadBytes(folder / "a.png"), kImage);

    // Once saved, the next image is saved again.
    m_prompts.ChooseNext(folder / "b.png");
    page.WebPageReports(kChart, kImageMessage);
    page.RunDeferred();
    EXPECT_EQ(qortest::ReadBytes(folder / "b.png"), kImage);
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST(GraphViewFormats, MillisecondsAddToBothFormats)
{
    qortest::ScriptedPrompts prompts;
    CMemoryDataLogSource source("Date,Time,A\n10/08/2019,06:35:28:250,1\n10/08/2019,06:35:28:750,2\n");
    CViewerSession session(&source);
    CDataLogFile& file = session.Reader();
    ASSERT_TRUE(file.Open("MS.CSV"));
    file.SetReadCount(2);
    file.ReadRecords(ReadMode::All, 0);
    session.NoteCacheChanged();
    FakeDialogView view(qor::GraphViewPageTemplate());
    FakeDialogView sheet(qor::FileDataSheetTemplate());
    CFileDataChartDlg chart(view, kChart, qor::graph_page_ids::kLoadingNote, sheet, &session, prompts, 0);
    chart.OnInitDialog();
    EXPECT_EQ(chart.GetChartOutputFormat(), "%b%d,%Y %H:%M:%S:%L");
    EXPECT_EQ(chart.GetChartInputFormat(), "%m/%d/%Y %H:%M:%S:%L");
}

}  // namespace

TEST_F(GraphView, FollowedRecordsGoToTheDrawnPageOnceAndWaitWhileItCannotTakeThem)
{
    FakeDialogView& page = ShowGraph();
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    std::string answer = "true";
    page.onWebScript = [&](std::string_view script) -> std::optional<std::string> {
        if (script.starts_with("window.qorAppendPoints")) return answer;
        return std::nullopt;
    };
    const auto appendScripts = [&] {
        std::vector<std::string> scripts;
        for (const std::string& s : page.WebScripts(kChart))
            if (s.starts_with("window.qorAppendPoints")) scripts.push_back(s);
        return scripts;
    };
    CFollowedRecords records;
    records.Add(4, "10/08/2019,06:35:58,14.0,off\n");

    // While the page loads it cannot take them: they wait for its "drawn".
    ASSERT_TRUE(m_session.AppendFollowed(records).has_value());
    m_chart->OnRecordsAppended(true);
    EXPECT_TRUE(appendScripts().empty());
    Drawn(page);
    ASSERT_EQ(appendScripts().size(), 1u);
    EXPECT_EQ(appendScripts()[0], "window.qorAppendPoints?window.qorAppendPoints({\"from\":3,\"title\":\"(1 - 4)\","
                                  "\"stamps\":[1570516558000],\"values\":[[14],[0]]}):false");
    EXPECT_EQ(chart.ChartedRecords(), 4u);
    EXPECT_EQ(chart.ChartGetTitle(), "(1 - 4)");
    EXPECT_EQ(page.WebLoads(kChart), 1);

    // A page that does not take them leaves them to be sent again, once.
    answer = "false";
    CFollowedRecords more;
    more.Add(5, "10/08/2019,06:36:08,14.5,on \n");
    ASSERT_TRUE(m_session.AppendFollowed(more).has_value());
    m_chart->OnRecordsAppended(true);
    EXPECT_EQ(chart.ChartedRecords(), 4u);
    answer = "true";
    m_view.ClickTab(kTabControl, 0);
    ShowGraph();
    ASSERT_EQ(appendScripts().size(), 3u);
    EXPECT_NE(appendScripts()[2].find("\"stamps\":[1570516568000]"), std::string::npos);
    EXPECT_EQ(chart.ChartedRecords(), 5u);
    EXPECT_EQ(page.WebLoads(kChart), 1);

    // A new page serves the appended points with the others.
    chart.ToggleChartType();
    EXPECT_NE(Text(page.FetchWeb(kChart, "series.js")).find("\"points\":5"), std::string::npos);
}
