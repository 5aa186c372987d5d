#pragma once
// How the program sets up the window toolkit once wx has started, before its first window.

namespace qor::ui {

// Long work holds the user-interface thread and handles one pending event per step. GTK
// fades a window's controls when the window is disabled or goes behind another one (a
// progress window), over a fifth of a second; between the steps of the work it would draw
// that fade frame by frame, each frame a redraw of the whole window. Our windows change
// state at once instead. Does nothing on other toolkits.
void SetUpToolkit();

}  // namespace qor::ui
