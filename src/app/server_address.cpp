#include "app/server_address.h"

namespace kormilus::app {

std::optional<link::ServerAddress> parseServerAddress(const QString& text) {
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) return std::nullopt;
    QString host = text.left(colon);
    const QString port = text.mid(colon + 1);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    if (host.isEmpty() || host.contains(u' ')) return std::nullopt;
    if (port.isEmpty() || port.size() > 5) return std::nullopt;
    for (const QChar ch : port) {
        if (ch < u'0' || ch > u'9') return std::nullopt;
    }
    const int number = port.toInt();
    if (number < 1 || number > 65535) return std::nullopt;
    return link::ServerAddress{host, port};
}

}  // namespace kormilus::app
