#pragma once
// The chart window of the Graph View: a web view that shows our chart page, and the state the
// page draws from. The page cannot call the program while it runs, so the program serves that
// state as scripts the page loads before its own (state.js, and series.js, which lays out the
// packed series that the page then fetches as series.bin) and the page posts its changes back
// as messages: "zoom FROM TO", "legend SERIES HIDDEN", "drawn", "error TEXT", "loading" when
// it goes on fetching its series after the document has loaded, and "image BASE64" with the
// chart drawn as a PNG image for the user to save. A page that reports an error, does not say
// "drawn" in time, or whose browser process ends, makes way for a note that the graph could
// not be drawn. Until the first page speaks, a note of the window's own stands in for the
// browser, which meanwhile starts its process on a page of its own; loads show their own
// "Loading Graph..." until they have drawn.
// Zoom points and hidden series live as long as the window, so a reload or a switch between
// lines and columns keeps them; a rebuild whose points all lie outside the zoom forgets it.
// Records a follower adds go to the drawn page as a script call (qorAppendPoints), not a load.

#include "dialog/DialogBehaviour.h"
#include "views/ChartScales.h"
#include "views/ChartText.h"
#include "views/PackedChartSeries.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CViewerSession;
class CDlgProgressDlg;

namespace qor {
class IPromptService;
}

class CFileDataChartDlg {
public:
    static constexpr std::string_view kLoadingHtml = "<HTML><BODY>Loading Graph...</BODY></HTML>";
    static constexpr std::string_view kPagePath = "chart.html";
    // The deferred call, on `view`, by which the user's stop of the loading note reaches
    // StopLoading: the note cannot go inside its own key event.
    static constexpr int kStopLoading = 0x8012;
    // The view's timer that bounds the wait for the page's "drawn" or "error". The page takes
    // about a second for a million records of four tags (bench/chart_page_bench.cpp); the
    // bound leaves room for a slow machine and for starting the browser's process.
    static constexpr int kAnswerTimer = 0x8011;
    static constexpr int kAnswerMilliseconds = 60000;
    // The deferred call, on `view`, that saves the image the page posted: the file chooser
    // cannot open inside the browser's message.
    static constexpr int kSaveImage = 0x8013;

    // `view` holds the web view `webId` (the Graph View page) and the static `noteId`, which
    // stands in its place while the chart loads; `sheet` is the viewer, kept out of the user's
    // reach while the chart is built or loads; `prompts` asks where the image goes. All outlive
    // the window. Without `utcOffset` the local standard time's offset applies.
    CFileDataChartDlg(qor::IDialogView& view, int webId, int noteId, qor::IDialogView& sheet, CViewerSession* pSession,
                      qor::IPromptService& prompts, std::optional<std::int32_t> utcOffset = std::nullopt);
    ~CFileDataChartDlg();
    CFileDataChartDlg(const CFileDataChartDlg&) = delete;
    CFileDataChartDlg& operator=(const CFileDataChartDlg&) = delete;

    // Shows the loading note, serves the page and sets the date formats.
    void OnInitDialog();
    // What the web view reports.
    void OnWebNotify(const qor::WebNotify& notify);
    // The view's timers.
    void OnTimer(int timerId);

    // Rebuild from the cache (title, series) and reload the page. False when the user stopped
    // the build, or nothing was built; the page then shows what it showed.
    bool RefreshChart();
    // Lines become columns and back; the data is not rebuilt.
    void ToggleChartType();
    // The page with the file name and the filters above it, through the print dialog.
    void PrintChart();
    // Asks for a file and writes the image the page posted last into it; an image that is no
    // PNG image is reported instead.
    void SaveImage();
    // False when the user stopped it.
    bool BuildChartData();
    // The shown records beyond those charted, added at the end by a follower, go to the drawn
    // page without a rebuild; the title follows the record set. False when the page cannot
    // take them now (not drawn, loading, failed, without points): they stay to be taken later.
    bool AppendNewPoints();
    // How many of the session's shown records the chart holds.
    std::size_t ChartedRecords() const { return m_nChartedRecords; }
    void LoadChartPage();

