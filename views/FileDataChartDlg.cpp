#include "views/FileDataChartDlg.h"

#include "datalog/ViewerSession.h"
#include "dialog/PromptService.h"
#include "views/ChartImage.h"
#include "views/ChartPageFiles.h"
#include "views/ChartText.h"
#include "views/DlgProgressDlg.h"
#include "views/ExportFile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// Adds the points of `more` after those of `series`, which has the same tags or none yet.
void AddPoints(ChartSeries& series, ChartSeries&& more)
{
    if (series.names.empty()) {
        series = std::move(more);
        return;
    }
    series.stamps.insert(series.stamps.end(), more.stamps.begin(), more.stamps.end());
    for (std::size_t tag = 0; tag < series.values.size() && tag < more.values.size(); ++tag)
        series.values[tag].insert(series.values[tag].end(), more.values[tag].begin(), more.values[tag].end());
}

constexpr std::string_view kMillisecondsFormat = ":%L";
constexpr std::string_view kNoSeriesLayout = "window.qorChartSeries={\"names\":[],\"points\":0,\"columns\":[]};\n";
constexpr std::string_view kNoRecordsText = "No records to chart.";
constexpr std::string_view kEmptyCacheText = "No records are cached. Read records on the Read Data page.";
constexpr std::string_view kAllFilteredText = "The filter lets none of the cached records through.";
constexpr std::string_view kNoValidTimeText = "None of the cached records has a valid date and time.";

// The unsigned number that `text` holds entirely.
template <class T>
std::optional<T> ReadNumber(std::string_view text)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc{} || result.ptr != end) return std::nullopt;
    return value;
}

// Splits "WORD A B" at single spaces into exactly `count` parts after the word.
bool SplitArguments(std::string_view text, std::string_view (&parts)[2])
{
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return false;
    parts[0] = text.substr(0, space);
    parts[1] = text.substr(space + 1);
    return parts[1].find(' ') == std::string_view::npos;
}

}  // namespace

CFileDataChartDlg::CFileDataChartDlg(qor::IDialogView& view, int webId, int noteId, qor::IDialogView& sheet,
                                     CViewerSession* pSession, qor::IPromptService& prompts,
                                     std::optional<std::int32_t> utcOffset)
    : m_view(view),
      m_nWebId(webId),
      m_nNoteId(noteId),
      m_sheet(sheet),
      m_pSession(pSession),
      m_prompts(prompts),
      m_strSeriesLayout(kNoSeriesLayout),
      m_strEmptyText(kNoRecordsText),
      m_nUtcOffset(utcOffset.value_or(0))
{
    if (!utcOffset) m_nUtcOffset = LocalStandardUtcOffset();
}

CFileDataChartDlg::~CFileDataChartDlg() = default;

void CFileDataChartDlg::OnInitDialog()
{
    ShowChart(false);
    m_view.ShowWebHtml(m_nWebId, kLoadingHtml);
    m_view.SetWebSource(m_nWebId, [this](std::string_view path) { return Serve(path); });
    if (m_pSession != nullptr && m_pSession->Reader().HasMilliseconds()) {
        m_strOutputFormat += kMillisecondsFormat;
        m_strInputFormat += kMillisecondsFormat;
    }
}

std::string CFileDataChartDlg::ChartGetData() const
{
    std::string text;
    if (m_packed) AppendSeriesJson(text, UnpackChartSeries(*m_packed));
    return text;
}

std::uint32_t CFileDataChartDlg::ChartHeight() const
{
    return static_cast<std::uint32_t>(std::max(m_view.GetWebHeight(m_nWebId) - 2, 0));
}

bool CFileDataChartDlg::GetLegendVisibility(std::uint16_t series) const
{
    return std::find(m_hiddenSeries.begin(), m_hiddenSeries.end(), series) == m_hiddenSeries.end();
}

void CFileDataChartDlg::SetLegendVisibility(std::uint16_t series, bool hidden)
{
    std::erase(m_hiddenSeries, series);
    if (hidden) m_hiddenSeries.push_back(series);
}

bool CFileDataChartDlg::RefreshChart()
{
    if (m_bLoading || m_pSession == nullptr) return false;
    m_strTitle = m_pSession->GetRecordSetText();
    if (!BuildChartData()) {
        ShowRebuilding(false);
        return false;
    }
    LoadChartPage();
    return true;
}

void CFileDataChartDlg::ToggleChartType()
{
    if (m_bLoading) return;
    m_bColumnChart = !m_bColumnChart;
    LoadChartPage();
}

