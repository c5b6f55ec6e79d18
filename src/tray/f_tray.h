#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>

#include "tray/notify_icon_data.h"
#include "tray/tray_platform.h"

namespace kormilus::tray {

// Error 9, "index out of range": an item index or key that no item has.
inline constexpr int kErrSubscriptOutOfRange = 9;

// Raised by EnableMenuItem, RemoveMenuItem, Default and Checked for an index
// or a key that names no item; the menu is left as it was.
class TrayError : public std::out_of_range {
public:
    explicit TrayError(const char* what) : std::out_of_range(what) {}
    int number() const { return kErrSubscriptOutOfRange; }
};

// The events the component raises to its owner, synchronously, inside the
// notification or inside ShowMenu. Buttons: 1 left, 2 right. Where the host
// draws the menu, its opening is the right click (down, then up, with 2) and
// MenuClick comes from the host's choice.
class TrayEvents {
public:
    virtual ~TrayEvents() = default;
    virtual void SysTrayMouseDown(int eButton) { Q_UNUSED(eButton); }
    virtual void SysTrayMouseUp(int eButton) { Q_UNUSED(eButton); }
    virtual void SysTrayMouseMove() {}
    virtual void SysTrayDoubleClick(int eButton) { Q_UNUSED(eButton); }
    virtual void MenuClick(int lIndex, const QString& sKey) {
        Q_UNUSED(lIndex);
        Q_UNUSED(sKey);
    }
};

// What a mouse message on the icon means to the owner.
struct MouseEvent {
    enum Kind { Down, Up, Move, DoubleClick };
    Kind kind;
    int button;  // 0 for Move
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// The mouse table: WM_MOUSEMOVE and the left and right button messages; any
// other identifier (the middle button among them) means nothing.
std::optional<MouseEvent> mouseEventFor(quint32 mouseMessage);

// fTray: one icon in the notification area with its tooltip, its popup menu and
// the events of the mouse on it. All of its logic is here; the desktop is
// reached only through TrayPlatform.
//
// Before Initialise and after Unload the icon is not in the notification area:
// property writes are kept in the record but not sent, the menu has no items,
// ShowMenu shows nothing and mouse notifications are ignored.
class fTray : private TrayNotificationSink {
public:
    explicit fTray(TrayPlatform& platform, TrayEvents* events = nullptr);
    ~fTray() override;
    fTray(const fTray&) = delete;
    fTray& operator=(const fTray&) = delete;

    void setEvents(TrayEvents* events) { m_events = events; }

    // Adds the icon and creates the popup menu; once, first. A second call does
    // nothing.
    void Initialise(quint32 hWndOwner);

    // The tooltip, cut to the 63 Windows-1251 bytes that fit the record.
    QString ToolTip() const;
    void setToolTip(const QString& sTip);

    quint32 IconHandle() const { return m_record.hIcon; }
    void setIconHandle(quint32 hIcon);

    void setImageList(const QVariant& ils);
    PopupMenu* PopupMenuObject() const { return m_cM.get(); }

    // The index of the new item, or 0 when the menu refused it (then the default
    // flag is not set).
    int AddMenuItem(const QString& sCaption, const QString& sKey, bool bDefault, qint32 lItemData,
                    qint32 lParentIndex, qint32 lIconIndex, bool bChecked, bool bEnabled);
    // TrayError for an index that names no item.
    void EnableMenuItem(int lIndex, bool bState);
    void RemoveMenuItem(int iIndex);

    // vKey is an index (a number, or a text that reads as one) or an item's key;
    // the first item with an equal key wins, compared exactly. TrayError when it
    // names no item.
    bool Default(const QVariant& vKey) const;
    void setDefault(const QVariant& vKey, bool value);
    bool Checked(const QVariant& vKey) const;
    void setChecked(const QVariant& vKey, bool value);

    // Shows the menu at the mouse pointer, waits, and raises MenuClick with the
    // chosen item's index and key; raises nothing when the menu was dismissed.
    // Where the host draws the menu (MenuRoad::HostDraws) nothing waits: when the
    // host's menu is opening, it is already at the icon and nothing is shown;
    // when a host that draws no menu asked for one (its ContextMenu call), the
    // menu pops up at the pointer. Either way the choice raises MenuClick later,
    // from the event loop.
    void ShowMenu();
    // The same menu opened from the keyboard in one of the owner's windows, at
    // a point of the screen (the control that has the focus); the choice is
    // raised as with ShowMenu. Nothing when a menu is already showing.
    void ShowMenuAt(CursorPoint at);

    // Removes the icon and releases the menu; the owner calls it at exit (the
    // destructor does it too). The object itself may stay alive, inert, until the
    // stack that raised the last event has unwound.
    void Unload();

    bool isLoaded() const { return m_loaded; }
    // Decided by Initialise from the platform's host, and again when the icon
    // moves to another kind of host.
    MenuRoad menuRoad() const { return m_road; }
    quint32 ownerWindow() const { return m_hWndOwner; }
    // The icon record as it was sent last (or will be sent).
    const NotifyIconData& record() const { return m_record; }

private:
    void showAndReport(CursorPoint at);
    void onTrayNotification(quint32 mouseMessage) override;
    void onMenuOpening() override;
    void onMenuChosen(int index) override;
    void onHostChanged() override;
    int itemCount() const;
    bool isValidIndex(qint64 index) const;
    int indexOf(const QVariant& vKey) const;
    void send(quint32 message);

    TrayPlatform& m_platform;
    TrayEvents* m_events;
    NotifyIconData m_record;
    std::unique_ptr<PopupMenu> m_cM;
    std::unique_ptr<PopupMenu> m_retiredMenu;  // released while it was showing
    quint32 m_hWndOwner = 0;
    bool m_loaded = false;
    bool m_showing = false;
    MenuRoad m_road = MenuRoad::OwnerShows;
    bool m_hostMenuOpening = false;
};

}  // namespace kormilus::tray
