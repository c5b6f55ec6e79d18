#pragma once

#include <QIcon>

namespace kormilus::app {

// Makes `icon` the icon of every window without one of its own, once the
// first window the window manager frames (not a menu, a tooltip or the X11 tray
// icon's own window) is about to be shown, before it is mapped. The program
// starts with its windows hidden behind the tray: as the application's icon
// from the start, the icon's renderings would be converted for the tray icon's
// window and sent to the X server before the first request to the server.
void giveWindowIconOnFirstShow(const QIcon& icon);

}  // namespace kormilus::app
