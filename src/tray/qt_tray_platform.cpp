#include "tray/qt_tray_platform.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include <xcb/xcb.h>

#include "base/cp1251.h"

namespace kormilus::tray {
namespace {

bool onX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

xcb_connection_t* x11Connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

quint32 internAtom(xcb_connection_t* connection, const QByteArray& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()),
        nullptr);
    if (reply == nullptr) return 0;
    const quint32 atom = reply->atom;
    std::free(reply);
    return atom;
}

}  // namespace

// --- QtPopupMenu ---

QtPopupMenu::QtPopupMenu() : m_menu(std::make_unique<QMenu>()) {}

QtPopupMenu::~QtPopupMenu() {
    m_link->owner = nullptr;
    // The menu may be released from a handler of its own (a chosen item that
    // ends the program) while Qt is still delivering that event to it: while an
    // event loop runs, it goes once back there; after the last loop, at once.
    if (QThread::currentThread()->loopLevel() > 0) m_menu.release()->deleteLater();
}

const QtPopupMenu::Item* QtPopupMenu::item(int index) const {
    if (index < 1 || index > itemCount()) return nullptr;
    return &m_items[std::size_t(index - 1)];
}

QAction* QtPopupMenu::action(int index) const {
    const Item* found = item(index);
    return found ? found->action : nullptr;
}

QMenu* QtPopupMenu::menuOf(const Item& entry) const {
    return entry.parent ? entry.parent->menu() : m_menu.get();
}

int QtPopupMenu::addItem(const QString& caption, const QString& secondText, qint32 itemData,
                         qint32 parentIndex, qint32 iconIndex, bool checked, bool enabled,
                         const QString& key) {
    Q_UNUSED(secondText);
    Q_UNUSED(iconIndex);
    QAction* parent = action(parentIndex);
    QMenu* target = m_menu.get();
    if (parent != nullptr) {
        if (parent->isSeparator()) return 0;
        if (parent->menu() == nullptr) {
            // The submenu belongs to the top menu, so it goes with it.
            parent->setMenu(new QMenu(m_menu.get()));
        }
        target = parent->menu();
    }
    QAction* entry = new QAction(target);
    if (caption == QStringLiteral("-")) {
        entry->setSeparator(true);
    } else {
        entry->setText(caption);
    }
    entry->setCheckable(checked);
    entry->setChecked(checked);
    entry->setEnabled(enabled);
    target->addAction(entry);
    QObject::connect(entry, &QAction::triggered, m_menu.get(), [link = m_link, entry] {
        // exec() reports its own choice; this is for a host that draws the menu.
        if (link->owner && link->chosen) link->chosen(link->owner->indexOf(entry));
    });
    m_items.push_back({entry, key, itemData, parent});
    return itemCount();
}

void QtPopupMenu::setHostHandlers(std::function<void()> opened, std::function<void(int)> chosen) {
    m_link->opened = std::move(opened);
    m_link->chosen = std::move(chosen);
    QObject::connect(m_menu.get(), &QMenu::aboutToShow, m_menu.get(), [link = m_link] {
        // Qt raises it for its own popup too; only the host's drawing counts.
        if (link->owner && link->opened && !link->poppingUp) link->opened();
    });
}

void QtPopupMenu::popUp(qint32 x, qint32 y) {
    m_link->poppingUp = true;
    m_menu->popup(QPoint(x, y));
    m_link->poppingUp = false;
}

int QtPopupMenu::indexOf(const QAction* action) const {
    for (int index = 1; index <= itemCount(); ++index) {
        if (m_items[std::size_t(index - 1)].action == action) return index;
    }
    return 0;
}

QString QtPopupMenu::itemKey(int index) const {
    const Item* found = item(index);
    return found ? found->key : QString();
}

bool QtPopupMenu::itemDefault(int index) const {
    const Item* found = item(index);
    return found && menuOf(*found)->defaultAction() == found->action;
}

void QtPopupMenu::setItemDefault(int index, bool isDefault) {
    const Item* found = item(index);
    if (!found) return;
    QMenu* menu = menuOf(*found);
    if (isDefault) {
        menu->setDefaultAction(found->action);  // one default per menu: the last one set
    } else if (menu->defaultAction() == found->action) {
        menu->setDefaultAction(nullptr);
    }
}

bool QtPopupMenu::itemChecked(int index) const {
    const Item* found = item(index);
    return found && found->action->isChecked();
}

void QtPopupMenu::setItemChecked(int index, bool checked) {
    const Item* found = item(index);
    if (!found) return;
    found->action->setCheckable(checked);
    found->action->setChecked(checked);
}

void QtPopupMenu::setItemEnabled(int index, bool enabled) {
    if (QAction* entry = action(index)) entry->setEnabled(enabled);
}

