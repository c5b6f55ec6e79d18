#include "tray/window_activation.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace kormilus::tray {
namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name), nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// A value of a startup notification message: quoted when it holds a blank, a
// quote or a backslash, those two escaped.
QByteArray messageValue(const QByteArray& value) {
    if (!value.contains(' ') && !value.contains('"') && !value.contains('\\')) return value;
    QByteArray quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

// The startup notification "remove" message for ID: broadcast to the root
// window's property listeners in 20-byte client messages, the first of type
// _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO, closed by a zero byte.
void endStartupSequence(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                        const QByteArray& id) {
    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) return;
    const QByteArray message = "remove: ID=" + messageValue(id) + '\0';
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = window;
    event.type = begin;
    constexpr qsizetype kChunk = sizeof(event.data.data8);
    for (qsizetype at = 0; at < message.size(); at += kChunk) {
        std::memset(event.data.data8, 0, kChunk);
        std::memcpy(event.data.data8, message.constData() + at,
                    std::min(kChunk, message.size() - at));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
        event.type = more;
    }
}

void spendOnX11(QWidget& window, const QByteArray& id) {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    const auto handle = xcb_window_t(window.internalWinId());
    if (connection == nullptr || handle == XCB_WINDOW_NONE) return;
    const xcb_atom_t startupId = internAtom(connection, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    if (startupId == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, handle, startupId, utf8, 8,
                        quint32(id.size()), id.constData());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen != nullptr) endStartupSequence(connection, screen->root, handle, id);
    xcb_flush(connection);
}

}  // namespace

void showWithActivationToken(QWidget& window, const QString& token) {
    const QString platform = QGuiApplication::platformName();
    if (token.isEmpty()) {
        window.show();
    } else if (platform == QLatin1String("wayland")) {
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        if (window.isVisible()) window.activateWindow();
        window.show();
    } else if (platform == QLatin1String("xcb")) {
        // Shown first: a hidden window gets its native window only now, and the
        // window manager takes a window that is already managed as one to
        // activate.
        window.show();
        spendOnX11(window, token.toUtf8());
    } else {
        window.show();
    }
}

}  // namespace kormilus::tray
