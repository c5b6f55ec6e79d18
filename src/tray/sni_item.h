#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class QDBusServiceWatcher;

namespace kormilus::tray {

class SniItemAdaptor;
class SniMenuAdaptor;

// The icon as a StatusNotifierItem on the session bus (org.kde.StatusNotifierItem),
// with its menu exported over com.canonical.dbusmenu for the host to draw.
//
// It registers with the StatusNotifierWatcher whenever one with a host is on
// the bus: at once when there is one, and later when a watcher appears (a
// panel that loads its plugins after the program started) or comes back (a
// panel restarted). registeredChanged tells the owner.
class SniItem : public QObject {
    Q_OBJECT
public:
    // The host's gestures on the icon.
    enum class Gesture {
        Activate,           // the primary action (a left click)
        SecondaryActivate,  // a middle click
        ContextMenu,        // a host that draws no menu asks the program to show it
    };

    explicit SniItem(QObject* parent = nullptr);
    ~SniItem() override;

    // Whether a watcher that has a host is on the bus now (asked of the bus).
    static bool hostOnBus();

    bool isRegistered() const { return m_registered; }

    void setIcon(const QIcon& icon);
    void setToolTip(const QString& text);
    void setTitle(const QString& title);
    // The menu the host draws; nullptr for none.
    void setMenu(QMenu* menu);

    // The activation token the host handed over for the gesture it is about
    // to send, once; empty when it gave none.
    QString takeActivationToken();

    // For the adaptors.
    const QIcon& icon() const { return m_icon; }
    const QString& toolTip() const { return m_toolTip; }
    const QString& title() const { return m_title; }
    QMenu* menu() const { return m_menu; }
    void receiveGesture(Gesture gesture);
    void receiveActivationToken(const QString& token);

signals:
    void registeredChanged(bool registered);
    // From the event loop, after the host's call has had its reply.
    void gesture(kormilus::tray::SniItem::Gesture gesture);

private slots:
    void registerWithWatcher();

private:
    void watcherAppeared();
    void watcherGone();
    void setRegistered(bool registered);

    QString m_service;
    bool m_exported = false;
    bool m_registered = false;
    QIcon m_icon;
    QString m_toolTip;
    QString m_title;
    QPointer<QMenu> m_menu;
    QString m_token;
    SniItemAdaptor* m_itemAdaptor = nullptr;
    QObject* m_menuObject = nullptr;
    SniMenuAdaptor* m_menuAdaptor = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
};

}  // namespace kormilus::tray
