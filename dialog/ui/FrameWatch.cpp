#include "dialog/ui/FrameWatch.h"

#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include <memory>
#include <utility>

namespace qor::ui {

#ifdef __WXGTK__
namespace {

// GTK paints a window in the paint phase of its frame clock, whose "after-paint" signal says
// the frame is done. Neither its headers nor GLib's are among ours: the functions are looked
// up in the running program, which has them loaded with GTK.
using SignalHandler = void (*)();
using DataDestroy = void (*)(void* data, void* closure);
using SignalConnect = unsigned long (*)(void* instance, const char* signal, SignalHandler handler, void* data,
                                        DataDestroy destroy, int flags);
using SignalDisconnect = void (*)(void* instance, unsigned long handlerId);
using GetFrameClock = void* (*)(void* widget);

struct FrameWatch {
    wxWeakRef<wxWindow> window;
    std::function<void()> painted;
    unsigned long handlerId = 0;
};

void OnAfterPaint(void* clock, void* data)
{
    auto* watch = static_cast<FrameWatch*>(data);
    const wxWeakRef<wxWindow> window = watch->window;
    std::function<void()> painted = std::move(watch->painted);
    static const auto disconnect =
        reinterpret_cast<SignalDisconnect>(::dlsym(RTLD_DEFAULT, "g_signal_handler_disconnect"));
    // Lets go of the watch: one frame only.
    if (disconnect != nullptr) disconnect(clock, watch->handlerId);
    if (window && painted) painted();
}

void ForgetFrameWatch(void* data, void* /*closure*/)
{
    const std::unique_ptr<FrameWatch> watch(static_cast<FrameWatch*>(data));
}

}  // namespace

bool WatchNextFrame(wxWindow& window, std::function<void()> painted)
{
    static const auto connect = reinterpret_cast<SignalConnect>(::dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    static const auto frameClock =
        reinterpret_cast<GetFrameClock>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_frame_clock"));
    wxWindow* top = wxGetTopLevelParent(&window);
    void* clock = connect != nullptr && frameClock != nullptr && top != nullptr ? frameClock(top->GetHandle()) : nullptr;
    if (clock == nullptr) return false;
    auto watch = std::make_unique<FrameWatch>();
    watch->window = &window;
    watch->painted = std::move(painted);
    FrameWatch* held = watch.get();
    held->handlerId = connect(clock, "after-paint", reinterpret_cast<SignalHandler>(&OnAfterPaint), watch.release(),
                              &ForgetFrameWatch, 0);
    // Something to paint, so that a frame comes.
    top->Refresh();
    return true;
}

#else

bool WatchNextFrame(wxWindow& /*window*/, std::function<void()> /*painted*/)
{
    return false;
}

#endif

}  // namespace qor::ui
