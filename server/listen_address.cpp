/*
 * Splits a listen text into address and port, and words the message for a failed listen, with
 * advice only for a privileged port or a taken default.
 */
#include "listen_address.h"

namespace kormilus::server {

bool parseListen(const QString& text, QHostAddress& address, quint16& port) {
    // The last colon splits, as an IPv6 host has its own: "[::1]:400" gives "[::1]" and 400. No
    // colon (-1) or an empty host (0) is refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0) {
        return false;
    }
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) {
        host = host.mid(1, host.size() - 2);
    }
    bool ok = false;
    const uint value = text.mid(colon + 1).toUInt(&ok);
    if (!ok || value > 65535) {
        return false;
    }
    // Set before the host is parsed, so port may have changed even when the result is false.
    port = quint16(value);
    // setAddress takes numeric addresses and looks up no names, so this name is mapped here, to
    // IPv4 127.0.0.1.
    if (host == QStringLiteral("localhost")) {
        address = QHostAddress(QHostAddress::LocalHost);
        return true;
    }
    return address.setAddress(host);
}

QString listenFailureMessage(const QString& listenText, quint16 port, ListenFailure failure,
                             const QString& errorText) {
    QString message = QStringLiteral("Не удалось слушать %1: %2").arg(listenText, errorText);
    const QString wayOut = QStringLiteral(
                               "Запустите сервер на свободном порту от 1024, например:\n"
                               "  kormilus-demo-server --listen %1\n"
                               "и клиент к нему:\n"
                               "  kormilus-client --server %1")
                               .arg(kUserListen);
    // Port 0 asks the system for a free port, so it is not a privileged one.
    if (failure == ListenFailure::AccessDenied && port != 0 && port < 1024) {
        message += QStringLiteral(
                       "\nПорт %1 — привилегированный (меньше 1024): обычному "
                       "пользователю его открывать нельзя.\n")
                       .arg(port) +
                   wayOut;
    } else if (failure == ListenFailure::AddressInUse && listenText == kDefaultListen) {
        message += QStringLiteral("\nПорт %1 уже занят другой программой.\n").arg(port) + wayOut;
    }
    return message;
}

}  // namespace kormilus::server