bool CFileDataChartDlg::BuildChartData()
{
    if (m_pSession == nullptr) return false;
    const std::size_t records = m_pSession->Cache().Size();

    bool stopped = false;
    m_sheet.EnableWindow(false);
    {
        CDlgProgressDlg progress(m_view, "", false);
        const auto show = [&](std::uint64_t done, std::uint64_t total) {
            const std::uint64_t k = total == 0 ? 0 : done * records / total;
            char text[96];
            std::snprintf(text, sizeof text, "Graph View - Loading %llu of %zu records...",
                          static_cast<unsigned long long>(k), records);
            progress.SetStatusText(text);
            if (done == 0) progress.SetProgressRange(0, static_cast<std::uint32_t>(std::min<std::uint64_t>(total, UINT32_MAX)));
            progress.SetProgressPos(static_cast<std::uint32_t>(std::min<std::uint64_t>(done, UINT32_MAX)));
            return !progress.StopRequested();
        };
        ChartSeries series;
        if (BuildChartSeries(*m_pSession, m_nUtcOffset, series, show)) {
            m_packed = PackChartSeries(series);
            m_strSeriesLayout = PackedChartLayoutScript(series, *m_packed);
            m_scales = AssignChartScales(series);
            m_appended = ChartSeries{};
            m_nChartedRecords = m_pSession->ShownRecords().size();
            // A zoom kept from earlier that would show none of the new points shows them all.
            const bool zoomed = m_zoomPoint2 > m_zoomPoint1;
            if (zoomed && !series.stamps.empty() &&
                std::none_of(series.stamps.begin(), series.stamps.end(), [this](std::int64_t stamp) {
                    return stamp >= 0 && static_cast<std::uint64_t>(stamp) >= m_zoomPoint1 &&
                           static_cast<std::uint64_t>(stamp) <= m_zoomPoint2;
                })) {
                m_zoomPoint1 = 0;
                m_zoomPoint2 = 0;
            }
            if (!series.stamps.empty())
                m_strEmptyText.clear();
            else if (records == 0)
                m_strEmptyText = kEmptyCacheText;
            else if (m_pSession->GetFilter().m_bEnabled)
                m_strEmptyText = kAllFilteredText;
            else
                m_strEmptyText = kNoValidTimeText;
        }
        stopped = progress.StopRequested();
        progress.CloseProgress();
    }
    m_sheet.EnableWindow(true);
    m_sheet.ActivateWindow();
    return !stopped;
}

std::string CFileDataChartDlg::PageState() const
{
    std::string state = "window.qorChartState={\"type\":";
    AppendJsonString(state, m_strChartType);
    state += ",\"title\":";
    AppendJsonString(state, m_strTitle);
    state += ",\"subTitle\":";
    AppendJsonString(state, m_strSubTitle);
    state += ",\"outputFormat\":";
    AppendJsonString(state, m_strOutputFormat);
    state += ",\"inputFormat\":";
    AppendJsonString(state, m_strInputFormat);
    state += ",\"zoom\":[" + std::to_string(m_zoomPoint1) + "," + std::to_string(m_zoomPoint2) + "]";
    state += ",\"hidden\":[";
    for (std::size_t i = 0; i < m_hiddenSeries.size(); ++i) {
        if (i > 0) state += ',';
        state += std::to_string(m_hiddenSeries[i]);
    }
    state += "],\"scales\":[";
    for (std::size_t i = 0; i < m_scales.size(); ++i) {
        if (i > 0) state += ',';
        AppendJsonString(state, ChartScaleName(m_scales[i]));
    }
    state += "],\"height\":" + std::to_string(ChartHeight());
    state += ",\"utcOffset\":" + std::to_string(m_nUtcOffset);
    state += ",\"emptyText\":";
    AppendJsonString(state, m_strEmptyText);
    state += "};\n";
    return state;
}

bool CFileDataChartDlg::AppendNewPoints()
{
    if (m_pSession == nullptr) return false;
    const std::span<const std::uint32_t> shown = m_pSession->ShownRecords();
    const std::size_t target = shown.size();
    if (target <= m_nChartedRecords) return true;
    // The browser handles events while it runs a script, among them the page's own messages,
    // which come back here: the call in progress sends what there is.
    if (m_bAppending || m_bLoading || m_bFailed || !m_bDrawn || !m_packed || m_packed->points == 0) return false;
    ChartSeries more;
    if (!BuildChartSeries(*m_pSession, shown.subspan(m_nChartedRecords), m_nUtcOffset, more) ||
        more.names.size() != m_packed->names.size())
        return false;
    const std::string title = m_pSession->GetRecordSetText();
    // The page takes the points only onto as many as it holds, so that sending them again
    // after an answer that was lost adds nothing twice.
    std::string script = "window.qorAppendPoints?window.qorAppendPoints({\"from\":" +
                         std::to_string(m_packed->points + m_appended.stamps.size()) + ",\"title\":";
    AppendJsonString(script, title);
    script += ",\"stamps\":[";
    for (std::size_t i = 0; i < more.stamps.size(); ++i) {
        if (i > 0) script += ',';
        script += std::to_string(more.stamps[i]);
    }
    script += "],\"values\":[";
    for (std::size_t tag = 0; tag < more.values.size(); ++tag) {
        script += tag > 0 ? ",[" : "[";
        for (std::size_t i = 0; i < more.values[tag].size(); ++i) {
            if (i > 0) script += ',';
            AppendChartNumber(script, more.values[tag][i]);
        }
        script += ']';
    }
    script += "]}):false";
    m_bAppending = true;
    const std::optional<std::string> taken = m_view.RunWebScript(m_nWebId, script);
    m_bAppending = false;
    if (!taken || *taken != "true") return false;
    m_strTitle = title;
    m_nChartedRecords = target;
    AddPoints(m_appended, std::move(more));
    return true;
}

