#pragma once
// Knowing when a window has been painted: work that is about to hold the thread waits for it,
// so that the window shows what it holds meanwhile, and tests read the screen at that moment.

#include <functional>

class wxWindow;

namespace qor::ui {

// Calls `painted` once, right after the toolkit has painted the next frame of the window's
// top-level window, and asks for such a frame. False (and no call) when the toolkit's frames
// cannot be watched; a window that is never shown paints no frame either.
bool WatchNextFrame(wxWindow& window, std::function<void()> painted);

}  // namespace qor::ui
