#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "support/fake_tray_platform.h"
#include "tray/f_tray.h"
#include "tray/qt_tray_platform.h"

namespace kormilus::tray {
namespace {

using testing::RecordingTrayEvents;

// Answers the next popup menu from the keyboard once it is open.
void whenMenuOpens(std::function<void(QMenu&)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(*menu);
        }
    });
    timer->start();
}

QIcon someIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkBlue);
    return QIcon(pixmap);
}

class QtTrayTest : public ::testing::Test {
protected:
    QtTrayTest() : tray(platform, &events) {
        tray.Initialise(1);
        tray.setIconHandle(platform.registerIcon(someIcon()));
        tray.setToolTip(QStringLiteral("Сервер рецептур :: 1.0.0"));
        for (const char16_t* caption : {u"О программе...", u"-", u"Настройки", u"Включить"}) {
            const QString text = QString::fromUtf16(caption);
            tray.AddMenuItem(text, text == u"-" ? QString() : text.left(3), text == u"Настройки", 0,
                             0, -1, false, true);
        }
    }
    QtPopupMenu& menu() { return static_cast<QtPopupMenu&>(*tray.PopupMenuObject()); }

    QtTrayPlatform platform;
    RecordingTrayEvents events;
    fTray tray;
};

TEST_F(QtTrayTest, TheIconCarriesTheRecordsPictureAndTip) {
    QSystemTrayIcon* icon = platform.trayIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Сервер рецептур :: 1.0.0"));
    EXPECT_FALSE(icon->icon().isNull());
    // Qt shows the menu itself only where the host draws it; elsewhere the
    // owner shows it (tests usually run where no StatusNotifierItem host is).
    if (menuRoadFor(platform.trayHost()) == MenuRoad::HostDraws) {
        EXPECT_EQ(icon->contextMenu(), menu().menu());
    } else {
        EXPECT_EQ(icon->contextMenu(), nullptr) << "the owner shows the menu, not Qt";
    }

    tray.Unload();
    EXPECT_EQ(platform.trayIcon(), nullptr);
}

// With no host on the bus at the add, the item that would wait for one is
// made only once the start is over; an icon removed before then gets none.
TEST_F(QtTrayTest, WithoutAHostTheItemIsMadeOnceTheStartIsOver) {
    if (SniItem::hostOnBus()) GTEST_SKIP() << "a StatusNotifierItem host is on the session bus";
    EXPECT_EQ(platform.statusNotifierItem(), nullptr);
    platform.startIsOver();
    SniItem* item = platform.statusNotifierItem();
    ASSERT_NE(item, nullptr);
    platform.startIsOver();
    EXPECT_EQ(platform.statusNotifierItem(), item) << "made once";

    QtTrayPlatform removedEarly;
    fTray early(removedEarly, &events);
    early.Initialise(1);
    early.Unload();
    removedEarly.startIsOver();
    EXPECT_EQ(removedEarly.statusNotifierItem(), nullptr);
}

TEST_F(QtTrayTest, ActivationsBecomeTheMouseEventsOfTheIcon) {
    QSystemTrayIcon* icon = platform.trayIcon();
    ASSERT_NE(icon, nullptr);
    emit icon->activated(QSystemTrayIcon::Context);
    emit icon->activated(QSystemTrayIcon::Trigger);
    emit icon->activated(QSystemTrayIcon::DoubleClick);
    emit icon->activated(QSystemTrayIcon::MiddleClick);
    emit icon->activated(QSystemTrayIcon::Unknown);
    // The owner's handlers may remove the icon, whose window is still handling
    // the click that raised the activation: they run from the event loop.
    EXPECT_TRUE(events.events.isEmpty()) << "no handler runs inside the icon's own signal";
    QCoreApplication::processEvents();
    EXPECT_EQ(events.events, QStringList({"down 2", "up 2", "down 1", "up 1", "dbl 1"}));

    // An activation still queued when the icon goes reaches nobody.
    events.events.clear();
    emit icon->activated(QSystemTrayIcon::Context);
    tray.Unload();
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.events.isEmpty());
}

