#pragma once

#include <QString>

namespace kormilus::app {

// Gives every window of the program the X11 class `className` (WM_CLASS),
// which X11 task bars group the windows by and show, while the application
// keeps its own name for everything else. Call it after the application object
// is made and its name set, before any window exists. Elsewhere than on X11 it
// does nothing (Wayland task bars go by the desktop entry's name).
void setWindowClass(const QString& className);

}  // namespace kormilus::app
