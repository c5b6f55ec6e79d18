#pragma once

#include <QIcon>

namespace kormilus::main_window {

// The program's icon (main window, tray, every window): a plate with a fork
// beside it, as main_window_icon.svg draws it. Most sizes installed as PNG
// renderings of it are compiled in as those files' pixels; any other size is
// painted, so that it is sharp at every size without the SVG library and its
// icon plugin, which would cost every start several milliseconds.
QIcon featIcon();

}  // namespace kormilus::main_window
