#include "app/startup_rules.h"

#include <QStringList>

namespace kormilus::app {
namespace {

// "host:0.1" -> "host:0": the screen number does not make another display.
QString withoutScreen(const QString& display) {
    const qsizetype colon = display.lastIndexOf(u':');
    const qsizetype dot = display.indexOf(u'.', colon < 0 ? 0 : colon);
    return dot > colon && colon >= 0 ? display.left(dot) : display;
}

// Only letters, digits, '-' and '_' go into a socket's name.
QString nameSafe(const QString& text) {
    QString safe;
    for (const QChar ch : text) {
        const bool plain = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
                           (ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'_';
        safe += plain ? QString(ch)
                      : u'%' + QString::number(int(ch.unicode()), 16).rightJustified(2, u'0');
    }
    return safe;
}

constexpr qsizetype kMaxSocketPath = 107;

bool platformHasSession(const QString& platform, const SessionEnvironment& session) {
    const QString name = platform.section(u':', 0, 0).trimmed();
    if (name == QStringLiteral("xcb")) return !session.display.isEmpty();
    if (name.startsWith(QStringLiteral("wayland"))) return !session.waylandDisplay.isEmpty();
    return !name.isEmpty();  // offscreen, minimal, vnc, eglfs …: no display needed
}

}  // namespace

std::optional<QString> missingSessionMessage(const SessionEnvironment& session) {
    if (session.qpaPlatform.trimmed().isEmpty()) {
        if (!session.display.isEmpty() || !session.waylandDisplay.isEmpty()) return std::nullopt;
    } else {
        for (const QString& platform : session.qpaPlatform.split(u';', Qt::SkipEmptyParts)) {
            if (platformHasSession(platform, session)) return std::nullopt;
        }
    }
    return QStringLiteral(
        "Не найден графический сеанс: не задана переменная DISPLAY (X11) или WAYLAND_DISPLAY "
        "(Wayland). Запустите программу в графическом сеансе.");
}

bool startsOnX11Only(const SessionEnvironment& session) {
    if (session.display.isEmpty()) return false;
    const QStringList platforms = session.qpaPlatform.split(u';', Qt::SkipEmptyParts);
    if (platforms.isEmpty()) return session.waylandDisplay.isEmpty();
    for (const QString& platform : platforms) {
        if (platform.section(u':', 0, 0).trimmed() != QStringLiteral("xcb")) return false;
    }
    return true;
}

QString unreachableDisplayMessage(const QString& display) {
    return QStringLiteral(
               "Не удаётся подключиться к графическому сеансу DISPLAY=%1: "
               "X-сервер не отвечает.")
        .arg(display);
}

QString instanceServerName(quint32 userId, const SessionEnvironment& session,
                           const QString& runtimeDir) {
    // X11 first, as Qt chooses it first when both are there.
    const QString display = !session.display.isEmpty()
                                ? QStringLiteral("x") + withoutScreen(session.display)
                                : QStringLiteral("w") + session.waylandDisplay;
    const QString name = QStringLiteral("kormilus-client-%1-%2").arg(userId).arg(nameSafe(display));
    const QString path = runtimeDir + u'/' + name;
    // A local socket's path holds at most 107 bytes; past that Qt cannot listen.
    if (runtimeDir.isEmpty() || path.toLocal8Bit().size() > kMaxSocketPath) return name;
    return path;
}

}  // namespace kormilus::app
