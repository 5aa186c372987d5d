// The real Graph View in the viewer sheet, with the chart page in WebKit: the page draws lines
// and says so, every number reaches it as the program has it, the time labels at the plot's
// edges are whole, tag names stay text (a name that is markup runs nothing), a zoom dragged with
// the mouse and a series hidden with a click in the legend survive the switch to columns, a
// chart without points says why and labels no times, the browser refuses to go anywhere but
// our page and its policy lets the page load nothing from another origin, the print markup
// keeps its styles, and a browser process that ends while the page loads gives the viewer back
// with a note that says so. The on/off tag in its lane and the tag of larger values on the
// right axis, both giving up their room when hidden; the cursor's readout of the nearest record;
// the chart's menu from the mouse and the keyboard, saving its image; and a switch to the page
// that never shows a blank frame. Screenshots of the charts.

#include "views/FileDataChartPage.h"

#include "datalog/DataLogSource.h"
#include "datalog/ViewerSession.h"
#include "dialog/ui/FrameWatch.h"
#include "dialog/ui/WxDialogView.h"
#include "resources/ViewerTemplates.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/ui/GuiTestSupport.h"
#include "views/FileDataReadPage.h"
#include "views/FileDataSheet.h"

#include <gtest/gtest.h>

#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {

using namespace qorguitest;
using qor::graph_page_ids::kChart;
using qor::sheet_ids::kGraphType;
using qor::sheet_ids::kPrint;
using qor::sheet_ids::kTabControl;

// 300 records a minute apart with a sine-like temperature, a valve and a level; the third
// tag's name is markup that would run script if it were ever inserted as such.
std::string LogLine(int i)
{
    char line[96];
    std::snprintf(line, sizeof line, "10/08/2019,%02d:%02d:00,%6.2f,%s,%5d\n", 6 + i / 60, i % 60,
                  20.0 + 5.0 * ((i % 40) < 20 ? (i % 20) : 20 - (i % 20)) / 20.0, (i / 25) % 2 ? "on " : "off",
                  100 + i);
    return line;
}

std::string LogText()
{
    std::string text = "Date,Time,Temp,Valve,<img src=x onerror=window.qorRan=1>\n";
    for (int i = 0; i < 300; ++i) text += LogLine(i);
    return text;
}

// Events are handled until the condition holds or `seconds` have passed; the browser's own
// process starts slowly on a loaded machine.
template <class Condition>
bool WaitLong(Condition condition, int seconds = 60)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The numbers the page holds, series by series (the stamps first), as the program's doubles.
constexpr const char* kPageNumbers =
    "(function(){var u=window.qorChart,o=[];for(var s=0;s<u.data.length;++s)o.push(Array.from(u.data[s]).join(' '));"
    "return o.join('\\n');})()";

std::vector<std::vector<double>> ReadNumbers(const std::string& text)
{
    std::vector<std::vector<double>> series;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        series.emplace_back();
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            double number = 0;
            const auto result = std::from_chars(word.data(), word.data() + word.size(), number);
            EXPECT_TRUE(result.ec == std::errc{} && result.ptr == word.data() + word.size()) << word;
            series.back().push_back(number);
        }
    }
    return series;
}

class ChartWindow : public ::testing::Test {
protected:
    virtual std::string Log() const { return LogText(); }

    void SetUp() override
    {
        m_source.Content() = Log();
        ASSERT_TRUE(m_file.Open("LOG1.CSV"));
        std::vector<std::unique_ptr<CViewerPage>> pages;
        pages.push_back(std::make_unique<CFileDataReadPage>(&m_session, m_prompts));
        auto chart = std::make_unique<CFileDataChartPage>(&m_session, m_prompts, 0);
        m_chart = chart.get();
        pages.push_back(std::move(chart));
        m_sheet = std::make_unique<CFileDataSheet>("Data from LOG1.CSV", std::move(pages));
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::FileDataSheetTemplate(), *m_sheet);
        m_window = m_view->Window();
        ASSERT_TRUE(WaitFor([&] { return m_window->IsShownOnScreen(); }));
        m_window->SetSize(900, 640);
        m_window->Raise();
    }

    void TearDown() override
    {
        if (m_view && m_view->Window() != nullptr) m_sheet->OnClose();
        m_view.reset();
        Flush();
    }

    // Runs a script in the chart page; "<failed>" when it did not run.
    std::string Script(const std::string& script)
    {
        return m_view->PageView(kTabControl, 1)->RunWebScript(kChart, script).value_or("<failed>");
    }

    // What the chart's canvas gets as text on a redraw, which is its axis labels: "drawn: |"
    // ("nothing drawn: |" when it drew no text), then each label that is not blank and a "|".
    std::string DrawnTexts()
    {
        Script("(function(){var c=window.qorChart.ctx,own=c.fillText;window.qorTexts=[];"
               "c.fillText=function(s){window.qorTexts.push(String(s));return own.apply(this,arguments);};"
               "window.qorChart.redraw();return '';})()");
        // The chart draws after the script has returned.
        WaitLong([&] { return Script("String(window.qorTexts.length)") != "0"; }, 5);
        return Script("(function(){delete window.qorChart.ctx.fillText;var t=window.qorTexts;"
                      "return (t.length ? 'drawn: |' : 'nothing drawn: |') + "
                      "t.filter(function(s){return s.trim() !== '';}).map(function(s){return s + '|';}).join('');})()");
    }

    // The screen point at a fraction of the plot area.
    wxPoint PlotPoint(double x, double y)
    {
        const std::string left = Script("String(Math.round(document.querySelector('.u-over').getBoundingClientRect().left))");
        const std::string top = Script("String(Math.round(document.querySelector('.u-over').getBoundingClientRect().top))");
        const std::string width = Script("String(Math.round(document.querySelector('.u-over').getBoundingClientRect().width))");
        const std::string height = Script("String(Math.round(document.querySelector('.u-over').getBoundingClientRect().height))");
        auto* web = m_window->FindWindow(kChart);
        return web->ClientToScreen(wxPoint(std::stoi(left) + static_cast<int>(std::stoi(width) * x),
                                           std::stoi(top) + static_cast<int>(std::stoi(height) * y)));
    }

    bool Drawn() { return WaitLong([&] { return m_chart->ChartDlg() != nullptr && m_chart->ChartDlg()->HasDrawn(); }); }

    // The screen point of the centre of the page's element that `selector` finds.
    wxPoint ElementPoint(const std::string& selector)
    {
        const std::string at = Script("(function(){var r=document.querySelector('" + selector +
                                      "').getBoundingClientRect();"
                                      "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()");
        const auto comma = at.find(',');
        EXPECT_NE(comma, std::string::npos) << at;
        if (comma == std::string::npos) return {};
        return m_window->FindWindow(kChart)->ClientToScreen(
            wxPoint(std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1))));
    }

    // The legend's texts, "Time=...|Temp=...|...".
    std::string Legend()
    {
        return Script("Array.from(document.querySelectorAll('.u-legend .u-series')).map(function(s){"
                      "return s.querySelector('.u-label').textContent+'='+s.querySelector('.u-value').textContent;})"
                      ".join('|')");
    }

    // All records, then the Graph View as a click on its tab gives it.
    void ShowAllRecords()
    {
        m_file.SetReadCount(m_file.GetRecordCount());
        m_file.ReadRecords(ReadMode::All, 0);
        m_session.NoteCacheChanged();
        m_session.SetGraphViewDirty(true);
        m_sheet->OnPageSelecting(kTabControl, 1);
    }

    qortest::ScriptedPrompts m_prompts;
    CMemoryDataLogSource m_source;
    CViewerSession m_session{&m_source};
    CDataLogFile& m_file = m_session.Reader();
    CFileDataChartPage* m_chart = nullptr;
    std::unique_ptr<CFileDataSheet> m_sheet;
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    qor::ui::CTemplateDialog* m_window = nullptr;
};