void QtPopupMenu::removeItem(int index) {
    QAction* removed = action(index);
    if (removed == nullptr) return;
    // The item and every item below it in its submenus go.
    std::vector<QAction*> doomed{removed};
    for (const Item& entry : m_items) {
        if (std::find(doomed.cbegin(), doomed.cend(), entry.parent) != doomed.cend()) {
            doomed.push_back(entry.action);
        }
    }
    std::erase_if(m_items, [&](const Item& entry) {
        return std::find(doomed.cbegin(), doomed.cend(), entry.action) != doomed.cend();
    });
    // Every action is made with the menu that holds it as its parent.
    if (QMenu* owner = qobject_cast<QMenu*>(removed->parent())) {
        if (owner->defaultAction() == removed) owner->setDefaultAction(nullptr);
        owner->removeAction(removed);
    }
    delete removed->menu();
    delete removed;
}

int QtPopupMenu::show(qint32 x, qint32 y, qint32 flags, bool returnChoice) {
    Q_UNUSED(flags);
    QAction* chosen = m_menu->exec(QPoint(x, y));
    if (!returnChoice || chosen == nullptr) return 0;
    return indexOf(chosen);
}

// --- QtTrayPlatform ---

QtTrayPlatform::QtTrayPlatform(QObject* parent) : QObject(parent) {
    m_ownIcon = registerIcon(QApplication::windowIcon());
    watchX11Tray();
}

QtTrayPlatform::~QtTrayPlatform() {
    if (m_managerAtom != 0) QCoreApplication::instance()->removeNativeEventFilter(this);
    delete m_tray.data();
}

quint32 QtTrayPlatform::registerIcon(const QIcon& icon) {
    m_icons.push_back(icon);
    return quint32(m_icons.size());
}

QIcon QtTrayPlatform::icon(quint32 handle) const {
    if (handle == 0 || handle > m_icons.size()) return QIcon();
    return m_icons[handle - 1];
}

bool QtTrayPlatform::isAvailable() const {
    // A pending item: there was no host a moment ago.
    if (m_sni ? m_sni->isRegistered() : !m_itemPending && SniItem::hostOnBus()) return true;
    return onX11() && QSystemTrayIcon::isSystemTrayAvailable();
}

TrayHost QtTrayPlatform::trayHost() const {
    return trayHostFor(m_sni ? m_sni->isRegistered() : !m_itemPending && SniItem::hostOnBus(),
                       onX11());
}

void QtTrayPlatform::whenAvailabilityChanges(std::function<void()> handler) {
    m_availabilityChanged = std::move(handler);
}

void QtTrayPlatform::setTitle(const QString& title) {
    m_title = title;
    if (m_sni) m_sni->setTitle(title);
}

QString QtTrayPlatform::takeActivationToken() {
    return m_sni ? m_sni->takeActivationToken() : QString();
}

void QtTrayPlatform::Shell_NotifyIcon(quint32 message, const NotifyIconData& record) {
    switch (message) {
        case NIM_ADD:
            if (m_added) return;
            m_added = true;
            m_record = record;
            if (m_started || SniItem::hostOnBus()) {
                makeItem();
            } else {
                m_itemPending = true;
                QTimer::singleShot(kItemWaitLimitMs, this, [this] { startIsOver(); });
            }
            apply(record, record.uFlags);
            if (!m_sni || !m_sni->isRegistered()) addX11Icon();
            break;
        case NIM_MODIFY:
            if (!m_added) return;
            m_record = record;
            apply(record, record.uFlags);
            break;
        case NIM_DELETE:
            if (!m_added) return;
            m_added = false;
            m_itemPending = false;
            // Its name leaves the bus, and the watcher forgets the item.
            m_sni.reset();
            dropX11Icon();
            break;
        default:
            break;
    }
}

void QtTrayPlatform::makeItem() {
    m_sni = std::make_unique<SniItem>();
    m_sni->setTitle(m_title);
    m_sni->setMenu(m_menu);
    connect(m_sni.get(), &SniItem::registeredChanged, this,
            &QtTrayPlatform::itemRegistrationChanged);
    connect(m_sni.get(), &SniItem::gesture, this, &QtTrayPlatform::deliverGesture);
}

void QtTrayPlatform::startIsOver() {
    m_started = true;
    if (!std::exchange(m_itemPending, false)) return;
    makeItem();
    apply(m_record, NIF_ICON | NIF_TIP);
    // A host that appeared meanwhile: the item registered while it was made.
    if (m_sni->isRegistered()) itemRegistrationChanged(true);
}

void QtTrayPlatform::addX11Icon() {
    // Qt has no other tray than the X11 one here: elsewhere the icon is never
    // shown, and isAvailable says so.
    if (m_tray) return;
    m_tray = new QSystemTrayIcon(this);
    // Queued: Qt raises the activation inside the delivery of a mouse event to
    // its own icon window, and the owner's handler may run a menu, boxes and
    // the program's end, which removes the icon and so destroys that window
    // while its event is still being delivered. From the event loop nothing of
    // the icon is on the stack.
    connect(m_tray, &QSystemTrayIcon::activated, this, &QtTrayPlatform::deliverActivation,
            Qt::QueuedConnection);
    apply(m_record, NIF_ICON | NIF_TIP);
}

