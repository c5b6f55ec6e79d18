#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "base/settings.h"

namespace kormilus::app {

// The server address given on the command line as HOST:PORT (an IPv6 host in
// brackets). The port must be a number from 1 to 65535.
std::optional<base::ServerAddress> parseServerAddress(const QString& text);

// Which server the client starts with. A site is set up once: the
// administrator's preset for all users in the system-wide settings, the
// address that last worked for this user in the per-user settings, and
// --server for one start.
enum class ServerAddressSource { CommandLine, LastConnection, Preset, Default };
struct ChosenServerAddress {
    base::ServerAddress address;
    ServerAddressSource source;
};

// The first that is usable of: the command line, the last connection that
// succeeded, the preset, 127.0.0.1:400. A store is usable when it has a host
// without blanks and its port, if any, is a number from 1 to 65535; a host
// without a port means port 400. A store that is not usable is passed over as
// if it were empty, so a mistyped file never leaves the client without an
// address.
ChosenServerAddress chooseServerAddress(const std::optional<base::ServerAddress>& commandLine,
                                        const base::StoredServerAddress& lastConnection,
                                        const base::StoredServerAddress& preset);

// The usual start is read without the command-line parser, which needs an
// application object of its own: no arguments (an empty text), or only
// "--server VALUE" or "--server=VALUE" (that VALUE, never empty). Any other
// command line (help, version, anything unknown) gives nothing and goes
// through the parser. The arguments come without the program's name.
std::optional<QString> usualStartServer(const QStringList& arguments);

}  // namespace kormilus::app