TEST_F(ChartWindow, DrawsLinesThenColumnsKeepingZoomAndHiddenSeries)
{
    ShowAllRecords();
    ASSERT_TRUE(Drawn()) << "the chart page never said it had drawn";
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    EXPECT_TRUE(m_window->IsEnabled());
    EXPECT_EQ(chart.ChartGetTitle(), "(1 - 300)");

    EXPECT_EQ(Script("document.querySelectorAll('.u-legend .u-series').length + ''"), "4");
    EXPECT_EQ(Script("document.querySelectorAll('.u-legend .u-series .u-label')[3].textContent"),
              "<img src=x onerror=window.qorRan=1>");
    EXPECT_EQ(Script("String(document.querySelectorAll('img').length) + typeof window.qorRan"), "0undefined");
    EXPECT_EQ(Script("document.getElementById('title').textContent"), "(1 - 300)");
    EXPECT_EQ(Script("document.getElementById('container') ? 'yes' : 'no'"), "yes");
    EXPECT_NE(DrawnTexts().find("|Oct08,2019 06:00:00|"), std::string::npos);
    // The page has every stamp and value of the series text.
    EXPECT_EQ(Script("(function(){var u=window.qorChart,n=[];for(var s=1;s<u.series.length;++s){var d=[];"
                     "for(var k=0;k<u.data[0].length;++k)d.push([u.data[0][k],u.data[s][k]]);"
                     "n.push({name:u.series[s].label,data:d});}return JSON.stringify(n);})()"),
              chart.ChartGetData());
    // The first and last time labels, centred on the plot's edges, fit in the canvas.
    EXPECT_EQ(Script("(function(){var c=document.createElement('canvas').getContext('2d');"
                     "c.font='12px Dosis, \"DejaVu Sans\", sans-serif';"
                     "var first=c.measureText('Oct08,2019 06:00:00').width/2,last=c.measureText('Oct08,2019 10:59:00').width/2;"
                     "var canvas=document.querySelector('#container canvas').getBoundingClientRect();"
                     "var plot=document.querySelector('.u-over').getBoundingClientRect();"
                     "return (plot.left-canvas.left>=first?'first fits':'first cut')+', '+"
                     "(canvas.right-plot.right>=last?'last fits':'last cut');})()"),
              "first fits, last fits");
    WaitLong([] { return false; }, 1);  // the browser paints after it has drawn
    Screenshot("graph-view-lines", m_window);

    // A drag across the middle of the plot zooms in; the program hears the range.
    wxUIActionSimulator user;
    const wxPoint from = PlotPoint(0.3, 0.5);
    const wxPoint to = PlotPoint(0.6, 0.5);
    user.MouseMove(from);
    Flush();
    user.MouseDown();
    for (int step = 1; step <= 10; ++step) {
        user.MouseMove(from + (to - from) * step / 10);
        Flush();
    }
    user.MouseUp();
    ASSERT_TRUE(WaitLong([&] { return chart.ChartGetZoomPt2() > chart.ChartGetZoomPt1(); }, 10))
        << "the zoom did not reach the program";
    const std::uint64_t zoomFrom = chart.ChartGetZoomPt1();
    const std::uint64_t zoomTo = chart.ChartGetZoomPt2();
    // Within the records' times, 06:00 to 10:59, and well inside them.
    EXPECT_GT(zoomFrom, 1570514400000u);
    EXPECT_LT(zoomTo, 1570532340000u);

    // A click on Valve in the legend hides it. The pointer leaves the plot first, which is when
    // the legend shows its last values.
    auto* web = m_window->FindWindow(kChart);
    const auto labelPoint = [&] {
        const std::string at = Script(
            "(function(){var r=document.querySelectorAll('.u-legend .u-series .u-label')[2].getBoundingClientRect();"
            "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()");
        const auto comma = at.find(',');
        EXPECT_NE(comma, std::string::npos) << at;
        return web->ClientToScreen(wxPoint(std::stoi(at.substr(0, comma)), std::stoi(at.substr(comma + 1))));
    };
    user.MouseMove(labelPoint() + wxPoint(0, 30));
    WaitLong([] { return false; }, 1);
    user.MouseMove(labelPoint());
    Flush();
    user.MouseClick();
    ASSERT_TRUE(WaitLong([&] { return !chart.GetLegendVisibility(1); }, 10)) << "the hidden series did not reach the program";
    EXPECT_TRUE(chart.GetLegendVisibility(0));

    // Columns: the page loads again with the zoom and the hidden series it had.
    m_sheet->OnCommand(kGraphType);
    ASSERT_TRUE(Drawn());
    EXPECT_TRUE(chart.IsColumnChart());
    EXPECT_EQ(m_window->FindWindow(kGraphType)->GetLabel(), "Line Graph");
    EXPECT_EQ(chart.ChartGetZoomPt1(), zoomFrom);
    EXPECT_EQ(chart.ChartGetZoomPt2(), zoomTo);
    EXPECT_EQ(Script("String(document.querySelectorAll('.u-legend .u-off').length)"), "1");
    EXPECT_EQ(Script("document.querySelectorAll('.u-legend .u-series')[2].classList.contains('u-off') ? 'off' : 'on'"),
              "off");
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-columns", m_window);

    // Nothing takes the browser away from our page.
    Script("window.location.href = 'https://example.com/'; 'x'");
    Flush();
    EXPECT_EQ(Script("String(location.protocol).indexOf('qorpage') === 0 ? 'ours' : location.href"), "ours");
}

