/*
 * Puts the program's icon and menu on the session bus for a StatusNotifierItem host and brings the
 * host's calls back as Qt signals and action triggers. SniItem holds the icon, texts and menu; one
 * adaptor offers them as properties, the other presents the QMenu as numbered dbusmenu items, and
 * an event filter on the menu reports its changes. A setter stores the new value before it
 * signals, because the host answers the signal by reading the property. Gestures and menu clicks
 * are queued, so the D-Bus call returns before they take effect. Item numbers hold until another
 * menu is set.
 */
#include "tray/sni_item.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QtEndian>
#include <atomic>
#include <optional>
#include <vector>

#include <unistd.h>

namespace kormilus::tray {

// --- The protocol's types ---

// One picture of the icon: ARGB32, in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    // Holds width * height * 4 bytes, row after row with no gaps.
    QByteArray bytes;
};
using SniPixmapList = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmapList pixmaps;
    QString title;
    QString description;
};

// One node of the menu tree as GetLayout returns it. Id 0 is the root, which stands for the QMenu
// itself and has no QAction; children stay empty where the asked depth ends.
struct MenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<MenuLayoutItem> children;
};

struct MenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<MenuItemProperties>;

// Names properties that an item no longer has. It is the second argument of
// ItemsPropertiesUpdated, for which itemChanged passes an empty list.
struct MenuItemKeys {
    int id = 0;
    QStringList keys;
};
using MenuItemKeysList = QList<MenuItemKeys>;

struct MenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEventList = QList<MenuEvent>;

}  // namespace kormilus::tray

// These stand at global scope, as the macro requires, which is why the namespace is closed around
// them. They must also come before the first QVariant::fromValue of such a type, in the layout's
// operator<< below.
Q_DECLARE_METATYPE(kormilus::tray::SniPixmap)
Q_DECLARE_METATYPE(kormilus::tray::SniToolTip)
Q_DECLARE_METATYPE(kormilus::tray::MenuLayoutItem)
Q_DECLARE_METATYPE(kormilus::tray::MenuItemProperties)
Q_DECLARE_METATYPE(kormilus::tray::MenuItemKeys)
Q_DECLARE_METATYPE(kormilus::tray::MenuEvent)

namespace kormilus::tray {

// The order of the fields is the wire format, here (iiay), and the reading operator must follow
// the same order. Qt also runs such an operator on a default-built value to work out the type's
// D-Bus signature, so it has to write the full structure even when there is no data.
QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& pixmap) {
    arg.beginStructure();
    arg << pixmap.width << pixmap.height << pixmap.bytes;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& pixmap) {
    arg.beginStructure();
    arg >> pixmap.width >> pixmap.height >> pixmap.bytes;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& tip) {
    arg.beginStructure();
    arg << tip.iconName << tip.pixmaps << tip.title << tip.description;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& tip) {
    arg.beginStructure();
    arg >> tip.iconName >> tip.pixmaps >> tip.title >> tip.description;
    arg.endStructure();
    return arg;
}

// The signature is (ia{sv}av). A D-Bus type cannot contain itself, so the nesting is hidden in
// variants. The array is opened with its element type given, so that an item without children
// still writes a well-formed empty array.
QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayoutItem& item) {
    arg.beginStructure();
    arg << item.id << item.properties;
    // The children travel as variants, each holding an item of this kind.
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const MenuLayoutItem& child : item.children) {
        arg << QDBusVariant(QVariant::fromValue(child));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}
