// The view's web views: a scheme of each view's own serves the behaviour's pages, the browser
// goes nowhere else, only our pages' messages reach the behaviour, and so does the end of the
// browser's process that shows them.

#include "dialog/ui/WebControl.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxText.h"

#include <wx/clntdata.h>
#include <wx/filesys.h>
#include <wx/mstream.h>
#include <wx/webview.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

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

// Sent to the web control when the browser's process behind its page has ended; the text says why.
wxDEFINE_EVENT(kEvtWebProcessEnded, wxCommandEvent);

#ifdef __WXGTK__
// WebKitGTK reports the end of a page's process (a crash, its memory limit) with the web view's
// "web-process-terminated" signal. Its headers and GLib's are not among ours: the one GLib
// function needed is looked up in the running program, which has it loaded with GTK.
using SignalHandler = void (*)();
using DataDestroy = void (*)(void* data, void* closure);
using SignalConnect = unsigned long (*)(void* instance, const char* signal, SignalHandler handler, void* data,
                                        DataDestroy destroy, int flags);

// What the signal's handler holds: the control, which may be gone by the time it runs.
struct ProcessWatch {
    wxWeakRef<wxWindow> web;
};

// The reasons of WebKitWebProcessTerminationReason, in its order.
wxString ProcessEndText(int reason)
{
    switch (reason) {
    case 0:
        return "The browser's process crashed.";
    case 1:
        return "The browser's process ran out of memory.";
    default:
        return "The browser's process was ended.";
    }
}

void OnWebProcessTerminated(void* /*webView*/, int reason, void* data)
{
    const auto* watch = static_cast<const ProcessWatch*>(data);
    if (!watch->web) return;
    // Handled after the browser's own signal handling, as any other event of the control.
    auto* event = new wxCommandEvent(kEvtWebProcessEnded, watch->web->GetId());
    event->SetString(ProcessEndText(reason));
    wxQueueEvent(watch->web.get(), event);
}

void ForgetProcessWatch(void* data, void* /*closure*/)
{
    const std::unique_ptr<ProcessWatch> watch(static_cast<ProcessWatch*>(data));
}

void WatchWebProcess(wxWebView* web)
{
    auto connect = reinterpret_cast<SignalConnect>(::dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    void* native = web->GetNativeBackend();
    if (connect == nullptr || native == nullptr) return;
    auto watch = std::make_unique<ProcessWatch>();
    watch->web = web;
    // GLib owns the watch from here and forgets it with the native view.
    connect(native, "web-process-terminated", reinterpret_cast<SignalHandler>(&OnWebProcessTerminated),
            watch.release(), &ForgetProcessWatch, 0);
}
#endif

}  // namespace

wxWindow* CreateWebControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    // Composited drawing needs OpenGL, which remote and virtual displays often lack: the page
    // then stays blank. Plain drawing is ample for our pages. A user's own setting wins.
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    wxWebView* web = wxWebView::New();
    web->Hide();
    web->Create(parent, id, "about:blank", pos, size);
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
#ifdef __WXGTK__
    WatchWebProcess(web);
#endif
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
    // Whatever page the process showed: with it gone, the control shows none.
    On(*web, kEvtWebProcessEnded, [this, id](wxCommandEvent& event) {
        if (CDialogBehaviour* b = Listener()) b->OnWebNotify(id, {WebEvent::Ended, FromWx(event.GetString())});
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

void CWxDialogView::EndWebProcess(int id)
{
#ifdef __WXGTK__
    // A process that runs away or stands still would show nothing more, not even a note.
    using Terminate = void (*)(void* webView);
    auto terminate = reinterpret_cast<Terminate>(::dlsym(RTLD_DEFAULT, "webkit_web_view_terminate_web_process"));
    auto* web = Get<wxWebView>(id);
    if (terminate != nullptr && web != nullptr && web->GetNativeBackend() != nullptr) terminate(web->GetNativeBackend());
#else
    wxUnusedVar(id);
#endif
}

}  // namespace qor::ui