TEST_F(ChartWindow, AnOnOffTagGetsALaneAndATagOfLargerValuesTheRightAxisUntilHidden)
{
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    // Temp runs from 20 to 25, the third tag from 100 to 399: on one axis Temp would fill a
    // sixtieth of it.
    EXPECT_EQ(Script("window.qorChart.series.slice(1).map(function(s){return s.scale;}).join(' ')"), "y lane1 y2");
    // The lane lies below the lowest value, within the plot; 1 above 0.
    EXPECT_EQ(Script("(function(){var u=window.qorChart,h=u.over.clientHeight,low=u.valToPos(20,'y'),"
                     "on=u.valToPos(1,'lane1'),off=u.valToPos(0,'lane1');"
                     "return (on>low?'below':'above')+' '+(off<=h?'inside':'outside')+' '+(on<off?'on over off':'off over on');})()"),
              "below inside on over off");
    // The step line is drawn there: on at record 30, off at record 10.
    const std::string inkInTheLane =
        "(function(){var u=window.qorChart,c=u.ctx,d=u.data[0];"
        "function ink(i,v){var x=Math.round(u.valToPos(d[i],'x',true)),y=Math.round(u.valToPos(v,'lane1',true));"
        "var p=c.getImageData(x-1,y-1,3,3).data;"
        "for(var k=0;k<p.length;k+=4)if(p[k+3]>128&&(p[k]<200||p[k+1]<200||p[k+2]<200))return 1;return 0;}"
        "return ''+ink(30,1)+ink(30,0)+ink(10,0)+ink(10,1);})()";
    EXPECT_EQ(Script(inkInTheLane), "1010");
    std::string texts = DrawnTexts();
    EXPECT_NE(texts.find("|Valve|"), std::string::npos) << texts;
    // Both axes label their values: 20 on the left, 300 on the right.
    EXPECT_NE(texts.find("|20|"), std::string::npos) << texts;
    EXPECT_NE(texts.find("|300|"), std::string::npos) << texts;
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-lane-and-right-axis", m_window);

    // Hidden, the lane gives its room to the values and the right axis to the plot.
    const std::string lowestValueAt = Script("String(Math.round(window.qorChart.valToPos(20,'y')))");
    const std::string plotWidth = Script("String(window.qorChart.bbox.width)");
    Script("window.qorChart.setSeries(2,{show:false},true);window.qorChart.setSeries(3,{show:false},true);'x'");
    ASSERT_TRUE(WaitLong([&] { return !m_chart->ChartDlg()->GetLegendVisibility(2); }, 10));
    EXPECT_FALSE(m_chart->ChartDlg()->GetLegendVisibility(1));
    texts = DrawnTexts();
    EXPECT_EQ(texts.find("|Valve|"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("|300|"), std::string::npos) << texts;
    EXPECT_GT(std::stoi(Script("String(Math.round(window.qorChart.valToPos(20,'y')))")), std::stoi(lowestValueAt));
    EXPECT_GT(std::stoi(Script("String(window.qorChart.bbox.width)")), std::stoi(plotWidth));
    EXPECT_EQ(Script("window.qorChart.axes.map(function(a){return a._show?1:0;}).join('')"), "1100");

    // And back.
    Script("window.qorChart.setSeries(2,{show:true},true);window.qorChart.setSeries(3,{show:true},true);'x'");
    ASSERT_TRUE(WaitLong([&] { return m_chart->ChartDlg()->GetLegendVisibility(2); }, 10));
    EXPECT_EQ(Script("window.qorChart.axes.map(function(a){return a._show?1:0;}).join('')"), "1111");
    EXPECT_EQ(Script(inkInTheLane), "1010");

    // Columns keep the lane a step line, and both axes.
    m_sheet->OnCommand(kGraphType);
    ASSERT_TRUE(Drawn());
    EXPECT_EQ(Script("window.qorChart.series.slice(1).map(function(s){return s.scale;}).join(' ')"), "y lane1 y2");
    EXPECT_EQ(Script(inkInTheLane), "1010");
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-lane-and-right-axis-columns", m_window);
}

TEST_F(ChartWindow, TheCursorShowsTheNearestRecordsTimeAndValuesInTheLegend)
{
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    // The records are a minute apart from 06:00; the cursor goes to a time given in minutes.
    const auto at = [&](double minutes) {
        Script("(function(){var u=window.qorChart;u.setCursor({left:u.valToPos(u.data[0][0]+" + std::to_string(minutes) +
               "*60000,'x'),top:10});})();'x'");
        return Legend();
    };
    // Temp climbs from 20 by 0.25 a record for 20 records, then falls back; Valve is on from
    // record 25 to 49 and from 275; the third tag is 100 + i.
    const std::string tag = "<img src=x onerror=window.qorRan=1>";
    EXPECT_EQ(at(10.3), "Time=10/08/2019 06:10:00|Temp=22.5|Valve=off|" + tag + "=110");
    EXPECT_EQ(at(10.7), "Time=10/08/2019 06:11:00|Temp=22.75|Valve=off|" + tag + "=111");
    EXPECT_EQ(at(25.4), "Time=10/08/2019 06:25:00|Temp=23.75|Valve=on|" + tag + "=125");
    // The ends: the first and the last record, and no record outside the plot.
    EXPECT_EQ(at(0), "Time=10/08/2019 06:00:00|Temp=20|Valve=off|" + tag + "=100");
    EXPECT_EQ(at(299), "Time=10/08/2019 10:59:00|Temp=24.75|Valve=on|" + tag + "=399");
    // The line stands on the record the legend shows.
    at(10.7);
    EXPECT_EQ(Script("(function(){var u=window.qorChart;return String(u.cursor.left===Math.round(u.valToPos(u.data[0][11],'x')));})()"),
              "true");
    Script("window.qorChart.setCursor({left:-10,top:-10});'x'");
    EXPECT_EQ(Legend(), "Time=--|Temp=--|Valve=--|" + tag + "=--");

    // The mouse over the plot shows the vertical line and fills the legend.
    wxUIActionSimulator user;
    user.MouseMove(PlotPoint(0.5, 0.5) + wxPoint(0, 1));
    Flush();
    user.MouseMove(PlotPoint(0.5, 0.5));
    ASSERT_TRUE(WaitLong([&] { return Legend().find("Time=--") == std::string::npos; }, 10)) << Legend();
    EXPECT_EQ(Script("getComputedStyle(document.querySelector('.u-cursor-x')).display"), "block");
    EXPECT_EQ(Script("document.querySelector('.u-cursor-y') ? 'horizontal line' : 'none'"), "none");
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-cursor", m_window);
}

TEST_F(ChartWindow, TheChartsMenuSavesItsImageAndResetsTheZoomFromTheMouseAndTheKeyboard)
{
    // The keyboard goes to the window a window manager gives it to.
    WindowManager manager;
    ASSERT_TRUE(manager.Started());
    qortest::TempDir folder;
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    wxUIActionSimulator user;
    const auto menuShown = [&] { return Script("document.getElementById('menu').hidden ? 'hidden' : 'shown'") == "shown"; };

    // A right click opens the menu where it was made.
    user.MouseMove(PlotPoint(0.4, 0.4));
    Flush();
    user.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(WaitLong(menuShown, 10));
    EXPECT_EQ(Script("Array.from(document.querySelectorAll('#menu [role=menuitem]')).map(function(i){return i.textContent;}).join('|')"),
              "Save Image...|Reset Zoom");
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-menu", m_window);

    // Save Image... draws the chart under its title and over its legend; the texts drawn are
    // noted, and a tag name that is markup is drawn as the text it is.
    Script("(function(){var own=CanvasRenderingContext2D.prototype.fillText;window.qorImageTexts=[];"
           "CanvasRenderingContext2D.prototype.fillText=function(s){if(this!==window.qorChart.ctx)window.qorImageTexts.push(String(s));"
           "return own.apply(this,arguments);};})();'x'");
    m_prompts.ChooseNext(folder / "chart.png");
    user.MouseMove(ElementPoint("#menu [data-command=save]"));
    Flush();
    user.MouseClick();
    ASSERT_TRUE(WaitLong([&] { return std::filesystem::exists(folder / "chart.png"); }, 20)) << "no image was written";
    EXPECT_FALSE(menuShown());
    EXPECT_EQ(m_prompts.ChooserFileNames(), std::vector<std::string>{"LOG1.png"});
    EXPECT_TRUE(m_prompts.Messages().empty());
    const std::string png = qortest::ReadBytes(folder / "chart.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 16), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    const auto be32 = [&](std::size_t at) {
        return static_cast<long>(static_cast<unsigned char>(png[at])) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
               static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
    };
    // As wide as the chart's canvas; taller by the title and the legend.
    EXPECT_EQ(be32(16), std::stol(Script("String(window.qorChart.ctx.canvas.width)")));
    EXPECT_GT(be32(20), std::stol(Script("String(window.qorChart.ctx.canvas.height)")) + 40);
    EXPECT_GT(png.size(), 5000u);
    EXPECT_EQ(Script("window.qorImageTexts.join('|')"), "(1 - 300)|Temp|Valve|" + std::string("<img src=x onerror=window.qorRan=1>"));
    EXPECT_EQ(Script("String(document.querySelectorAll('img').length) + typeof window.qorRan"), "0undefined");

    // From the keyboard: Shift+F10 where the chart has the keyboard, Escape closes the menu and
    // not the viewer; Down and Enter reset a zoom.
    Script("window.qorChart.setScale('x',{min:window.qorChart.data[0][50],max:window.qorChart.data[0][80]});'x'");
    ASSERT_TRUE(WaitLong([&] { return chart.ChartGetZoomPt2() > chart.ChartGetZoomPt1(); }, 10));
    // A click in the chart gives it the keyboard.
    m_window->Raise();
    user.MouseMove(PlotPoint(0.5, 0.2));
    Flush();
    user.MouseClick();
    ASSERT_TRUE(WaitLong([&] { return Script("document.activeElement.id") == "container"; }, 10));
    user.Char(WXK_F10, wxMOD_SHIFT);
    ASSERT_TRUE(WaitLong(menuShown, 10)) << "Shift+F10 opened no menu";
    EXPECT_EQ(Script("document.activeElement.textContent"), "Save Image...");
    user.Char(WXK_ESCAPE);
    ASSERT_TRUE(WaitLong([&] { return !menuShown(); }, 10)) << "Escape left the menu open";
    EXPECT_TRUE(m_window->IsShown());
    user.Char(WXK_F10, wxMOD_SHIFT);
    ASSERT_TRUE(WaitLong(menuShown, 10));
    user.Char(WXK_DOWN);
    Flush();
    EXPECT_EQ(Script("document.activeElement.textContent"), "Reset Zoom");
    user.Char(WXK_RETURN);
    ASSERT_TRUE(WaitLong([&] { return chart.ChartGetZoomPt2() == 0; }, 10)) << "the zoom was not reset";
    EXPECT_EQ(chart.ChartGetZoomPt1(), 0u);
    EXPECT_FALSE(menuShown());
    EXPECT_TRUE(m_window->IsShown());
    EXPECT_EQ(m_prompts.ChooserTitles().size(), 1u);
}

// 100,000 records a second apart, enough that building the chart holds the thread for a while:
// a level, a pump and a counter.
TEST_F(ChartWindow, FollowedRecordsJoinTheDrawnChartSlidingAViewAtTheNewestAndKeepingAnyOtherZoom)
{
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    const auto append = [&](int first, int count) {
        CFollowedRecords records;
        for (int i = first; i < first + count; ++i) records.Add(static_cast<std::uint32_t>(i + 1), LogLine(i));
        ASSERT_TRUE(m_session.AppendFollowed(records).has_value());
        m_chart->OnRecordsAppended(true);
    };
    const auto range = [&] { return Script("qorChart.scales.x.min + ' ' + qorChart.scales.x.max"); };
    const auto stamp = [&](int i) { return Script("String(qorChart.data[0][" + std::to_string(i) + "])"); };
    Script("qorChart.setSeries(2,{show:false})");

    // All points shown: all of them again, the newest included; the title follows.
    append(300, 10);
    EXPECT_EQ(Script("String(qorChart.data[0].length)"), "310");
    EXPECT_EQ(chart.ChartedRecords(), 310u);
    EXPECT_EQ(Script("String(qorChart.scales.x.max >= qorChart.data[0][309])"), "true");
    EXPECT_EQ(Script("document.getElementById('title').textContent"), "(1 - 310)");
    EXPECT_EQ(Script("String(qorChart.series[2].show)"), "false");
    EXPECT_EQ(Script("String(qorChart.data[3][309])"), "409");

    // A range ending at the newest point slides by the ten minutes that came, at its width.
    Script("qorChart.setScale('x',{min:qorChart.data[0][250],max:qorChart.data[0][309]})");
    append(310, 10);
    EXPECT_EQ(range(), stamp(260) + " " + stamp(319));
    const std::uint64_t from = std::stoull(stamp(260));
    EXPECT_TRUE(WaitLong([&] { return chart.ChartGetZoomPt1() == from; }, 5)) << chart.ChartGetZoomPt1();

    // A zoom elsewhere stays.
    Script("qorChart.setScale('x',{min:qorChart.data[0][10],max:qorChart.data[0][50]})");
    const std::string kept = range();
    append(320, 10);
    EXPECT_EQ(range(), kept);
    EXPECT_EQ(Script("String(qorChart.data[0].length)"), "330");
    EXPECT_EQ(Script("String(qorChart.series[2].show)"), "false");

    // A new page, as the line/column switch loads, holds the points appended.
    chart.ToggleChartType();
    ASSERT_TRUE(Drawn());
    EXPECT_EQ(Script("String(qorChart.data[0].length)"), "330");
    EXPECT_EQ(Script("String(qorChart.data[3][329])"), "429");
    EXPECT_TRUE(m_prompts.Messages().empty());
}

class ChartWindowLargeLog : public ChartWindow {
protected:
    std::string Log() const override
    {
        std::string text = "Date,Time,Level,Pump,Count\n";
        text.reserve(100000 * 40);
        for (int i = 0; i < 100000; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "10/%02d/2019,%02d:%02d:%02d,%5.1f,%s,%6d\n", 8 + i / 86400, i / 3600 % 24,
                          i / 60 % 60, i % 60, (i % 1000) / 10.0, (i / 600) % 2 ? "on " : "off", i);
            text += line;
        }
        return text;
    }
};