void CFileDataChartDlg::LoadChartPage()
{
    // Points appended to the page since the series were packed are packed in, in their places;
    // the tags keep their lanes and axes until a rebuild.
    if (m_packed && !m_appended.stamps.empty()) {
        ChartSeries all = UnpackChartSeries(*m_packed);
        AddPoints(all, std::move(m_appended));
        m_packed = PackChartSeries(all);
        m_strSeriesLayout = PackedChartLayoutScript(all, *m_packed);
    }
    m_appended = ChartSeries{};
    m_strChartType = m_bColumnChart ? "column" : "line";
    m_bLoading = true;
    m_bDrawn = false;
    m_bPageFetching = false;
    m_strPageState = PageState();
    ++m_nLoads;
    const std::string load = "?load=" + std::to_string(m_nLoads);
    const std::optional<qor::WebResource> html = FindChartPageFile(kPagePath);
    m_strPageHtml = html ? std::string(html->body) : std::string();
    for (std::string_view script : {"state.js", "series.js"}) {
        const std::string name = "src=\"" + std::string(script);
        if (const auto at = m_strPageHtml.find(name); at != std::string::npos)
            m_strPageHtml.insert(at + name.size(), load);
    }

    m_sheet.EnableWindow(false);
    m_pProgress = std::make_unique<CDlgProgressDlg>(m_view, "", false);
    m_pProgress->SetStatusText("Loading Graph...");
    m_pProgress->StartBusyAnimation();
    // Escape: the viewer takes input again while the page goes on drawing.
    m_pProgress->SetStopHandler([this] { m_view.PostDeferred(kStopLoading); });
    m_bFailed = false;
    // A browser that has shown a chart page stays shown: its page says that it loads. The
    // first time, it shows once the page speaks (OnWebNotify), as its process may still be
    // starting; a page loaded while hidden would draw slower even after it shows.
    m_view.StartTimer(kAnswerTimer, kAnswerMilliseconds);
    m_view.LoadWebPage(m_nWebId, std::string(kPagePath) + load);
}

void CFileDataChartDlg::StopLoading()
{
    if (!m_bLoading) return;
    m_bLoading = false;
    m_view.StopTimer(kAnswerTimer);
    if (m_pProgress) m_pProgress->CloseProgress();
    m_pProgress.reset();
    m_sheet.EnableWindow(true);
    m_sheet.ActivateWindow();
}

std::optional<qor::WebResource> CFileDataChartDlg::Serve(std::string_view path)
{
    if (path == kPagePath && !m_strPageHtml.empty()) return qor::WebResource{"text/html", m_strPageHtml};
    if (path == "state.js") return qor::WebResource{"text/javascript", m_strPageState};
    if (path == "series.js") return qor::WebResource{"text/javascript", m_strSeriesLayout};
    if (path == "series.bin")
        return qor::WebResource{"application/octet-stream", m_packed ? std::string_view(m_packed->bytes) : ""};
    return FindChartPageFile(path);
}

void CFileDataChartDlg::OnWebNotify(const qor::WebNotify& notify)
{
    if (!m_view.IsShown(m_nWebId) && (notify.event == qor::WebEvent::Message || notify.event == qor::WebEvent::Loaded))
        ShowChart(true);
    switch (notify.event) {
    case qor::WebEvent::Message:
        HandleMessage(notify.text);
        break;
    case qor::WebEvent::Loaded:
        // A page that loaded without saying it has drawn or is still fetching its series (a
        // script that failed) must not keep the viewer locked. Its word that it is fetching may
        // also come after the load, so the note stays until it draws or reports an error.
        if (!m_bPageFetching) StopLoading();
        break;
    case qor::WebEvent::Failed:
        if (m_bLoading) Fail("The chart page could not be loaded: " + notify.text);
        break;
    case qor::WebEvent::Ended:
        // The page is gone, drawn or not. A process that ends while the reason shows has
        // nothing to add, and showing it again would only start another one.
        if (m_bLoading || !m_bFailed) Fail(notify.text);
        break;
    }
}