// The list is cleared first, so reading into an item already in use does not append to its old
// children. Each variant holds a structure that is not yet decoded; qdbus_cast decodes it and so
// comes back to this operator for the next level.
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayoutItem& item) {
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.beginArray();
    item.children.clear();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        item.children.append(qdbus_cast<MenuLayoutItem>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemProperties& item) {
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemProperties& item) {
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemKeys& item) {
    arg.beginStructure();
    arg << item.id << item.keys;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemKeys& item) {
    arg.beginStructure();
    arg >> item.id >> item.keys;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& event) {
    arg.beginStructure();
    arg << event.id << event.eventId << event.data << event.timestamp;
    arg.endStructure();
    return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& event) {
    arg.beginStructure();
    arg >> event.id >> event.eventId >> event.data >> event.timestamp;
    arg.endStructure();
    return arg;
}

namespace {

// This one string serves as the watcher's bus name and as the interface name of its calls, signal
// and property.
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

// The watcher's IsStatusNotifierHostRegistered, asked for directly: a
// QDBusInterface would first introspect the watcher (one more round trip) and
// keep the meta-object it builds from the answer for the life of the program.
bool watcherHasHost(const QDBusConnection& bus) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks until the watcher answers. An error, a timeout or an empty reply counts as no host.
    // The property comes wrapped in a QDBusVariant, which has to be opened before toBool can see
    // the value.
    const QDBusMessage reply = bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// The session bus, or nullopt when there is none. Asked once: every attempt to
// reach a bus that is not there costs libdbus memory it never gives back.
std::optional<QDBusConnection> sessionBus() {
    // The first answer is kept, so a session bus that starts after this call is not noticed while
    // the program runs.
    static const bool connected = QDBusConnection::sessionBus().isConnected();
    if (!connected) return std::nullopt;
    return QDBusConnection::sessionBus();
}

// Has to run before an object is exported, or Qt D-Bus cannot marshal these types. The static
// makes later calls free, as with a second SniItem.
void registerTypes() {
    static const bool done = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmapList>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<MenuLayoutItem>();
        qDBusRegisterMetaType<MenuItemProperties>();
        qDBusRegisterMetaType<MenuItemPropertiesList>();
        qDBusRegisterMetaType<MenuItemKeys>();
        qDBusRegisterMetaType<MenuItemKeysList>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEventList>();
        // The adaptors' signatures name the lists by these names.
        qRegisterMetaType<SniPixmapList>("kormilus::tray::SniPixmapList");
        qRegisterMetaType<MenuItemPropertiesList>("kormilus::tray::MenuItemPropertiesList");
        qRegisterMetaType<MenuItemKeysList>("kormilus::tray::MenuItemKeysList");
        qRegisterMetaType<MenuEventList>("kormilus::tray::MenuEventList");
        return true;
    }();
    Q_UNUSED(done);
}

SniPixmapList pixmapsOf(const QIcon& icon) {
    SniPixmapList list;
    if (icon.isNull()) return list;
    // The host picks the size that fits its panel. QIcon may return a pixmap smaller than asked
    // for, so each one is scaled to its box with its proportions kept: a 64x32 picture at side 16
    // becomes 16x8, and its buffer 16 * 8 * 4 = 512 bytes.
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        const QImage image = icon.pixmap(side, side)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32)
                                 .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        SniPixmap pixmap{image.width(), image.height(), QByteArray()};
        pixmap.bytes.resize(qsizetype(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            // A pixel is a native 32-bit number and the protocol wants its alpha byte first. On a
            // little-endian machine 0xFF112233 lies in memory as 33 22 11 FF; after the swap it is
            // FF 11 22 33.
            for (int x = 0; x < image.width(); ++x) *out++ = qToBigEndian(line[x]);
        }
        list.append(pixmap);
    }
    return list;
}

}  // namespace

// --- org.kde.StatusNotifierItem ---

class SniItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ noName)
    Q_PROPERTY(kormilus::tray::SniPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(kormilus::tray::SniPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(kormilus::tray::SniPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(kormilus::tray::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    explicit SniItemAdaptor(SniItem& item) : QDBusAbstractAdaptor(&item), m_item(item) {}

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QCoreApplication::applicationName(); }
    QString title() const { return m_item.title(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString noName() const { return QString(); }
    // The pictures are drawn anew at each read, so they match the icon held at that moment and
    // there is no cache to refresh in setIcon.
    SniPixmapList iconPixmap() const { return pixmapsOf(m_item.icon()); }
    SniPixmapList noPixmaps() const { return {}; }
    // The whole text goes into the tooltip's title field; icon name, pictures and description stay
    // empty.
    SniToolTip toolTip() const { return {QString(), {}, m_item.toolTip(), QString()}; }
    // The left click is the icon's own action; the menu is for the right one.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const {
        // A D-Bus object path may not be empty, so the lack of a menu needs a path of its own. The
        // answer changes with setMenu, which emits NewMenu to make the host read it again.
        return QDBusObjectPath(m_item.menu() ? kMenuPath : QStringLiteral("/NO_DBUSMENU"));
    }

public slots:
    void Activate(int x, int y) {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_item.receiveGesture(SniItem::Gesture::Activate);
    }
    void SecondaryActivate(int x, int y) {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_item.receiveGesture(SniItem::Gesture::SecondaryActivate);
    }
    void ContextMenu(int x, int y) {
        Q_UNUSED(x);
        Q_UNUSED(y);
        m_item.receiveGesture(SniItem::Gesture::ContextMenu);
    }
    // Does nothing, but has to exist: without the slot a host that reports the wheel would get an
    // unknown-method error.
    void Scroll(int delta, const QString& orientation) {
        Q_UNUSED(delta);
        Q_UNUSED(orientation);
    }
    // GNOME and Plasma hand the program the token it may spend on the window
    // the next gesture brings forward; Wayland lets no window come forward
    // without one.
    void ProvideXdgActivationToken(const QString& token) { m_item.receiveActivationToken(token); }

signals:
    // Qt relays an adaptor's signals to the bus once its object is exported. Except for NewStatus
    // they carry no value, so the property must already be up to date when one is emitted.
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void NewMenu();

private:
    SniItem& m_item;
};

// --- com.canonical.dbusmenu ---

class SniMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    SniMenuAdaptor(QObject& object, SniItem& item) : QDBusAbstractAdaptor(&object), m_item(item) {}

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

    // An item's text or state changed: hosts update it in place (a new layout
    // would rebuild a menu that is open, and lose its keyboard selection).
    void itemChanged(QAction* action) {
        // An item without a number has not been in a layout yet, so no host knows it. Its state
        // goes out with the first layout that includes it.
        const int id = knownIdOf(action);
        if (id == 0) return;
        if (!m_changed.contains(id)) m_changed.append(id);
        // The first entry queues the send and later items join the same list. One item changing
        // twice in a turn queues a second send, which finds the list already emptied and emits
        // nothing.
        if (m_changed.size() > 1) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                MenuItemPropertiesList updated;
                // Taking the list out leaves it empty, so a change made from now on queues a new
                // send. Items deleted in the meantime yield nullptr and are skipped.
                for (const int changed : std::exchange(m_changed, {})) {
                    if (QAction* item = actionOf(changed)) {
                        updated.append({changed, propertiesOf(*item, {})});
                    }
                }
                if (!updated.isEmpty()) emit ItemsPropertiesUpdated(updated, {});
            },
            Qt::QueuedConnection);
    }

    // A new menu, or items added or removed: hosts read the layout again.
    void menuChanged() {
        // The number rises at once, since AboutToShow compares it, while the signal waits for the
        // event loop. Five items added in one turn take the revision from 1 to 6 and send one
        // LayoutUpdated with 6, because the lambda reads the number when it runs.
        ++m_revision;
        if (m_layoutSignalQueued) return;
        m_layoutSignalQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_layoutSignalQueued = false;
                emit LayoutUpdated(m_revision, 0);
            },
            Qt::QueuedConnection);
    }
    // Numbering starts again at 1 with the next layout. The caller must follow with menuChanged,
    // or the host would go on using numbers that mean nothing now.
    void forgetIds() { m_actions.clear(); }