// The switch to the Graph View, from the first showing and again after a filter change: the
// page says "Loading Graph..." as the switch returns (the first time its own note, made before
// the browser, which is made only once the switch is on screen), the sheet's buttons are on
// screen with their labels from the window's first frame on, and the page is never one flat
// white, as a browser shows before it paints, until the new chart is on screen.
TEST_F(ChartWindowLargeLog, SwitchingToTheGraphViewNeverShowsABlankFrame)
{
    EXPECT_EQ(m_window->FindWindow(qor::graph_page_ids::kLoadingNote), nullptr);  // no page window yet
    int samples = 0;
    int blank = 0;
    int unlabelled = 0;
    bool browserAtFirstFrame = false;
    // Inside each of the sheet's buttons, where only its label differs from its face, and the
    // page's upper part, above the progress window.
    const auto sample = [&] {
        ++samples;
        for (int id : {kGraphType, kPrint}) {
            const std::optional<int> contrast = ScreenContrast(m_window->FindWindow(id)->GetScreenRect().Deflate(6));
            ASSERT_TRUE(contrast.has_value()) << "the screen could not be read";
            if (*contrast < 60) ++unlabelled;
        }
        wxWindow* note = m_window->FindWindow(qor::graph_page_ids::kLoadingNote);
        ASSERT_NE(note, nullptr);
        const wxRect page = note->GetParent()->GetScreenRect();
        const std::optional<bool> white = ScreenIsWhite(wxRect(page.x, page.y, page.width, page.height / 4));
        ASSERT_TRUE(white.has_value()) << "the screen could not be read";
        if (*white) ++blank;
    };
    wxTimer sampler;
    // Each sample waits for the one before to end: a busy loop of samples would keep the
    // toolkit's painting, which waits for a free moment, from ever running.
    sampler.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        sample();
        sampler.StartOnce(15);
    });
    // The samples start with the window's first frame after the switch, read as it is painted.
    const auto switchToGraphView = [&] {
        m_sheet->OnPageSelecting(kTabControl, 1);
        EXPECT_TRUE(m_window->FindWindow(kPrint)->IsShown());
        EXPECT_TRUE(m_window->FindWindow(kGraphType)->IsShown());
        samples = blank = unlabelled = 0;
        ASSERT_TRUE(qor::ui::WatchNextFrame(*m_window, [&] {
            browserAtFirstFrame = m_window->FindWindow(kChart) != nullptr;
            sample();
            sampler.StartOnce(15);
        }));
    };
    const auto watch = [&] {
        // Rebuilt, and the new page has drawn.
        ASSERT_TRUE(WaitLong([&] {
            return !m_session.IsGraphViewDirty() && m_chart->ChartDlg() != nullptr && m_chart->ChartDlg()->HasDrawn();
        }));
        // The browser shows its page after it has drawn.
        WaitLong([] { return false; }, 1);
        sampler.Stop();
        EXPECT_TRUE(m_window->FindWindow(kChart)->IsShown());
        EXPECT_FALSE(m_window->FindWindow(qor::graph_page_ids::kLoadingNote)->IsShown());
        EXPECT_GT(samples, 10);
        EXPECT_EQ(blank, 0) << "of " << samples;
        EXPECT_EQ(unlabelled, 0) << "button samples of " << 2 * samples;
    };

    m_file.SetReadCount(m_file.GetRecordCount());
    m_file.ReadRecords(ReadMode::All, 0);
    m_session.NoteCacheChanged();
    m_session.SetGraphViewDirty(true);
    {
        SCOPED_TRACE("the first showing");
        switchToGraphView();
        wxWindow* note = m_window->FindWindow(qor::graph_page_ids::kLoadingNote);
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->IsShown());
        EXPECT_EQ(note->GetLabel(), "Loading Graph...");
        EXPECT_EQ(m_window->FindWindow(kChart), nullptr);
        watch();
        EXPECT_FALSE(browserAtFirstFrame);
    }

    m_sheet->OnPageSelecting(kTabControl, 0);
    EXPECT_FALSE(m_window->FindWindow(kPrint)->IsShown());
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_conditions.push_back({.m_nTag = 2, .m_nCondition = kConditionGreater, .m_dLow = 200});
    m_session.SetFilter(filter);
    m_session.SetGraphViewDirty(true);
    {
        SCOPED_TRACE("after a filter change");
        switchToGraphView();
        EXPECT_TRUE(m_window->FindWindow(kChart)->IsShown());
        EXPECT_EQ(Script("document.getElementById('title').textContent + ' ' + "
                         "getComputedStyle(document.getElementById('container')).visibility"),
                  "Loading Graph... hidden");
        watch();
        EXPECT_EQ(Script("document.getElementById('title').textContent + ' ' + "
                         "getComputedStyle(document.getElementById('container')).visibility"),
                  "(1 - 100000) visible");
    }
}