void CFileDataChartDlg::OnTimer(int timerId)
{
    if (timerId != kAnswerTimer || !m_bLoading) return;
    // A page that does not answer may hold its process; the note needs a new one.
    m_view.EndWebProcess(m_nWebId);
    Fail("The chart page did not answer within " + std::to_string(kAnswerMilliseconds / 1000) + " seconds.");
}

void CFileDataChartDlg::Fail(std::string_view why)
{
    StopLoading();
    m_bDrawn = false;
    m_bFailed = true;
    std::string html = "<HTML><BODY><P>The graph could not be drawn.</P><P>";
    AppendHtmlText(html, why);
    html += "</P><P>Show another page and then the Graph View again to try once more.</P></BODY></HTML>";
    m_view.ShowWebHtml(m_nWebId, html);
    ShowChart(true);
}

void CFileDataChartDlg::ShowRebuilding(bool rebuilding)
{
    // Only a page that has drawn has a chart to hide; the note stands in for one that has not.
    if (!m_bDrawn || m_bLoading) return;
    m_view.RunWebScript(m_nWebId, rebuilding ? "window.qorChartRebuilding && window.qorChartRebuilding(true)"
                                             : "window.qorChartRebuilding && window.qorChartRebuilding(false)");
}

void CFileDataChartDlg::ShowChart(bool shown)
{
    m_view.Show(m_nWebId, shown);
    m_view.Show(m_nNoteId, !shown);
}

void CFileDataChartDlg::HandleMessage(std::string_view message)
{
    const std::size_t space = message.find(' ');
    const std::string_view word = message.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view{} : message.substr(space + 1);
    if (word == "loading" && rest.empty()) {
        m_bPageFetching = m_bLoading;
        return;
    }
    if (word == "drawn") {
        // A page given up on has made way for the note that says so.
        if (m_bFailed) return;
        m_bDrawn = true;
        StopLoading();
        return;
    }
    if (word == "error") {
        if (m_bLoading || (!m_bDrawn && !m_bFailed)) Fail("The chart page reported an error: " + std::string(rest));
        return;
    }
    if (word == "image") {
        // One save at a time: the chooser of the first is open, or about to be.
        if (m_bLoading || m_bImagePosted) return;
        m_pendingImage = DecodeChartImage(rest);
        m_bImagePosted = true;
        m_view.PostDeferred(kSaveImage);
        return;
    }
    std::string_view parts[2];
    if (!SplitArguments(rest, parts)) return;
    if (word == "zoom") {
        const auto from = ReadNumber<std::uint64_t>(parts[0]);
        const auto to = ReadNumber<std::uint64_t>(parts[1]);
        if (!from || !to) return;
        ChartSetZoomPt1(*from);
        ChartSetZoomPt2(*to);
    } else if (word == "legend") {
        const auto series = ReadNumber<std::uint16_t>(parts[0]);
        if (!series || (parts[1] != "0" && parts[1] != "1")) return;
        SetLegendVisibility(*series, parts[1] == "1");
    }
}

void CFileDataChartDlg::PrintChart()
{
    if (m_bLoading || m_pSession == nullptr) return;
    m_view.SetWebRedraw(m_nWebId, false);
    // The browser prints the page once its print dialog has closed, so the markup of an earlier
    // print goes now instead of right after the dialog; the page shows it on paper only.
    std::string insert = "(function(){var p;while((p=document.getElementById('PrintChart')))p.parentNode.removeChild(p);"
                         "var c=document.getElementById('container');if(!c)return 'no';"
                         "c.insertAdjacentHTML('beforebegin',";
    AppendJsonString(insert, BuildPrintHtml(*m_pSession));
    insert += ");return 'yes';})()";
    const std::optional<std::string> inserted = m_view.RunWebScript(m_nWebId, insert);
    if (inserted && *inserted == "yes") m_view.PrintWebPage(m_nWebId);
    m_view.SetWebRedraw(m_nWebId, true);
}

void CFileDataChartDlg::SaveImage()
{
    if (!m_bImagePosted) return;
    m_bImagePosted = false;
    const std::optional<std::string> image = std::move(m_pendingImage);
    m_pendingImage.reset();
    if (!image) {
        m_prompts.ShowMessage("The chart could not be made into an image.", qor::MessageIcon::Error);
        return;
    }
    const std::string name = ChartImageName(m_pSession != nullptr ? m_pSession->Reader().GetPath() : std::string());
    qor::FileChoice choice;
    choice.title = "Save Image";
    choice.fileName = name;
    choice.filter = "PNG Images (*.png)|*.png";
    choice.save = true;
    const std::optional<std::filesystem::path> target = ChooseExportFile(m_prompts, choice, ".png");
    if (target) WriteExportFile(m_prompts, *target, "PNG", [&](CReplacingFile& file) { return file.Write(*image); });
}
