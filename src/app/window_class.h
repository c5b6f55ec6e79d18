#pragma once

#include <QString>

namespace kormilus::app {

// Names the group of the program's windows `name` (X11: the name of the
// window group's leader window), which X11 task bars show for the group
// (Xfce's groups its buttons under it). The window class stays the
// application's name, ASCII as X11 wants it and as the desktop entry's
// StartupWMClass gives it. Call it after the application object is made,
// before any window exists. Elsewhere than on X11 it does nothing (Wayland task
// bars go by the desktop entry).
void nameWindowGroup(const QString& name);

}  // namespace kormilus::app