// Numbers in every stored form (two decimals, a range that needs four bytes, doubles) and
// stamps with milliseconds, in records of one length.
class ChartWindowNumbers : public ChartWindow {
protected:
    std::string Log() const override
    {
        const char* values[][3] = {
            {"12.5", "0.30000000000000004", "2147483647"}, {"-7", "1e-10", "-2147483648"},
            {"13.25", "123456.789", "1e300"},             {"0.01", "-0.5", "99999999999"},
            {"1e3", "on", "-"},
        };
        std::string text = "Date,Time,Decimals,Mixed,Big\n";
        int i = 0;
        for (const auto& row : values) {
            char line[128];
            std::snprintf(line, sizeof line, "10/08/2019,06:35:%02d:%03d,%-8s,%-22s,%-12s\n", 28 + i, 200 * i, row[0],
                          row[1], row[2]);
            text += line;
            ++i;
        }
        return text;
    }
};

TEST_F(ChartWindowNumbers, EveryNumberReachesThePageExactly)
{
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    // As the log text says them: the stamps in milliseconds since 1970 (UTC, 06:35:28.000 and
    // then every 1.2 s), then each tag's values in record order.
    const std::vector<std::vector<double>> expected{
        {1570516528000, 1570516529200, 1570516530400, 1570516531600, 1570516532800},
        {12.5, -7, 13.25, 0.01, 1000},
        {0.30000000000000004, 1e-10, 123456.789, -0.5, 1},       // "on" is 1
        {2147483647, -2147483648.0, 1e300, 99999999999, 0},     // "-" is no number: 0
    };
    EXPECT_EQ(ReadNumbers(Script(kPageNumbers)), expected);
}