void QtTrayPlatform::dropX11Icon() {
    if (!m_tray) return;
    // Hiding removes the icon at once; the object goes once back in the event
    // loop.
    m_tray->hide();
    m_tray->deleteLater();
    m_tray = nullptr;
}

void QtTrayPlatform::itemRegistrationChanged(bool registered) {
    if (registered) {
        dropX11Icon();
    } else if (m_added) {
        addX11Icon();
    }
    notifyHostChanged();
    availabilityMayHaveChanged();
}

void QtTrayPlatform::availabilityMayHaveChanged() {
    if (!m_availabilityChanged) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_availabilityChanged) m_availabilityChanged();
        },
        Qt::QueuedConnection);
}

void QtTrayPlatform::apply(const NotifyIconData& record, quint32 flags) {
    const auto end = std::find(record.szTip.cbegin(), record.szTip.cend(), '\0');
    const QString tip = base::decodeCp1251(
        QByteArrayView(record.szTip.data(), std::distance(record.szTip.cbegin(), end)));
    if (m_sni) {
        if (flags & NIF_TIP) m_sni->setToolTip(tip);
        if (flags & NIF_ICON) m_sni->setIcon(icon(record.hIcon));
    }
    if (!m_tray) return;
    if (flags & NIF_TIP) m_tray->setToolTip(tip);
    if (flags & NIF_ICON) m_tray->setIcon(icon(record.hIcon));
    // Qt refuses to show an icon without a picture; it appears once it has one.
    if (!m_tray->icon().isNull() && !m_tray->isVisible()) m_tray->show();
}

CursorPoint QtTrayPlatform::GetCursorPos() {
    const QPoint at = QCursor::pos();
    return {at.x(), at.y()};
}

std::unique_ptr<PopupMenu> QtTrayPlatform::createPopupMenu() {
    auto menu = std::make_unique<QtPopupMenu>();
    m_menu = menu->menu();
    if (m_sni) m_sni->setMenu(m_menu);
    // The item draws the menu only where the host draws it, and the component
    // listens to these only then. The host raises aboutToShow inside its
    // AboutToShow call: the owner's mouse-down only sets item states there, so
    // it runs at once, and the host reads the states it set. The click arrives
    // inside the host's Event call; the command it runs may open a box, so it
    // runs once that call has returned.
    menu->setHostHandlers([this] { notifyMenuOpening(); },
                          [this](int index) {
                              QMetaObject::invokeMethod(
                                  this, [this, index] { notifyMenuChosen(index); },
                                  Qt::QueuedConnection);
                          });
    return menu;
}

void QtTrayPlatform::deliverActivation(QSystemTrayIcon::ActivationReason reason) {
    // A handler may remove the icon between the two messages; the component
    // then ignores the second.
    switch (reason) {
        case QSystemTrayIcon::Context:
            notify(WM_RBUTTONDOWN);
            notify(WM_RBUTTONUP);
            break;
        case QSystemTrayIcon::Trigger:
            notify(WM_LBUTTONDOWN);
            notify(WM_LBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick:
            notify(WM_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::MiddleClick:
            notify(WM_MBUTTONDOWN);
            break;
        default:
            break;
    }
}

void QtTrayPlatform::deliverGesture(SniItem::Gesture gesture) {
    switch (gesture) {
        case SniItem::Gesture::Activate:
            notify(WM_LBUTTONDOWN);
            notify(WM_LBUTTONUP);
            notify(WM_LBUTTONDBLCLK);
            break;
        case SniItem::Gesture::SecondaryActivate:
            notify(WM_MBUTTONDOWN);
            break;
        case SniItem::Gesture::ContextMenu:
            notify(WM_RBUTTONDOWN);
            notify(WM_RBUTTONUP);
            break;
    }
}

void QtTrayPlatform::watchX11Tray() {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) return;
    // The screen Qt's X11 tray uses: the default one of the display.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    const QByteArray number = dot > display.lastIndexOf(':') ? display.mid(dot + 1) : "0";
    m_managerAtom = internAtom(connection, "MANAGER");
    m_trayAtom = internAtom(connection, "_NET_SYSTEM_TRAY_S" + number);
    if (m_managerAtom == 0 || m_trayAtom == 0) {
        m_managerAtom = 0;
        return;
    }
    // A tray announces itself to the root window's structure listeners; the
    // mask is this connection's own, so Qt's selection stays in it.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, screen->root), nullptr);
    const quint32 mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(attributes);
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool QtTrayPlatform::nativeEventFilter(const QByteArray& eventType, void* message,
                                       qintptr* result) {
    Q_UNUSED(result);
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (client->type == m_managerAtom && client->format == 32 &&
        client->data.data32[1] == m_trayAtom) {
        availabilityMayHaveChanged();
    }
    return false;
}

}  // namespace kormilus::tray