public slots:
    // Qt D-Bus sends the return value first and then each non-const reference, so the host
    // receives the revision followed by the layout. Building the layout is also what gives the
    // items their numbers.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   kormilus::tray::MenuLayoutItem& layout) {
        layout = layoutOf(parentId, recursionDepth, propertyNames);
        return m_revision;
    }

    kormilus::tray::MenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
                                                              const QStringList& propertyNames) {
        MenuItemPropertiesList list;
        // Numbers that are not known are left out of the answer, so it can be shorter than the
        // request.
        for (const int id : ids) {
            if (id == 0) {
                list.append({0, rootProperties()});
            } else if (QAction* action = actionOf(id)) {
                list.append({id, propertiesOf(*action, propertyNames)});
            }
        }
        return list;
    }

    QDBusVariant GetProperty(int id, const QString& name) {
        QAction* action = actionOf(id);
        if (action == nullptr) return QDBusVariant(QVariant());
        return QDBusVariant(propertiesOf(*action, {name}).value(name));
    }

    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp) {
        Q_UNUSED(data);
        Q_UNUSED(timestamp);
        if (eventId != QLatin1String("clicked")) return;
        // A QPointer, because the action may be deleted between this call and the queued one. The
        // enabled state is tested only in the queued call, so an item disabled in between is not
        // triggered.
        QPointer<QAction> action = actionOf(id);
        if (!action) return;
        // The command may open a box: it runs once the host has its reply.
        QMetaObject::invokeMethod(
            this,
            [action] {
                if (action && action->isEnabled()) action->trigger();
            },
            Qt::QueuedConnection);
    }

    QList<int> EventGroup(const kormilus::tray::MenuEventList& events) {
        QList<int> unknown;
        for (const MenuEvent& event : events) {
            // The root counts as known although it has no action; an event for it is accepted
            // here, and Event then drops it.
            if (id(event.id)) {
                Event(event.id, event.eventId, event.data, event.timestamp);
            } else {
                unknown.append(event.id);
            }
        }
        return unknown;
    }

    // The QMenu itself is not shown when the host draws it, so its aboutToShow signal is emitted
    // by hand. The result tells the host whether to fetch the layout again: true if items were
    // added or removed or the menu was replaced meanwhile, false if only texts or states changed,
    // as these leave the revision alone.
    bool AboutToShow(int id) {
        QMenu* menu = menuOf(id);
        if (menu == nullptr) return false;
        const uint before = m_revision;
        // The owner sets the items' states here, while the host waits; they
        // reach it as changed properties.
        emit menu->aboutToShow();
        return m_revision != before;
    }

    // Numbers that lead to no menu, including those of plain items, go to idErrors, which is a
    // second output of the D-Bus call.
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
        QList<int> updates;
        for (const int id : ids) {
            if (menuOf(id) == nullptr) {
                idErrors.append(id);
            } else if (AboutToShow(id)) {
                updates.append(id);
            }
        }
        return updates;
    }

signals:
    void ItemsPropertiesUpdated(const kormilus::tray::MenuItemPropertiesList& updated,
                                const kormilus::tray::MenuItemKeysList& removed);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    bool id(int value) const { return value == 0 || actionOf(value) != nullptr; }

    // Returns nullptr for 0, for numbers not given out and for actions that have been deleted, so
    // callers need only this one test.
    QAction* actionOf(int id) const {
        if (id < 1 || id > int(m_actions.size())) return nullptr;
        return m_actions[std::size_t(id - 1)];
    }

    // Looks a number up without giving one, unlike idOf. A change to an item the host has not seen
    // must not number it.
    int knownIdOf(const QAction* action) const {
        for (std::size_t i = 0; i < m_actions.size(); ++i) {
            if (m_actions[i] == action) return int(i + 1);
        }
        return 0;
    }

    static QVariantMap rootProperties() {
        return {{QStringLiteral("children-display"), QStringLiteral("submenu")}};
    }

    // Numbers run from 1 in the order in which layouts first meet the actions. A deleted action
    // leaves an empty entry behind, so its number is not given to another item and a late click
    // from the host cannot hit the wrong one.
    int idOf(QAction* action) {
        for (std::size_t i = 0; i < m_actions.size(); ++i) {
            if (m_actions[i] == action) return int(i + 1);
        }
        m_actions.emplace_back(action);
        return int(m_actions.size());
    }

    QMenu* menuOf(int id) const {
        if (id == 0) return m_item.menu();
        QAction* action = actionOf(id);
        return action ? action->menu() : nullptr;
    }

    // Builds the full set first and then picks from it. An empty list of names means all
    // properties, and names the item does not have are left out.
    static QVariantMap propertiesOf(const QAction& action, const QStringList& wanted) {
        QVariantMap properties;
        if (action.isSeparator()) {
            properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            // dbusmenu marks the access key with "_"; a "&" is Qt's mark.
            QString label = action.text();
            // The order matters: real underscores are doubled before new ones appear, and "&&" is
            // parked as \x01 so that the next step does not take it for two access-key marks. "A_B
            // && &Quit" becomes "A__B && &Quit", then "A__B \x01 &Quit", "A__B \x01 _Quit" and at
            // last "A__B & _Quit".
            label.replace(u'_', QStringLiteral("__"));
            label.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            label.replace(u'&', u'_');
            label.replace(u'\x01', u'&');
            properties.insert(QStringLiteral("label"), label);
        }
        properties.insert(QStringLiteral("enabled"), action.isEnabled());
        properties.insert(QStringLiteral("visible"), action.isVisible());
        if (action.isCheckable()) {
            properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
            properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
        }
        if (action.menu() != nullptr) {
            properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        }
        if (wanted.isEmpty()) return properties;
        QVariantMap chosen;
        for (const QString& name : wanted) {
            if (properties.contains(name)) chosen.insert(name, properties.value(name));
        }
        return chosen;
    }

    // Walks down from the given item. A negative depth means no limit and is passed on as -1; 0
    // returns the item alone. With depth 1 from the root, the children are asked with 0 and come
    // back without their own. An unknown number gives an item with no properties and no children.
    MenuLayoutItem layoutOf(int id, int depth, const QStringList& wanted) {
        MenuLayoutItem item;
        item.id = id;
        QMenu* menu = nullptr;
        if (id == 0) {
            item.properties = rootProperties();
            menu = m_item.menu();
        } else if (QAction* action = actionOf(id)) {
            item.properties = propertiesOf(*action, wanted);
            menu = action->menu();
        }
        if (menu == nullptr || depth == 0) return item;
        for (QAction* child : menu->actions()) {
            item.children.append(layoutOf(idOf(child), depth < 0 ? -1 : depth - 1, wanted));
        }
        return item;
    }

    // A reference is enough: the adaptor belongs to an object that is itself a child of the item.
    SniItem& m_item;
    uint m_revision = 1;
    bool m_layoutSignalQueued = false;
    std::vector<QPointer<QAction>> m_actions;  // id n is m_actions[n - 1]
    QList<int> m_changed;                      // items whose change is yet to be sent
};

