/*
 * Drives real windows without a main loop and reads back what reached the display. Flush() stands
 * in for the loop, and the other helpers call it wherever windows must catch up. The two pixel
 * readers open a display connection of their own, so this program's drawing is synchronised first.
 * WindowManager runs openbox as a child process for as long as the object lives.
 */
#include "tests/ui/GuiTestSupport.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to openbox so that it inherits this program's environment, including the display to
// manage.
extern char** environ;

namespace qorguitest {

void Flush()
{
    // Handling one event may queue others, so a single pass could leave work behind.
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        // With true, a call made while another yield is running returns quietly instead of raising
        // an assertion.
        wxTheApp->Yield(true);
    }
}

void Press(wxWindow* dialog, int id)
{
    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // The handler runs inside this call, so its effects are in place when Press() returns.
    button->ProcessWindowEvent(click);
}

void Screenshot(const std::string& name, wxWindow* repaint)
{
    namespace fs = std::filesystem;
    if (repaint != nullptr) {
        // Refresh() only marks the window as dirty; Update() paints it at once without handling
        // other events.
        repaint->Refresh();
        repaint->Update();
    } else {
        Flush();
        wxMilliSleep(200);
        Flush();
    }
    const fs::path folder = fs::path(wxStandardPaths::Get().GetExecutablePath().utf8_string()).parent_path() / "screenshots";
    fs::create_directories(folder);
    const std::string command = "import -window root '" + (folder / (name + ".png")).string() + "' 2>/dev/null";
    // A missing tool or a failed capture is only reported; it never fails a test.
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "no screenshot %s\n", name.c_str());
}

namespace {

// What this program has drawn so far reaches the display before another connection reads it.
void SyncOwnDrawing()
{
    // XSync waits until the server has processed all requests; False keeps the events that are
    // already queued.
    if (Display* own = wxGetX11Display()) XSync(own, False);
}

}  // namespace

std::optional<bool> ScreenIsWhite(const wxRect& rect)
{
    SyncOwnDrawing();
    // The toolkit's own screen reading gives back nothing under GTK 3: the display server's.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    const int screen = DefaultScreen(display);
    XImage* image = XGetImage(display, RootWindow(display, screen), rect.x, rect.y, static_cast<unsigned>(rect.width),
                              static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    std::optional<bool> white;
    if (image != nullptr) {
        const unsigned long whitePixel = WhitePixel(display, screen);
        white = true;
        // Both loops stop at the first pixel that is not white.
        for (int y = 0; y < rect.height && *white; ++y)
            for (int x = 0; x < rect.width && *white; ++x)
                if (XGetPixel(image, x, y) != whitePixel) white = false;
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return white;
}

std::optional<int> ScreenContrast(const wxRect& rect)
{
    SyncOwnDrawing();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    const int screen = DefaultScreen(display);
    XImage* image = XGetImage(display, RootWindow(display, screen), rect.x, rect.y, static_cast<unsigned>(rect.width),
                              static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    std::optional<int> contrast;
    if (image != nullptr) {
        // Both start at the opposite end, so the first pixel sets them both and an even area gives
        // 0.
        int lightest = 0;
        int darkest = 255;
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const auto channel = [&](unsigned long mask) {
                    // The mask's lowest set bit tells how far to shift: for a green mask of
                    // 0x00ff00 that is 8, which brings the channel down to 0 to 255.
                    const int shift = std::countr_zero(mask);
                    return static_cast<int>((pixel & mask) >> shift);
                };
                const int grey = (channel(image->red_mask) + channel(image->green_mask) + channel(image->blue_mask)) / 3;
                lightest = std::max(lightest, grey);
                darkest = std::min(darkest, grey);
            }
        }
        contrast = lightest - darkest;
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return contrast;
}

WindowManager::WindowManager()
{
    namespace fs = std::filesystem;
    // openbox runs its start-up command once it manages the display.
    const fs::path ready = fs::temp_directory_path() / ("qor-wm-ready-" + std::to_string(::getpid()));
    std::error_code ec;
    // A file left by an earlier process with the same id would make openbox look ready too soon.
    fs::remove(ready, ec);
    const std::string startup = "touch " + ready.string();
    const char* argv[] = {"openbox", "--sm-disable", "--startup", startup.c_str(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, "openbox", &quiet, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    // m_pid stays -1, so the destructor has nothing to stop.
    if (failed != 0) return;
    m_pid = pid;
    // Waits at most about five seconds. If the file never appears, m_started is false but m_pid is
    // set, so the process is still ended later.
    for (int i = 0; i < 500 && !fs::exists(ready, ec); ++i) wxMilliSleep(10);
    m_started = fs::exists(ready, ec);
    fs::remove(ready, ec);
    Flush();
}

WindowManager::~WindowManager()
{
    // This check is vital: kill() with -1 would signal every process the user may signal.
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    // Waiting for the child reaps it and makes sure it is gone before the next test uses the
    // display.
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    Flush();
}

}  // namespace qorguitest