TEST_F(ChartWindow, AChartWithoutPointsSaysWhyAndLabelsNoTimes)
{
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_conditions.push_back({.m_nTag = 2, .m_nCondition = kConditionGreater, .m_dLow = 1000});
    m_session.SetFilter(filter);
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    EXPECT_EQ(Script("document.querySelector('#container .empty').textContent"),
              "The filter lets none of the cached records through.");
    EXPECT_EQ(DrawnTexts(), "drawn: |");
    EXPECT_EQ(Script("document.querySelectorAll('.u-legend .u-series').length + ''"), "4");
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-empty", m_window);
}

// One record through the filter (a log holds at least two): a tag of one value, values of
// ±1e300, a text that is no number, an on/off tag.
class ChartWindowOneRecord : public ChartWindow {
protected:
    std::string Log() const override
    {
        return "Date,Time,Const,Huge,Tiny,Text,Pump\n"
               "10/08/2019,06:00:00,5,1e300,-1e300,NaN,on\n"
               "10/08/2019,06:00:10,6,1e300,-1e300,NaN,on\n";
    }
};

TEST_F(ChartWindowOneRecord, DrawsReadsAtTheCursorAndHidesEveryTagWithoutAnError)
{
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_conditions.push_back({.m_nTag = 0, .m_nCondition = kConditionLess, .m_dLow = 5.5});
    m_session.SetFilter(filter);
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    // Each value tag is one flat line, whatever its size: they share the left axis.
    EXPECT_EQ(Script("window.qorChart.series.slice(1).map(function(s){return s.scale;}).join(' ')"), "y y y y lane4");
    Script("(function(){var u=window.qorChart;u.setCursor({left:u.valToPos(u.data[0][0],'x'),top:10});})();'x'");
    EXPECT_EQ(Legend(), "Time=10/08/2019 06:00:00|Const=5|Huge=1e+300|Tiny=-1e+300|Text=0|Pump=on");
    EXPECT_EQ(Script("window.qorChart.axes.map(function(a){return a._show?1:0;}).join('')"), "111");
    // The record in the middle, and the left axis labelled from -1e300 to 1e300.
    EXPECT_EQ(Script("(function(){var u=window.qorChart;return String(Math.abs(u.valToPos(u.data[0][0],'x')-u.over.clientWidth/2)<2);})()"),
              "true");
    const std::string texts = DrawnTexts();
    EXPECT_NE(texts.find("|-1.0e+300|"), std::string::npos) << texts;
    EXPECT_NE(texts.find("|1.0e+300|"), std::string::npos) << texts;
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-one-record", m_window);

    // Every tag hidden: no axis but the times', no lane, and no error.
    Script("(function(){var u=window.qorChart;for(var s=1;s<u.series.length;++s)u.setSeries(s,{show:false},true);})();'x'");
    ASSERT_TRUE(WaitLong([&] { return !chart.GetLegendVisibility(4); }, 10));
    EXPECT_EQ(Script("window.qorChart.axes.map(function(a){return a._show?1:0;}).join('')"), "100");
    Script("(function(){var u=window.qorChart;u.setCursor({left:u.over.clientWidth/2,top:10});})();'x'");
    EXPECT_EQ(Legend(), "Time=10/08/2019 06:00:00|Const=5|Huge=1e+300|Tiny=-1e+300|Text=0|Pump=on");
    WaitLong([] { return false; }, 1);
    EXPECT_FALSE(chart.HasFailed());
    EXPECT_EQ(Script("document.querySelectorAll('#container canvas').length + ''"), "1");
    Screenshot("graph-view-one-record-all-hidden", m_window);

    // Columns of it too.
    m_sheet->OnCommand(kGraphType);
    ASSERT_TRUE(Drawn());
    EXPECT_FALSE(chart.HasFailed());
}

