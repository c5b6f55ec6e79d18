#pragma once

#include <QAbstractNativeEventFilter>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <vector>

#include "tray/sni_item.h"
#include "tray/tray_platform.h"

class QAction;
class QMenu;

namespace kormilus::tray {

// The popup menu over QMenu. Items keep their numbers in the order they were
// added; removing one renumbers those after it (and removes its sub-items). A
// parent index adds the item to that item's submenu. The image list is kept but
// not drawn (this program uses none); an item shows a check mark only while it
// is checked.
class QtPopupMenu : public PopupMenu {
public:
    QtPopupMenu();
    ~QtPopupMenu() override;

    void setOwnerWindow(quint32 hWnd) override { m_owner = hWnd; }
    void setImageList(const QVariant& imageList) override { m_imageList = imageList; }
    int addItem(const QString& caption, const QString& secondText, qint32 itemData,
                qint32 parentIndex, qint32 iconIndex, bool checked, bool enabled,
                const QString& key) override;
    int itemCount() const override { return int(m_items.size()); }
    QString itemKey(int index) const override;
    bool itemDefault(int index) const override;
    void setItemDefault(int index, bool isDefault) override;
    bool itemChecked(int index) const override;
    void setItemChecked(int index, bool checked) override;
    void setItemEnabled(int index, bool enabled) override;
    void removeItem(int index) override;
    // QMenu::exec at the point; the chosen item's number or 0.
    int show(qint32 x, qint32 y, qint32 flags, bool returnChoice) override;

    // QMenu::popup at the point.
    void popUp(qint32 x, qint32 y) override;

    // For a menu the host draws: opened is called when the host is about to
    // draw it, chosen with the item's number when one of its items is triggered
    // outside show() (in the host's menu, or in the one popUp shows).
    void setHostHandlers(std::function<void()> opened, std::function<void(int)> chosen);

    // For the owner's tests and for drawing checks.
    QMenu* menu() const { return m_menu.get(); }
    QAction* action(int index) const;

private:
    struct Item {
        QAction* action;
        QString key;
        qint32 itemData;
        QAction* parent;  // nullptr at the top level
    };
    QMenu* menuOf(const Item& item) const;
    const Item* item(int index) const;
    int indexOf(const QAction* action) const;

    std::unique_ptr<QMenu> m_menu;
    std::vector<Item> m_items;
    QVariant m_imageList;
    quint32 m_owner = 0;
    // What the menu's and its actions' signals reach: a handler of the menu's
    // own may release this object, and the QMenu may then be deleted only later,
    // so they hold this link, which forgets the object when it goes.
    struct HostLink {
        QtPopupMenu* owner;
        std::function<void()> opened;
        std::function<void(int)> chosen;
        bool poppingUp = false;
    };
    std::shared_ptr<HostLink> m_link = std::make_shared<HostLink>(HostLink{this, {}, {}});
};

// What the owner of the tray needs of the desktop besides the component's own
// operations: a handle for its icon, whether there is a notification area and
// when that may have changed, the name a host shows for the icon, and the
// activation token a host handed over for bringing a window forward.
class DesktopTray : public TrayPlatform {
public:
    virtual quint32 registerIcon(const QIcon& icon) = 0;
    virtual bool isAvailable() const = 0;
    // Called from the event loop when a notification area appeared or went.
    virtual void whenAvailabilityChanges(std::function<void()> handler) { Q_UNUSED(handler); }
    virtual void setTitle(const QString& title) { Q_UNUSED(title); }
    // Once; empty when the host gave none.
    virtual QString takeActivationToken() { return QString(); }
    // The start is over: its request to the server has gone out, or the attempt
    // was answered, or a window was shown. Until then a tray may put off what
    // shows nothing.
    virtual void startIsOver() {}
};

// The notification area: a StatusNotifierItem of its own where a host is on
// the session bus (KDE Plasma, GNOME's AppIndicator extension, Xfce's panel,
// waybar), else QSystemTrayIcon on the X11 tray. Qt decides its own kind of
// tray once, at its first tray query, so a panel that loads after the program
// would never get the D-Bus item from Qt; the item here registers whenever a
// watcher with a host appears, and the X11 icon goes then. Should the watcher
// go, the X11 icon comes back.
//
// Icon handles are numbers this object gives out for QIcons (registerIcon);
// the hidden window's own icon is the application's window icon. The record's
// tooltip is Windows-1251 and is decoded for display.
//
// The mouse on the X11 tray: Qt reports only activations, so they are turned
// into the mouse messages of the icon:
//   Context (right button)  -> WM_RBUTTONDOWN, then WM_RBUTTONUP
//   Trigger (left button)   -> WM_LBUTTONDOWN, then WM_LBUTTONUP
//   DoubleClick (left)      -> WM_LBUTTONDBLCLK (Qt reports Trigger first)
//   MiddleClick             -> WM_MBUTTONDOWN, which the component ignores
// Qt cannot deliver mouse movement over the icon, a right double-click, or the
// press and the release as separate moments: both messages of a click are sent
// together, from the event loop just after Qt reported the activation.
//
// A StatusNotifierItem host has gestures instead of clicks. Its Activate is
// the icon's primary action, what the double click is on the X11 tray: the
// left button's down, up and double click. SecondaryActivate (the middle
// button) means nothing. ContextMenu, sent by a host that draws no menu
// (swaybar), is a right click; then the menu pops up without waiting.
//
// The menu: on the X11 tray it is never Qt's automatic context menu (Qt would
// pop it up by itself at the press); the owner shows it from its mouse-down
// handler. Where the host draws it (MenuRoad::HostDraws), the item exports it
// over com.canonical.dbusmenu; its opening and the chosen item come back
// through the notification sink, the choice one event-loop turn later, so that
// the host's D-Bus call has its reply before any box opens.
//
// SetForegroundWindow has nothing to do here: QMenu::exec closes the menu by
// itself when the user clicks elsewhere.
class QtTrayPlatform : public QObject, public DesktopTray, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit QtTrayPlatform(QObject* parent = nullptr);
    ~QtTrayPlatform() override;