namespace {

// Changes of the menu's items reach the host as a new layout.
class MenuChangeFilter : public QObject {
public:
    MenuChangeFilter(QObject* parent, SniMenuAdaptor& adaptor)
        : QObject(parent), m_adaptor(&adaptor) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            // Texts, check marks and enabled states arrive as this event and are sent as
            // properties, with the revision unchanged. Adding or removing an item raises the
            // revision.
            case QEvent::ActionChanged:
                if (m_adaptor) m_adaptor->itemChanged(static_cast<QActionEvent*>(event)->action());
                break;
            case QEvent::ActionAdded:
            case QEvent::ActionRemoved:
                if (!m_adaptor) break;  // the item went before its menu
                m_adaptor->menuChanged();
                // The added item may bring a submenu of its own, which has to be watched from here
                // on as well.
                if (auto* menu = qobject_cast<QMenu*>(watched)) watchSubmenus(*menu);
                break;
            default:
                break;
        }
        // The event is only observed; the menu still has to handle it.
        return false;
    }
    // Goes down through all levels, as an event filter sees only the object it is installed on.
    // Taking the filter off first keeps a submenu that is visited again from holding it twice.
    void watchSubmenus(QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (QMenu* submenu = action->menu()) {
                submenu->removeEventFilter(this);
                submenu->installEventFilter(this);
                watchSubmenus(*submenu);
            }
        }
    }

private:
    QPointer<SniMenuAdaptor> m_adaptor;
};

}  // namespace

// --- SniItem ---

