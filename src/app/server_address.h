#pragma once

#include <QString>
#include <optional>

#include "link/main_window/main_window_logic.h"

namespace kormilus::app {

// The server address given on the command line as HOST:PORT (an IPv6 host in
// brackets). The port must be a number from 1 to 65535.
std::optional<link::ServerAddress> parseServerAddress(const QString& text);

}  // namespace kormilus::app