    quint32 registerIcon(const QIcon& icon) override;
    bool isAvailable() const override;
    void whenAvailabilityChanges(std::function<void()> handler) override;
    void setTitle(const QString& title) override;
    QString takeActivationToken() override;

    void Shell_NotifyIcon(quint32 message, const NotifyIconData& record) override;
    void SetForegroundWindow(quint32 hWnd) override { Q_UNUSED(hWnd); }
    CursorPoint GetCursorPos() override;
    quint32 hiddenWindow() const override { return kHiddenWindow; }
    quint32 hiddenWindowIcon() const override { return m_ownIcon; }
    QString applicationDescription() const override { return QString(); }
    std::unique_ptr<PopupMenu> createPopupMenu() override;
    TrayHost trayHost() const override;
    // Where no host is on the bus at the add, the item that waits for one is
    // made only now (or kItemWaitLimitMs after the add): its exports and bus
    // calls cost the start more than all else of the tray.
    void startIsOver() override;

    // The X11 icon while it is in the notification area, else nullptr.
    QSystemTrayIcon* trayIcon() const { return m_tray.data(); }
    // The StatusNotifierItem while the icon is added, else nullptr.
    SniItem* statusNotifierItem() const { return m_sni.get(); }
    QIcon icon(quint32 handle) const;
    // Turns one activation of the X11 icon into the icon's mouse messages.
    void deliverActivation(QSystemTrayIcon::ActivationReason reason);
    // Turns one gesture of a StatusNotifierItem host into them.
    void deliverGesture(SniItem::Gesture gesture);

    // The X11 tray's announcement (MANAGER on the root window).
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    static constexpr quint32 kHiddenWindow = 1;
    static constexpr int kItemWaitLimitMs = 2000;
    void makeItem();
    void apply(const NotifyIconData& record, quint32 flags);
    void addX11Icon();
    void dropX11Icon();
    void itemRegistrationChanged(bool registered);
    void availabilityMayHaveChanged();
    void watchX11Tray();

    std::vector<QIcon> m_icons;  // handle n is m_icons[n - 1]
    quint32 m_ownIcon = 0;
    QPointer<QSystemTrayIcon> m_tray;
    std::unique_ptr<SniItem> m_sni;
    NotifyIconData m_record;  // as last sent, for an icon that moves
    bool m_added = false;
    bool m_started = false;
    bool m_itemPending = false;  // added, the item not made yet
    QPointer<QMenu> m_menu;
    QString m_title;
    std::function<void()> m_availabilityChanged;
    quint32 m_managerAtom = 0;
    quint32 m_trayAtom = 0;
};

}  // namespace kormilus::tray
