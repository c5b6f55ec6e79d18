#include "app/session_probe.h"

#include <xcb/xcb.h>

namespace kormilus::app {

bool x11DisplayAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace kormilus::app