    // Gives up waiting for the page: the viewer takes input again and the loading note goes.
    void StopLoading();
    // The chart about to be rebuilt says "Loading Graph..." in place of its title and hides
    // its plot, or shows them again when the rebuild was stopped.
    void ShowRebuilding(bool rebuilding);
    bool IsLoading() const { return m_bLoading; }
    // The page said it has drawn since it was last loaded.
    bool HasDrawn() const { return m_bDrawn; }
    // The page could not draw (it reported an error, did not answer in time or lost its
    // browser process) and says so instead; loading it again may succeed.
    bool HasFailed() const { return m_bFailed; }
    bool IsColumnChart() const { return m_bColumnChart; }

    // What the page reads and sets. The series text is made from the packed series when asked.
    std::string ChartGetData() const;
    const std::string& ChartGetType() const { return m_strChartType; }
    const std::string& GetChartOutputFormat() const { return m_strOutputFormat; }
    const std::string& GetChartInputFormat() const { return m_strInputFormat; }
    void ChartSetZoomPt1(std::uint64_t point) { m_zoomPoint1 = point; }
    void ChartSetZoomPt2(std::uint64_t point) { m_zoomPoint2 = point; }
    std::uint64_t ChartGetZoomPt1() const { return m_zoomPoint1; }
    std::uint64_t ChartGetZoomPt2() const { return m_zoomPoint2; }
    const std::string& ChartGetTitle() const { return m_strTitle; }
    const std::string& ChartGetSubTitle() const { return m_strSubTitle; }
    std::uint32_t ChartHeight() const;
    bool GetLegendVisibility(std::uint16_t series) const;
    // A true flag hides the series.
    void SetLegendVisibility(std::uint16_t series, bool hidden);
    std::int32_t UtcOffset() const { return m_nUtcOffset; }

    // state.js: everything above but the series, as the page reads it.
    std::string PageState() const;
    // What the page shows in place of a chart without points.
    const std::string& EmptyChartText() const { return m_strEmptyText; }

private:
    std::optional<qor::WebResource> Serve(std::string_view path);
    void HandleMessage(std::string_view message);
    // Stops loading and shows that the graph could not be drawn, and why.
    void Fail(std::string_view why);
    // The web view, or the note in its place until the first chart page speaks: the browser
    // shows a blank page until its process has started and painted, the note shows at once.
    void ShowChart(bool shown);

    qor::IDialogView& m_view;
    int m_nWebId;
    int m_nNoteId;
    qor::IDialogView& m_sheet;
    CViewerSession* m_pSession;
    qor::IPromptService& m_prompts;

    std::string m_strTitle;
    std::string m_strSubTitle;
    std::string m_strChartType;
    std::string m_strOutputFormat = "%b%d,%Y %H:%M:%S";
    std::string m_strInputFormat = "%m/%d/%Y %H:%M:%S";
    // series.bin; the numbers are kept only here, as the page reads them.
    std::optional<PackedChartSeries> m_packed;
    std::string m_strSeriesLayout;        // series.js
    std::string m_strEmptyText;
    std::string m_strPageState;  // served while the page loads
    // The page with its state scripts named after the load, so that no cached copy is used.
    std::string m_strPageHtml;
    unsigned m_nLoads = 0;
    std::uint64_t m_zoomPoint1 = 0;
    std::uint64_t m_zoomPoint2 = 0;
    std::int32_t m_nUtcOffset = 0;
    bool m_bLoading = false;
    bool m_bDrawn = false;
    bool m_bFailed = false;
    bool m_bPageFetching = false;  // the page said it draws once its series have come
    bool m_bColumnChart = false;
    std::vector<std::uint16_t> m_hiddenSeries;
    std::vector<ChartScale> m_scales;
    std::size_t m_nChartedRecords = 0;
    bool m_bAppending = false;
    // Points appended to the page since m_packed was made: a reload packs them in.
    ChartSeries m_appended;
    // The image the page posted, until it is saved; empty when it was no PNG image.
    std::optional<std::string> m_pendingImage;
    bool m_bImagePosted = false;
    std::unique_ptr<CDlgProgressDlg> m_pProgress;
};