TEST_F(QtTrayTest, ShownMenuReportsTheChosenItemAndNothingWhenDismissed) {
    // Down, Down lands on "Настройки": the separator is skipped.
    whenMenuOpens([](QMenu& shown) {
        EXPECT_EQ(shown.defaultAction()->text(), QStringLiteral("Настройки"));
        QTest::keyClick(&shown, Qt::Key_Down);
        QTest::keyClick(&shown, Qt::Key_Down);
        QTest::keyClick(&shown, Qt::Key_Return);
    });
    tray.ShowMenu();
    EXPECT_EQ(events.events, QStringList{QStringLiteral("menu 3 Нас")});

    events.events.clear();
    whenMenuOpens([](QMenu& shown) { QTest::keyClick(&shown, Qt::Key_Escape); });
    tray.ShowMenu();
    EXPECT_TRUE(events.events.isEmpty());
}

TEST(QtPopupMenuTest, AMenuReleasedFromItsOwnItemGoesOnceTheEventIsDelivered) {
    // As when a chosen item ends the program: its handler releases the menu
    // while the menu is still handling the key that chose it.
    auto owner = std::make_unique<QtPopupMenu>();
    owner->addItem(QStringLiteral("Выход"), QString(), 0, 0, -1, false, true,
                   QStringLiteral("close"));
    QPointer<QMenu> menu = owner->menu();
    bool releasedInside = false;
    QObject::connect(owner->action(1), &QAction::triggered, [&] {
        owner.reset();
        releasedInside = !menu.isNull();  // still alive: Qt is inside its key event
    });
    QEventLoop loop;  // the program's event loop
    QTimer::singleShot(0, [&] {
        menu->popup(QPoint(10, 10));
        menu->setActiveAction(menu->actions().first());
        QTest::keyClick(menu, Qt::Key_Return);
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(releasedInside);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull()) << "gone once back in the event loop";

    // With no event loop left (the program's end) it goes at once.
    auto late = std::make_unique<QtPopupMenu>();
    QPointer<QMenu> lateMenu = late->menu();
    late.reset();
    EXPECT_TRUE(lateMenu.isNull());
}

TEST_F(QtTrayTest, MenuItemsKeepTheirFlagsSeparatorsAndNumbers) {
    EXPECT_TRUE(menu().action(2)->isSeparator());
    EXPECT_TRUE(tray.Default(3));
    tray.setDefault(1, true);
    EXPECT_FALSE(tray.Default(3)) << "one default item";
    tray.EnableMenuItem(4, false);
    EXPECT_FALSE(menu().action(4)->isEnabled());
    tray.setChecked(QStringLiteral("Вкл"), true);
    EXPECT_TRUE(menu().action(4)->isChecked());
    EXPECT_FALSE(menu().action(3)->isCheckable()) << "an unchecked item shows no check box";

    // A sub-item lives in its parent's submenu but keeps a number of its own.
    const int sub = tray.AddMenuItem(QStringLiteral("Под"), QStringLiteral("sub"), false, 0, 3, -1,
                                     false, true);
    EXPECT_EQ(sub, 5);
    ASSERT_NE(menu().action(3)->menu(), nullptr);
    EXPECT_EQ(menu().action(3)->menu()->actions().size(), 1);

    tray.RemoveMenuItem(3);  // its sub-item goes with it
    ASSERT_EQ(menu().itemCount(), 3);
    EXPECT_EQ(menu().itemKey(3), QStringLiteral("Вкл"));
    EXPECT_EQ(menu().menu()->actions().size(), 3);
    EXPECT_THROW(tray.Checked(QStringLiteral("sub")), TrayError);
}

TEST(QtPopupMenuTest, ForAHostTriggersReportTheItemsCurrentNumberAndOnlyTheHostsOpening) {
    QtPopupMenu menu;
    std::vector<int> chosen;
    int opened = 0;
    for (const char* key : {"a", "b", "c"}) {
        menu.addItem(QString::fromLatin1(key), QString(), 0, 0, -1, false, true,
                     QString::fromLatin1(key));
    }
    menu.action(3)->trigger();  // no handlers yet: nothing, and nothing breaks
    menu.setHostHandlers([&] { ++opened; }, [&](int index) { chosen.push_back(index); });
    menu.action(3)->trigger();
    menu.removeItem(1);
    menu.action(2)->trigger();  // "c" is number 2 now
    EXPECT_EQ(chosen, std::vector<int>({3, 2}));

    emit menu.menu()->aboutToShow();  // as Qt raises it for the host's AboutToShow
    EXPECT_EQ(opened, 1);
    menu.popUp(10, 10);  // our own popup opens without waiting and is no host's opening
    EXPECT_TRUE(menu.menu()->isVisible());
    EXPECT_EQ(opened, 1);
    menu.menu()->hide();
}

}  // namespace
}  // namespace kormilus::tray
