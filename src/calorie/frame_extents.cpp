/*
 * Follows the frame that the window manager puts around one window, by reading its
 * _NET_FRAME_EXTENTS property over xcb. Construction interns the atom and installs a native event
 * filter; a property change on the window then leads to refresh(), which stores the new size and
 * emits changed() if it differs. Without an X11 connection no filter is installed and refresh()
 * returns early.
 */
#include "calorie/frame_extents.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

namespace kormilus::calorie {
namespace {

xcb_connection_t* x11Connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

FrameExtents::FrameExtents(QWidget& window) : QObject(&window), m_window(window) {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) return;
    static const char kName[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (reply == nullptr) return;
    m_atom = reply->atom;
    std::free(reply);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

FrameExtents::~FrameExtents() {
    // A nonzero atom marks that the constructor got as far as installing the filter.
    if (m_atom != 0) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void FrameExtents::refresh() {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || m_atom == 0 || !m_window.testAttribute(Qt::WA_WState_Created)) {
        return;
    }
    // internalWinId() only reads the id, whereas winId() would create a native window.
    const auto window = xcb_window_t(m_window.internalWinId());
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, m_atom, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    std::optional<QSize> frame;
    // left, right, top, bottom
    if (reply != nullptr && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 16) {
        const auto* value = static_cast<const quint32*>(xcb_get_property_value(reply));
        // Sums opposite sides: 4, 4, 27, 4 gives 8 by 31. The length test above guarantees four
        // values of 4 bytes.
        frame = QSize(int(value[0] + value[1]), int(value[2] + value[3]));
    }
    std::free(reply);
    // A property that has gone leaves frame empty, which also counts as a change.
    if (frame != m_frame) {
        m_frame = frame;
        emit changed();
    }
}

bool FrameExtents::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask drops the top bit, which is set on events sent by another client.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->atom == m_atom && m_window.testAttribute(Qt::WA_WState_Created) &&
        property->window == xcb_window_t(m_window.internalWinId())) {
        refresh();
    }
    return false;  // Qt handles the event as well
}

}  // namespace kormilus::calorie
