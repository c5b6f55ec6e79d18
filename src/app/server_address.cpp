/*
 * Settles the server's host and port as text, without resolving or contacting anything.
 * usualStartServer picks the option's value out of the arguments, parseServerAddress splits it,
 * and chooseServerAddress ranks the result against the stored addresses. Typed and stored
 * addresses pass the same host and port checks.
 */
#include "app/server_address.h"

namespace kormilus::app {
namespace {

bool isHost(const QString& host) { return !host.isEmpty() && !host.contains(u' '); }

bool isPort(const QString& port) {
    // At most five digits keep toInt clear of overflow. Leading zeros pass: "00400" counts as 400
    // but stays as typed.
    if (port.isEmpty() || port.size() > 5) return false;
    for (const QChar ch : port) {
        if (ch < u'0' || ch > u'9') return false;
    }
    const int number = port.toInt();
    return number >= 1 && number <= 65535;
}

std::optional<base::ServerAddress> usable(const base::StoredServerAddress& stored) {
    if (!stored.host) return std::nullopt;
    const QString host = stored.host->trimmed();
    // Only an absent port takes the default; one stored as blank text fails isPort and rules out
    // the whole address.
    const QString port = stored.port ? stored.port->trimmed() : base::kDefaultServerPort;
    if (!isHost(host) || !isPort(port)) return std::nullopt;
    return base::ServerAddress{host, port};
}

}  // namespace

std::optional<base::ServerAddress> parseServerAddress(const QString& text) {
    // Splitting at the last colon keeps an IPv6 host whole: "[::1]:400" gives "::1" and "400".
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) return std::nullopt;
    QString host = text.left(colon);
    const QString port = text.mid(colon + 1);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    if (!isHost(host) || !isPort(port)) return std::nullopt;
    return base::ServerAddress{host, port};
}

ChosenServerAddress chooseServerAddress(const std::optional<base::ServerAddress>& commandLine,
                                        const base::StoredServerAddress& lastConnection,
                                        const base::StoredServerAddress& preset) {
    if (commandLine) return {*commandLine, ServerAddressSource::CommandLine};
    if (const auto address = usable(lastConnection)) {
        return {*address, ServerAddressSource::LastConnection};
    }
    if (const auto address = usable(preset)) return {*address, ServerAddressSource::Preset};
    return {{base::kDefaultServerHost, base::kDefaultServerPort}, ServerAddressSource::Default};
}

std::optional<QString> usualStartServer(const QStringList& arguments) {
    const QString option = QStringLiteral("--server");
    if (arguments.isEmpty()) return QString();
    QString value;
    if (arguments.size() == 2 && arguments[0] == option) {
        value = arguments[1];
    } else if (arguments.size() == 1 && arguments[0].startsWith(option + u'=')) {
        value = arguments[0].mid(option.size() + 1);
    }
    // Other argument shapes leave value empty and end here, as does "--server --help", whose value
    // starts with a dash.
    if (value.isEmpty() || value.startsWith(u'-')) return std::nullopt;
    return value;
}

}  // namespace kormilus::app
