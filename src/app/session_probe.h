#pragma once

namespace kormilus::app {

// Whether the X display named by DISPLAY accepts a connection.
bool x11DisplayAnswers();

}  // namespace kormilus::app
