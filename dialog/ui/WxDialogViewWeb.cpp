// The view's web views: a scheme of each view's own serves the behaviour's pages, the browser
// goes nowhere else, and only our pages' messages reach the behaviour.

#include "dialog/ui/WebControl.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxText.h"

#include <wx/clntdata.h>
#include <wx/filesys.h>
#include <wx/mstream.h>
#include <wx/webview.h>

#include <atomic>
#include <cstdlib>
#include <memory>

namespace qor::ui {

namespace {

// A scheme per web view: the browser keeps a scheme's handler for the whole process, tied to
// the control that registered it, so a name is never handed to a second control.
std::string NewScheme()
{
    static std::atomic<int> counter{0};
    return "qorpage" + std::to_string(++counter);
}

constexpr std::string_view kHost = "://app/";

// Serves the requests of one scheme from the behaviour's source while the view lives.
class CSourceHandler final : public wxWebViewHandler {
public:
    CSourceHandler(const std::string& scheme, std::weak_ptr<IDialogView::WebSource> source)
        : wxWebViewHandler(ToWx(scheme)), m_prefix(scheme + std::string(kHost)), m_source(std::move(source))
    {
    }

    wxFSFile* GetFile(const wxString& uri) override
    {
        const std::string address = FromWx(uri);
        const std::shared_ptr<IDialogView::WebSource> source = m_source.lock();
        if (!source || !*source || address.rfind(m_prefix, 0) != 0) return nullptr;
        std::string_view path = std::string_view(address).substr(m_prefix.size());
        path = path.substr(0, path.find_first_of("?#"));
        const std::optional<WebResource> resource = (*source)(path);
        if (!resource) return nullptr;
        // The text stays with the behaviour until the browser has copied it, before this returns.
        // wx 3.2 copies the bytes but never deletes the file it asked for, so the handler keeps it
        // until the next request or its own end.
        auto stream = std::make_unique<wxMemoryInputStream>(resource->body.data(), resource->body.size());
        m_served = std::make_unique<wxFSFile>(stream.release(), uri, ToWx(resource->mimeType), wxString(),
                                              wxDateTime::Now());
        return m_served.get();
    }

private:
    std::string m_prefix;
    std::weak_ptr<IDialogView::WebSource> m_source;
    std::unique_ptr<wxFSFile> m_served;
};

bool IsSwallowedKey(int key)
{
    return key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE || key == WXK_F5;
}

}  // namespace

wxWindow* CreateWebControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    // Composited drawing needs OpenGL, which remote and virtual displays often lack: the page
    // then stays blank. Plain drawing is ample for our pages. A user's own setting wins.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    wxWebView* web = wxWebView::New(parent, id, "about:blank", pos, size);
    web->EnableContextMenu(false);
    web->EnableAccessToDevTools(false);
    // Enter and Escape would end the window, F5 reload the page.
    web->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        if (!IsSwallowedKey(event.GetKeyCode())) event.Skip();
    });
    // Our pages (the address prefix kept as the control's client data) and the markup of
    // ShowWebHtml; no link, dropped file or script takes the browser anywhere else, even after
    // the view has gone.
    web->Bind(wxEVT_WEBVIEW_NAVIGATING, [web](wxWebViewEvent& event) {
        const auto* prefix = dynamic_cast<wxStringClientData*>(web->GetClientObject());
        const wxString& url = event.GetURL();
        if (url == "about:blank" || (prefix != nullptr && url.StartsWith(prefix->GetData()))) return;
        event.Veto();
    });
    web->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent& event) { event.Veto(); });
    return web;
}

std::string CWxDialogView::WebAddress(int id, std::string_view path) const
{
    const auto slot = m_web.find(id);
    if (slot == m_web.end()) return {};
    return slot->second.scheme + std::string(kHost) + std::string(path);
}

void CWxDialogView::BindWeb(int id)
{
    auto* web = Get<wxWebView>(id);
    if (web == nullptr) return;
    const auto ours = [this, id](const wxString& url) {
        const std::string prefix = WebAddress(id, "");
        return !prefix.empty() && FromWx(url).rfind(prefix, 0) == 0;
    };
    On(*web, wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, [this, id, ours](wxWebViewEvent& event) {
        if (!ours(event.GetURL())) return;
        if (CDialogBehaviour* b = Listener()) b->OnWebNotify(id, {WebEvent::Message, FromWx(event.GetString())});
    });
    On(*web, wxEVT_WEBVIEW_LOADED, [this, id, ours](wxWebViewEvent& event) {
        if (!ours(event.GetURL())) return;
        if (CDialogBehaviour* b = Listener()) b->OnWebNotify(id, {WebEvent::Loaded, {}});
    });
    On(*web, wxEVT_WEBVIEW_ERROR, [this, id, ours](wxWebViewEvent& event) {
        if (!ours(event.GetURL())) return;
        if (CDialogBehaviour* b = Listener()) b->OnWebNotify(id, {WebEvent::Failed, FromWx(event.GetString())});
    });
}

void CWxDialogView::SetWebSource(int id, WebSource source)
{
    auto* web = Get<wxWebView>(id);
    if (web == nullptr) return;
    WebSlot& slot = m_web[id];
    if (slot.source) {
        *slot.source = std::move(source);
        return;
    }
    slot.source = std::make_shared<WebSource>(std::move(source));
    slot.scheme = NewScheme();
    web->SetClientObject(new wxStringClientData(ToWx(WebAddress(id, ""))));
    web->RegisterHandler(wxSharedPtr<wxWebViewHandler>(new CSourceHandler(slot.scheme, slot.source)));
    web->AddScriptMessageHandler("qorHost");
}

void CWxDialogView::ShowWebHtml(int id, std::string_view html)
{
    if (auto* web = Get<wxWebView>(id)) web->SetPage(ToWx(html), "");
}

void CWxDialogView::LoadWebPage(int id, std::string_view path)
{
    auto* web = Get<wxWebView>(id);
    const std::string address = WebAddress(id, path);
    wxASSERT_MSG(!address.empty(), "a web view loads a page before it has a source");
    if (web != nullptr && !address.empty()) web->LoadURL(ToWx(address));
}

std::optional<std::string> CWxDialogView::RunWebScript(int id, std::string_view script)
{
    auto* web = Get<wxWebView>(id);
    wxString output;
    if (web == nullptr || !web->RunScript(ToWx(script), &output)) return std::nullopt;
    return FromWx(output);
}

void CWxDialogView::PrintWebPage(int id)
{
    if (auto* web = Get<wxWebView>(id)) web->Print();
}

void CWxDialogView::SetWebRedraw(int id, bool redraw)
{
    auto* web = Get<wxWebView>(id);
    if (web == nullptr) return;
    if (redraw) {
        if (web->IsFrozen()) web->Thaw();
    } else {
        web->Freeze();
    }
}

int CWxDialogView::GetWebHeight(int id) const
{
    const auto* web = Get<wxWebView>(id);
    return web != nullptr ? web->GetClientSize().y : 0;
}

}  // namespace qor::ui
