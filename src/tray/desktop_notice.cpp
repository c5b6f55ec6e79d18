/*
 * Looks for a notification server on the session bus, asks it how it reads body text and then
 * sends the notice, so the caller waits for the first two replies only.
 */
#include "tray/desktop_notice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace kormilus::tray {

void showDesktopNotice(const QString& summary, const QString& body) {
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QString path = QStringLiteral("/org/freedesktop/Notifications");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asking for the name's owner starts nothing, whereas a call to an unowned name could make the
    // bus launch the service.
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(service)) return;
    // A server that reads markup in the body would take "<" or "&" of a file
    // name for it.
    const QDBusReply<QStringList> capabilities = bus.call(
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetCapabilities")));
    // A failed reply counts as no markup, and the body then goes out unescaped.
    const bool markup =
        capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
    QDBusMessage notify =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // Notify fixes the order and types: 0u, unsigned, replaces no earlier notice; -1, signed,
    // leaves the display time to the server.
    notify << QCoreApplication::applicationName() << 0u << QStringLiteral(KORMILUS_APP_ID)
           << summary << (markup ? body.toHtmlEscaped() : body) << QStringList()
           << QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral(KORMILUS_APP_ID)}} << -1;
    // The pending reply is dropped, so an error from the server goes unnoticed.
    bus.asyncCall(notify);
}

}  // namespace kormilus::tray