// 6,000 records a second apart, more than the plot has pixels: a level of 0 with one spike up
// and one down, each a single record.
class ChartWindowSpikes : public ChartWindow {
protected:
    std::string Log() const override
    {
        std::string text = "Date,Time,Level\n";
        for (int i = 0; i < 6000; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "10/08/2019,%02d:%02d:%02d,%4d\n", 6 + i / 3600, i / 60 % 60, i % 60,
                          i == 2000 ? 100 : i == 4000 ? -100 : 0);
            text += line;
        }
        return text;
    }
};

TEST_F(ChartWindowSpikes, LinesAndColumnsNarrowerThanAPixelKeepEverySpike)
{
    // Whether the canvas has opaque ink around a record's time at a value's height.
    const std::string inkAtSpikesAndBetween =
        "(function(){var u=window.qorChart,c=u.ctx,d=u.data[0];"
        "function ink(i,v){var x=Math.round(u.valToPos(d[i],'x',true)),y=Math.round(u.valToPos(v,'y',true));"
        "var p=c.getImageData(x-1,y,3,1).data;"
        "for(var k=0;k<p.length;k+=4)if(p[k+3]>128&&(p[k]<200||p[k+1]<200||p[k+2]<200))return 1;return 0;}"
        "return ''+ink(2000,90)+ink(4000,-90)+ink(3000,90)+ink(3000,-90);})()";
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    EXPECT_EQ(Script(inkAtSpikesAndBetween), "1100");
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-lines-spikes", m_window);

    m_sheet->OnCommand(kGraphType);
    ASSERT_TRUE(Drawn());
    ASSERT_TRUE(m_chart->ChartDlg()->IsColumnChart());
    EXPECT_EQ(Script(inkAtSpikesAndBetween), "1100");
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-columns-spikes", m_window);
}

