/*
 * Turns the session's environment strings into the decisions of a start, opening no display or
 * socket itself: displays are asked only through the probes passed in. missingSessionMessage looks
 * just at which variables are set, while chooseStartPlatform walks the platforms in order and
 * probes until one answers. The remaining functions build paths as plain text and leave creating
 * or checking them to the caller. Nothing is kept between calls, so equal input gives equal names,
 * which lets two starts meet on one socket.
 */
#include "app/startup_rules.h"

#include <QStringList>

namespace kormilus::app {
namespace {

// "host:0.1" -> "host:0": the screen number does not make another display.
QString withoutScreen(const QString& display) {
    // The last colon is sought first so that dots in a host name don't count: "pc.lan:0.1" gives
    // "pc.lan:0". Text without a colon, or without a dot after it, comes back unchanged.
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
        // Anything else becomes '%' and its hex code, at least two digits: ':' gives "%3a". A '/'
        // gives "%2f", so a display's text can't add a folder to the path.
        safe += plain ? QString(ch)
                      : u'%' + QString::number(int(ch.unicode()), 16).rightJustified(2, u'0');
    }
    return safe;
}

constexpr qsizetype kMaxSocketPath = 107;

bool platformHasSession(const QString& platform, const SessionEnvironment& session) {
    // Options after a colon don't matter here: "xcb:option" is judged as "xcb".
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

StartPlatform chooseStartPlatform(const SessionEnvironment& session, const DisplayProbes& probes) {
    QStringList order = session.qpaPlatform.split(u';', Qt::SkipEmptyParts);
    if (order.isEmpty()) {
        if (!session.waylandDisplay.isEmpty()) order << QStringLiteral("wayland");
        if (!session.display.isEmpty()) order << QStringLiteral("xcb");
    }
    // A display that failed is remembered, so a list such as "wayland;wayland-egl" doesn't ask,
    // and wait for, the same compositor twice.
    bool x11Dead = false;
    bool waylandDead = false;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString name = order[i].section(u':', 0, 0).trimmed();
        bool answers = true;
        if (name == QStringLiteral("xcb")) {
            if (session.display.isEmpty()) continue;
            answers = !x11Dead && probes.x11();
            x11Dead = !answers;
        } else if (name.startsWith(QStringLiteral("wayland"))) {
            // An unset display is passed over without being marked dead, so no message will claim
            // that it failed to answer.
            if (session.waylandDisplay.isEmpty()) continue;
            answers = !waylandDead && probes.wayland();
            waylandDead = !answers;
        }
        if (!answers) continue;
        // Qt itself tries the first one; a later one is named to it, so that
        // it does not try (and warn about) those before.
        if (i == 0) return {};
        // With "wayland;xcb" and only DISPLAY set, a live X server gives "xcb" here. The whole
        // entry is returned, options included.
        return {std::nullopt, order[i].trimmed()};
    }
    if (!x11Dead && !waylandDead) return {};  // nothing asked: Qt's own platform
    if (!waylandDead) return {unreachableDisplayMessage(session.display), std::nullopt};
    if (!x11Dead) {
        return {QStringLiteral("Не удаётся подключиться к графическому сеансу WAYLAND_DISPLAY=%1: "
                               "композитор Wayland не отвечает.")
                    .arg(session.waylandDisplay),
                std::nullopt};
    }
    // Both values go into one arg() call, so a "%2" inside the first isn't taken for a
    // placeholder.
    return {QStringLiteral("Не удаётся подключиться к графическому сеансу: X-сервер DISPLAY=%1 "
                           "и композитор Wayland WAYLAND_DISPLAY=%2 не отвечают.")
                .arg(session.display, session.waylandDisplay),
            std::nullopt};
}

QString unreachableDisplayMessage(const QString& display) {
    return QStringLiteral(
               "Не удаётся подключиться к графическому сеансу DISPLAY=%1: "
               "X-сервер не отвечает.")
        .arg(display);
}

QString waylandSocketPath(const QString& waylandDisplay, const QString& runtimeDir) {
    if (waylandDisplay.startsWith(u'/')) return waylandDisplay;
    if (runtimeDir.isEmpty()) return {};
    return runtimeDir + u'/' + waylandDisplay;
}

QString instanceServerName(quint32 userId, const SessionEnvironment& session,
                           const QString& privateFolder, const QString& sharedFolder) {
    // X11 first, as Qt chooses it first when both are there.
    const QString display = !session.display.isEmpty()
                                ? QStringLiteral("x") + withoutScreen(session.display)
                                : QStringLiteral("w") + session.waylandDisplay;
    // User 1000 on ":0.0" gets "kormilus-client-1000-x%3a0". The display must be filled in last:
    // its escapes hold '%' and digits, which a later arg() could replace.
    const QString name = QStringLiteral("kormilus-client-%1-%2").arg(userId).arg(nameSafe(display));
    // The length is measured in encoded bytes because a Cyrillic letter in a folder's name takes
    // two in UTF-8.
    const QString path = privateFolder + u'/' + name;
    // A local socket's path holds at most 107 bytes.
    if (privateFolder.isEmpty() || path.toLocal8Bit().size() > kMaxSocketPath) {
        return sharedFolder + u'/' + name;
    }
    return path;
}

QString ownInstanceFolder(quint32 userId, const QString& sharedFolder) {
    return sharedFolder + QStringLiteral("/kormilus-%1").arg(userId);
}

}  // namespace kormilus::app
