#pragma once

#include <QString>

namespace kormilus::app {

// Whether the X display named by DISPLAY accepts a connection.
bool x11DisplayAnswers();
// Whether a compositor accepts a connection on the Wayland socket at path.
bool waylandDisplayAnswers(const QString& path);

}  // namespace kormilus::app
