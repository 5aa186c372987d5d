// The test view's web views: what the behaviour serves and runs, and the browser's reports.

#include "tests/support/FakeDialogView.h"

#include <gtest/gtest.h>

namespace qortest {

using qor::ControlKind;

void FakeDialogView::SetWebSource(int id, WebSource source)
{
    // An empty source is stored as it is; until a callable one replaces it, LoadWebPage fails the
    // test and FetchWeb returns nullopt.
    Of(id, ControlKind::WebView, "SetWebSource").webSource = std::move(source);
}

void FakeDialogView::ShowWebHtml(int id, std::string_view html)
{
    Control& web = Of(id, ControlKind::WebView, "ShowWebHtml");
    // Markup and path exclude each other: storing one clears the other here and in LoadWebPage, so
    // a test can tell from WebHtml and WebPath which of the two was shown last.
    web.webHtml = html;
    web.webPath.clear();
}

void FakeDialogView::LoadWebPage(int id, std::string_view path)
{
    Control& web = Of(id, ControlKind::WebView, "LoadWebPage");
    // ADD_FAILURE marks the test as failed but does not return, so the path is still stored and
    // the load still counted. The source itself runs only in FetchWeb.
    if (!web.webSource) ADD_FAILURE() << "LoadWebPage: web view " << id << " has no source";
    web.webPath = path;
    web.webHtml.clear();
    // Counts a repeat of the same path too, so a test can see a reload that WebPath alone would
    // not show.
    ++web.webLoads;
}

std::optional<std::string> FakeDialogView::RunWebScript(int id, std::string_view script)
{
    Control& web = Of(id, ControlKind::WebView, "RunWebScript");
    // Stored before the hook is checked, so WebScripts also lists scripts that nothing answered,
    // in call order.
    web.webScripts.emplace_back(script);
    if (!onWebScript) return std::nullopt;
    return onWebScript(script);
}

void FakeDialogView::PrintWebPage(int id)
{
    ++Of(id, ControlKind::WebView, "PrintWebPage").webPrints;
}

void FakeDialogView::SetWebRedraw(int id, bool redraw)
{
    Control& web = Of(id, ControlKind::WebView, "SetWebRedraw");
    // Calls nest: off, off, on leaves a depth of 1, so redrawing is still off. Turning it on at
    // depth 0 fails the test and keeps the depth at 0 instead of letting it go negative.
    if (!redraw) {
        ++web.webRedrawOff;
    } else if (web.webRedrawOff == 0) {
        ADD_FAILURE() << "SetWebRedraw: redrawing of web view " << id << " turned on more often than off";
    } else {
        --web.webRedrawOff;
    }
}

int FakeDialogView::GetWebHeight(int id) const
{
    return Of(id, ControlKind::WebView, "GetWebHeight").webHeight;
}

void FakeDialogView::WebPageReports(int id, std::string_view message)
{
    const Control& web = Of(id, ControlKind::WebView, "WebPageReports");
    // The path is empty after ShowWebHtml or EndWebProcess, so a message then fails the test; it
    // still goes to the listener below.
    if (web.webPath.empty()) ADD_FAILURE() << "WebPageReports: web view " << id << " shows none of our pages";
    if (qor::CDialogBehaviour* b = Listener("WebPageReports"))
        b->OnWebNotify(id, {qor::WebEvent::Message, std::string(message)});
}

void FakeDialogView::WebPageLoaded(int id)
{
    // The result is not needed; the call is there for the lookup by id and kind.
    Of(id, ControlKind::WebView, "WebPageLoaded");
    if (qor::CDialogBehaviour* b = Listener("WebPageLoaded")) b->OnWebNotify(id, {qor::WebEvent::Loaded, {}});
}

void FakeDialogView::WebPageFailed(int id, std::string_view why)
{
    Of(id, ControlKind::WebView, "WebPageFailed");
    if (qor::CDialogBehaviour* b = Listener("WebPageFailed"))
        b->OnWebNotify(id, {qor::WebEvent::Failed, std::string(why)});
}

void FakeDialogView::EndWebProcess(int id)
{
    Control& web = Of(id, ControlKind::WebView, "EndWebProcess");
    // The page goes but the counts, scripts and redraw depth stay. No event is sent from here: a
    // test reports the end itself with WebProcessEnded.
    web.webPath.clear();
    web.webHtml.clear();
    ++web.webProcessEnds;
}

void FakeDialogView::WebProcessEnded(int id, std::string_view why)
{
    Of(id, ControlKind::WebView, "WebProcessEnded");
    if (qor::CDialogBehaviour* b = Listener("WebProcessEnded"))
        b->OnWebNotify(id, {qor::WebEvent::Ended, std::string(why)});
}

std::optional<qor::WebResource> FakeDialogView::FetchWeb(int id, std::string_view path) const
{
    // Asks the source directly, leaving the shown path and the load count as they were.
    const Control& web = Of(id, ControlKind::WebView, "FetchWeb");
    if (!web.webSource) return std::nullopt;
    return web.webSource(path);
}

std::string FakeDialogView::WebHtml(int id) const
{
    return Of(id, ControlKind::WebView, "WebHtml").webHtml;
}

std::string FakeDialogView::WebPath(int id) const
{
    return Of(id, ControlKind::WebView, "WebPath").webPath;
}

int FakeDialogView::WebLoads(int id) const
{
    return Of(id, ControlKind::WebView, "WebLoads").webLoads;
}

int FakeDialogView::WebPrints(int id) const
{
    return Of(id, ControlKind::WebView, "WebPrints").webPrints;
}

int FakeDialogView::WebProcessEnds(int id) const
{
    return Of(id, ControlKind::WebView, "WebProcessEnds").webProcessEnds;
}

const std::vector<std::string>& FakeDialogView::WebScripts(int id) const
{
    return Of(id, ControlKind::WebView, "WebScripts").webScripts;
}

// Zero means each turning off has been matched by a turning on.
int FakeDialogView::WebRedrawOffDepth(int id) const
{
    return Of(id, ControlKind::WebView, "WebRedrawOffDepth").webRedrawOff;
}

void FakeDialogView::SetWebHeight(int id, int height)
{
    Of(id, ControlKind::WebView, "SetWebHeight").webHeight = height;
}

}  // namespace qortest
