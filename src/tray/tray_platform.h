#pragma once

#include <QString>
#include <QVariant>
#include <memory>

#include "tray/notify_icon_data.h"

namespace kormilus::tray {

// The notification area that holds the icon.
enum class TrayHost {
    None,            // no notification area: the owner keeps its window on the task bar
    XEmbed,          // an X11 tray window embeds the icon and only reports clicks on it
    StatusNotifier,  // a StatusNotifierItem host on the session bus draws the icon and its menu
};

// Which host the icon goes to: the D-Bus one while a StatusNotifierWatcher on
// the session bus has a host and the icon is registered with it (a watcher
// that appears later is used when it appears); else the X11 tray, which only
// exists on X11.
TrayHost trayHostFor(bool statusNotifierHost, bool x11);

// Who shows the icon's menu.
enum class MenuRoad {
    // The owner shows it from its mouse-down handler, and ShowMenu waits for the
    // choice (the X11 tray, and no tray at all).
    OwnerShows,
    // The host draws an exported copy of the menu at the icon and calls the
    // program over D-Bus when it opens and when an item is chosen. Nothing may
    // wait inside those calls: the host's reply is pending meanwhile.
    HostDraws,
};
MenuRoad menuRoadFor(TrayHost host);

// A point on the screen in pixels.
struct CursorPoint {
    qint32 x = 0;
    qint32 y = 0;
};

// The popup menu the component shows. Items are numbered from 1 in the order
// they were added; a caption of a single "-" gives a separator line. The menu
// keeps the items, their captions, keys and flags: the component keeps no list.
class PopupMenu {
public:
    virtual ~PopupMenu() = default;

    virtual void setOwnerWindow(quint32 hWnd) = 0;
    virtual void setImageList(const QVariant& imageList) = 0;
    // Index of the new item; 0 or less when the item was not added.
    virtual int addItem(const QString& caption, const QString& secondText, qint32 itemData,
                        qint32 parentIndex, qint32 iconIndex, bool checked, bool enabled,
                        const QString& key) = 0;
    virtual int itemCount() const = 0;
    virtual QString itemKey(int index) const = 0;
    virtual bool itemDefault(int index) const = 0;
    virtual void setItemDefault(int index, bool isDefault) = 0;
    virtual bool itemChecked(int index) const = 0;
    virtual void setItemChecked(int index, bool checked) = 0;
    virtual void setItemEnabled(int index, bool enabled) = 0;
    // Indexes of the items after the removed one are the menu's to give.
    virtual void removeItem(int index) = 0;
    // Blocks until the menu closes; the index of the chosen item, 0 or less when
    // nothing was chosen. The component passes 0 and true as the last two.
    virtual int show(qint32 x, qint32 y, qint32 flags, bool returnChoice) = 0;
    // MenuRoad::HostDraws only, for a host that asks the program to show the
    // menu itself: shows it at the point and returns at once; the choice comes
    // like a choice in the host's menu.
    virtual void popUp(qint32 x, qint32 y) {
        Q_UNUSED(x);
        Q_UNUSED(y);
    }
};

// Receives the mouse notifications of the icon: the identifier of the mouse
// message that happened on it (WM_LBUTTONDOWN …).
class TrayNotificationSink {
public:
    virtual ~TrayNotificationSink() = default;
    virtual void onTrayNotification(quint32 mouseMessage) = 0;
    // MenuRoad::HostDraws only: the host is about to draw the menu.
    virtual void onMenuOpening() {}
    // MenuRoad::HostDraws only: the user chose the item with this index in the
    // host's menu. Delivered from the event loop, after the host's call returned.
    virtual void onMenuChosen(int index) { Q_UNUSED(index); }
    // The icon moved to another kind of host (a StatusNotifierItem host that
    // appeared, or went): trayHost() tells which.
    virtual void onHostChanged() {}
};

// What the component needs of the desktop: the notification-area call, two
// window calls, its hidden window and a popup menu.
class TrayPlatform {
public:
    virtual ~TrayPlatform() = default;

    // The results of the call are not examined.
    virtual void Shell_NotifyIcon(quint32 message, const NotifyIconData& record) = 0;
    virtual void SetForegroundWindow(quint32 hWnd) = 0;
    virtual CursorPoint GetCursorPos() = 0;

    virtual quint32 hiddenWindow() const = 0;
    virtual quint32 hiddenWindowIcon() const = 0;
    // The program's description text, the first tooltip.
    virtual QString applicationDescription() const = 0;
    virtual std::unique_ptr<PopupMenu> createPopupMenu() = 0;
    // The notification area the icon goes to; asked before the icon is added.
    // A platform on which the host draws the menu exports every menu it creates.
    virtual TrayHost trayHost() const { return TrayHost::XEmbed; }

    void setNotificationSink(TrayNotificationSink* sink) { m_sink = sink; }

protected:
    // Hands a mouse notification of the icon to the component, if any listens.
    void notify(quint32 mouseMessage) {
        if (m_sink != nullptr) m_sink->onTrayNotification(mouseMessage);
    }
    void notifyMenuOpening() {
        if (m_sink != nullptr) m_sink->onMenuOpening();
    }
    void notifyMenuChosen(int index) {
        if (m_sink != nullptr) m_sink->onMenuChosen(index);
    }
    void notifyHostChanged() {
        if (m_sink != nullptr) m_sink->onHostChanged();
    }

private:
    TrayNotificationSink* m_sink = nullptr;
};

}  // namespace kormilus::tray