SniItem::SniItem(QObject* parent) : QObject(parent) {
    registerTypes();
    const std::optional<QDBusConnection> session = sessionBus();
    // Without a bus the adaptors stay null and nothing is exported. The setters test for this and
    // merely store their values.
    if (!session) return;
    QDBusConnection bus = *session;
    static std::atomic<int> counter{0};
    // Process number and counter make the name unique: the first item of process 4321 is
    // org.kde.StatusNotifierItem-4321-1. The object paths are fixed, though, so while one item is
    // exported a second one on the same connection fails to register and stays unexported.
    m_service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(getpid()).arg(++counter);
    m_itemAdaptor = new SniItemAdaptor(*this);
    // An exported object shows all its adaptors at one path. The menu has to be at another path
    // than the icon, so its adaptor needs an object of its own.
    m_menuObject = new QObject(this);
    m_menuAdaptor = new SniMenuAdaptor(*m_menuObject, *this);
    // The bus name is requested last, so whoever sees it finds both objects already in place. The
    // chain stops at the first failure.
    m_exported = bus.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors) &&
                 bus.registerObject(kMenuPath, m_menuObject, QDBusConnection::ExportAdaptors) &&
                 bus.registerService(m_service);
    if (!m_exported) return;
    m_watcher = new QDBusServiceWatcher(
        kWatcherService, bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &SniItem::watcherAppeared);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &SniItem::watcherGone);
    // A host that registers with a watcher already on the bus.
    bus.connect(kWatcherService, kWatcherPath, kWatcherService,
                QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(registerWithWatcher()));
    // A watcher that was there first causes no serviceRegistered signal, so it is asked for here.
    // registeredChanged may then be emitted inside the constructor, before anyone outside can have
    // connected to it.
    if (bus.interface()->isServiceRegistered(kWatcherService)) registerWithWatcher();
}

SniItem::~SniItem() {
    if (!m_exported) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The watcher forgets the item when its name goes.
    bus.unregisterService(m_service);
    bus.unregisterObject(kMenuPath);
    bus.unregisterObject(kItemPath);
}

bool SniItem::hostOnBus() {
    const std::optional<QDBusConnection> session = sessionBus();
    // The name is looked up first, so that no property call goes to a service nobody provides.
    if (!session || !session->interface()->isServiceRegistered(kWatcherService)) return false;
    return watcherHasHost(*session);
}

void SniItem::watcherAppeared() { registerWithWatcher(); }

// The objects and the bus name stay exported, so a returning watcher needs only a new registration
// call.
void SniItem::watcherGone() { setRegistered(false); }

// Runs for a watcher found at the start, a watcher that appears and a host that joins later, so it
// must bear repeating. The last of these is connected by name through SLOT, which the compiler
// does not check: renaming this method would break it only at run time.
void SniItem::registerWithWatcher() {
    if (!m_exported) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage request =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    request << m_service;
    if (bus.call(request).type() != QDBusMessage::ReplyMessage) return;
    // An item counts once a host shows it; a watcher may come before its host.
    setRegistered(watcherHasHost(bus));
}

void SniItem::setRegistered(bool registered) {
    // Repeated registrations end here, so listeners hear only real changes.
    if (registered == m_registered) return;
    m_registered = registered;
    emit registeredChanged(registered);
}

void SniItem::setIcon(const QIcon& icon) {
    // QIcon has no equality operator, so unlike the other setters this one signals on each call.
    m_icon = icon;
    if (m_itemAdaptor) emit m_itemAdaptor->NewIcon();
}

void SniItem::setToolTip(const QString& text) {
    if (text == m_toolTip) return;
    m_toolTip = text;
    if (m_itemAdaptor) emit m_itemAdaptor->NewToolTip();
}

void SniItem::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    if (m_itemAdaptor) emit m_itemAdaptor->NewTitle();
}

void SniItem::setMenu(QMenu* menu) {
    if (menu == m_menu) return;
    m_menu = menu;
    if (!m_menuAdaptor) return;
    m_menuAdaptor->forgetIds();
    if (menu != nullptr) {
        // The filter is a child of the menu and goes with it. It holds the adaptor through a
        // QPointer, since the item may be destroyed before the menu.
        auto* filter = new MenuChangeFilter(menu, *m_menuAdaptor);
        menu->installEventFilter(filter);
        filter->watchSubmenus(*menu);
    }
    m_menuAdaptor->menuChanged();
    emit m_itemAdaptor->NewMenu();
}

// Hands the token out once and leaves an empty string behind. A token that arrives before the last
// was taken replaces it.
QString SniItem::takeActivationToken() { return std::exchange(m_token, QString()); }

void SniItem::receiveActivationToken(const QString& token) { m_token = token; }

void SniItem::receiveGesture(Gesture received) {
    // The handler may open a menu or a box that runs its own event loop, so it must not run inside
    // the host's call. With this object as context, the queued gesture is dropped if the item is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this, received] { emit gesture(received); }, Qt::QueuedConnection);
}

}  // namespace kormilus::tray

#include "sni_item.moc"