// Print opens the print dialog (closed here with Escape); the file name and the filters stay in
// the page for the printout, once, hidden on screen.
TEST_F(ChartWindow, PrintLeavesOneCopyOfTheMarkupForPaperOnly)
{
    // The print dialog gets the keyboard (and the Escape that closes it) from a window manager.
    WindowManager manager;
    ASSERT_TRUE(manager.Started());
    CRecordFilter filter;
    filter.m_bEnabled = true;
    filter.m_conditions.push_back({.m_nTag = 1});
    m_session.SetFilter(filter);
    ShowAllRecords();
    ASSERT_TRUE(Drawn());

    int shots = 0;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (shots++ == 0) Screenshot("graph-view-print-dialog");
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    for (int print = 0; print < 2; ++print) {
        shots = 0;
        closer.Start(1500);
        m_sheet->OnCommand(kPrint);
        closer.Stop();
        EXPECT_GE(shots, 1) << "no print dialog to close";
        EXPECT_EQ(Script("(function(){var m=document.querySelectorAll('body > #PrintChart');"
                         "return m.length+' '+(m[0].nextElementSibling===document.getElementById('container'))+' '+"
                         "getComputedStyle(m[0]).display;})()"),
                  "1 true none");
        // The cells' own styles are in force for the paper.
        EXPECT_EQ(Script("getComputedStyle(document.querySelector('#PrintChart td')).borderTopStyle"), "solid");
        const std::string text = Script("document.getElementById('PrintChart').textContent");
        EXPECT_NE(text.find("FileName:LOG1.CSV"), std::string::npos) << text;
        EXPECT_NE(text.find("Valve"), std::string::npos) << text;
    }
    EXPECT_TRUE(m_window->IsEnabled());
}

TEST_F(ChartWindow, TheBrowsersProcessEndingWhileThePageLoadsUnlocksTheViewerAndSaysSo)
{
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    CFileDataChartDlg& chart = *m_chart->ChartDlg();
    m_sheet->OnCommand(kGraphType);
    ASSERT_TRUE(chart.IsLoading());
    ASSERT_FALSE(m_window->IsEnabled());
    // As a crash would.
    m_view->PageView(kTabControl, 1)->EndWebProcess(kChart);
    ASSERT_TRUE(WaitLong([&] { return !chart.IsLoading(); }, 20)) << "the viewer stayed locked";
    EXPECT_TRUE(m_window->IsEnabled());
    EXPECT_FALSE(chart.HasDrawn());
    std::string text;
    EXPECT_TRUE(WaitLong([&] {
        text = Script("document.body ? document.body.textContent : ''");
        return text.find("The graph could not be drawn.") != std::string::npos;
    }, 20)) << text;
    EXPECT_NE(text.find("The browser's process"), std::string::npos) << text;
    WaitLong([] { return false; }, 1);
    Screenshot("graph-view-process-ended", m_window);

    // Shown again, the page comes back in a new process.
    m_sheet->OnPageSelecting(kTabControl, 0);
    m_sheet->OnPageSelecting(kTabControl, 1);
    ASSERT_TRUE(Drawn());
    EXPECT_EQ(Script("document.querySelectorAll('.u-legend .u-series').length + ''"), "4");
}

// A port on loopback that counts the connections made to it.
class Listener {
public:
    Listener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        ::fcntl(m_socket, F_SETFL, O_NONBLOCK);
        m_port = ntohs(address.sin_port);
    }
    ~Listener()
    {
        if (m_socket >= 0) ::close(m_socket);
    }
    int Port() const { return m_port; }
    // Takes the connections waiting and closes them, so that the browser gives up on them.
    int Accept()
    {
        for (int client; (client = ::accept(m_socket, nullptr, nullptr)) >= 0;) {
            ::close(client);
            ++m_connections;
        }
        return m_connections;
    }

private:
    int m_socket = -1;
    int m_port = 0;
    int m_connections = 0;
};

TEST_F(ChartWindow, ThePageLoadsNothingFromAnotherOrigin)
{
    Listener listener;
    ASSERT_GT(listener.Port(), 0);
    ShowAllRecords();
    ASSERT_TRUE(Drawn());
    const std::string origin = "http://127.0.0.1:" + std::to_string(listener.Port());
    EXPECT_EQ(Script("(function(){window.qorBlocked=[];window.qorTries={};"
                     "document.addEventListener('securitypolicyviolation',function(e){window.qorBlocked.push(e.violatedDirective);});"
                     "function done(what,how){window.qorTries[what]=how;}"
                     "fetch('" + origin + "/data').then(function(){done('fetch','fetched');},function(){done('fetch','refused');});"
                     "var i=new Image();i.onload=function(){done('image','loaded');};i.onerror=function(){done('image','refused');};"
                     "i.src='" + origin + "/x.png';"
                     "var s=document.createElement('script');s.onload=function(){done('script','loaded');};"
                     "s.onerror=function(){done('script','refused');};s.src='" + origin + "/x.js';document.head.appendChild(s);"
                     "var l=document.createElement('link');l.rel='stylesheet';l.onload=function(){done('style','loaded');};"
                     "l.onerror=function(){done('style','refused');};l.href='" + origin + "/x.css';document.head.appendChild(l);"
                     "return 'started';})()"),
              "started");
    EXPECT_TRUE(WaitLong([&] {
        listener.Accept();
        return Script("String(Object.keys(window.qorTries).length)") == "4";
    }, 20));
    EXPECT_EQ(Script("['fetch','image','script','style'].map(function(k){return window.qorTries[k];}).join(' ')"),
              "refused refused refused refused");
    EXPECT_EQ(listener.Accept(), 0) << "the page reached another origin";
    // Each was refused by the page's policy, not by the network ("script-src-elem" counts as
    // "script-src").
    EXPECT_EQ(Script("window.qorBlocked.map(function(d){return d.split('-').slice(0,2).join('-');}).sort().join(' ')"),
              "connect-src img-src script-src style-src");
    EXPECT_EQ(Script("document.querySelectorAll('.u-legend .u-series').length + ''"), "4");
}

}  // namespace
