#include "tray/qt_tray_platform.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QMenu>
#include <QThread>
#include <algorithm>

#include "link/base/cp1251.h"

namespace kormilus::tray {
namespace {

// Qt's own test for its D-Bus tray, made once, before Qt's first tray query:
// Qt asks the same question at that moment and keeps the answer for the run.
bool statusNotifierHostAtFirstQuery() {
    static const bool answer = [] {
        const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher)) return false;
        QDBusInterface host(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
        return host.isValid() && host.property("IsStatusNotifierHostRegistered").toBool();
    }();
    return answer;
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
}

QtTrayPlatform::~QtTrayPlatform() { delete m_tray.data(); }

quint32 QtTrayPlatform::registerIcon(const QIcon& icon) {
    m_icons.push_back(icon);
    return quint32(m_icons.size());
}

QIcon QtTrayPlatform::icon(quint32 handle) const {
    if (handle == 0 || handle > m_icons.size()) return QIcon();
    return m_icons[handle - 1];
}

bool QtTrayPlatform::isAvailable() const {
    statusNotifierHostAtFirstQuery();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayHost QtTrayPlatform::trayHost() const {
    return trayHostFor(statusNotifierHostAtFirstQuery(),
                       QGuiApplication::platformName() == QLatin1String("xcb"));
}

void QtTrayPlatform::Shell_NotifyIcon(quint32 message, const NotifyIconData& record) {
    switch (message) {
        case NIM_ADD:
            if (m_tray) return;
            statusNotifierHostAtFirstQuery();
            m_tray = new QSystemTrayIcon(this);
            // Queued: Qt raises the activation inside the delivery of a mouse
            // event to its own icon window, and the owner's handler may run a
            // menu, boxes and the program's end, which removes the icon and so
            // destroys that window while its event is still being delivered.
            // From the event loop nothing of the icon is on the stack.
            connect(m_tray, &QSystemTrayIcon::activated, this, &QtTrayPlatform::deliverActivation,
                    Qt::QueuedConnection);
            apply(record, record.uFlags);
            break;
        case NIM_MODIFY:
            if (m_tray) apply(record, record.uFlags);
            break;
        case NIM_DELETE:
            if (m_tray) {
                // Hiding removes the icon at once; the object goes once back in
                // the event loop.
                m_tray->hide();
                m_tray->deleteLater();
                m_tray = nullptr;
            }
            break;
        default:
            break;
    }
}

void QtTrayPlatform::apply(const NotifyIconData& record, quint32 flags) {
    if (flags & NIF_TIP) {
        const auto end = std::find(record.szTip.cbegin(), record.szTip.cend(), '\0');
        m_tray->setToolTip(link::decodeCp1251(
            QByteArrayView(record.szTip.data(), std::distance(record.szTip.cbegin(), end))));
    }
    if (flags & NIF_ICON) {
        m_tray->setIcon(icon(record.hIcon));
    }
    // Qt refuses to show an icon without a picture; it appears once it has one.
    if (!m_tray->icon().isNull() && !m_tray->isVisible()) m_tray->show();
}

CursorPoint QtTrayPlatform::GetCursorPos() {
    const QPoint at = QCursor::pos();
    return {at.x(), at.y()};
}

std::unique_ptr<PopupMenu> QtTrayPlatform::createPopupMenu() {
    auto menu = std::make_unique<QtPopupMenu>();
    if (menuRoadFor(trayHost()) == MenuRoad::HostDraws) exportMenu(*menu);
    return menu;
}

void QtTrayPlatform::exportMenu(QtPopupMenu& menu) {
    if (!m_tray) return;
    m_tray->setContextMenu(menu.menu());
    // Qt raises aboutToShow inside the host's AboutToShow call: the owner's
    // mouse-down only sets item states there, so it runs at once, and the host
    // reads the states it set. The click arrives inside the host's Event call;
    // the command it runs may open a box, so it runs once that call has returned.
    menu.setHostHandlers([this] { notifyMenuOpening(); },
                         [this](int index) {
                             QMetaObject::invokeMethod(
                                 this, [this, index] { notifyMenuChosen(index); },
                                 Qt::QueuedConnection);
                         });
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

}  // namespace kormilus::tray
