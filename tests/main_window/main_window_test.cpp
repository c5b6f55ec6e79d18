// The real main window under the offscreen platform, against a loopback
// server, with the boxes answered by the test.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "base/cp1251.h"
#include "base/qt_boxes.h"
#include "base/russian_translation.h"
#include "base/settings.h"
#include "main_window/f_feat.h"
#include "main_window/server_log_view.h"
#include "support/fake_tray_platform.h"
#include "support/recorders.h"
#include "support/scripted_boxes.h"
#include "support/settings_files.h"

namespace kormilus::main_window {
namespace {

using testing::ScriptedBoxes;

// A notification area that is there (or not) as the test says, recording the
// calls of the component.
class FakeDesktopTray : public testing::FakeTrayPlatformT<tray::DesktopTray> {
public:
    // Availability is fixed for the life of the object, so a test that needs both situations makes
    // two windows.
    explicit FakeDesktopTray(bool available) : m_available(available) {}
    quint32 registerIcon(const QIcon& icon) override {
        icons.push_back(icon);
        // The icon is added first, so the handles run 101, 102 and so on: never zero, and
        // different for each registration.
        return quint32(100 + icons.size());
    }
    bool isAvailable() const override { return m_available; }
    std::vector<QIcon> icons;

private:
    bool m_available;
};

// Another top-level window with a close question of its own, as the calorie
// window has.
class WindowWithQuestion : public QWidget {
public:
    int closeEvents = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeEvents;
        // Refuses to close, so a shutdown that asked each window in turn would be held up here as
        // well as counted.
        event->ignore();
    }
};

QString storedFontSize() {
    return testing::storedText(base::kFontSizeSetting, QStringLiteral("<none>"));
}

// Runs answer on the next modal box or popup menu once it is open.
template <class Widget>
void whenOpen(std::function<void(Widget&)> answer) {
    // A modal box or menu blocks its caller until it is closed, so the answer has to be arranged
    // beforehand. The timer then fires inside the event loop that the box itself runs.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        // The popup is looked at first, since a menu can be open on top of a modal window.
        QWidget* open = QApplication::activePopupWidget();
        if (open == nullptr) open = QApplication::activeModalWidget();
        // A widget of another type is left alone and the timer keeps polling, so a box of the
        // wrong kind is not answered by mistake.
        if (auto* widget = qobject_cast<Widget*>(open)) {
            // Stopped before the answer runs, because the answer may process events and would
            // otherwise be called a second time. The timer is deleted later, as its own signal is
            // still being delivered.
            timer->stop();
            timer->deleteLater();
            answer(*widget);
        }
    });
    timer->start();
}

QStringList buttonTexts(const QList<QAbstractButton*>& buttons) {
    QStringList texts;
    // The ampersand marks the shortcut letter and is not part of the caption. The texts are sorted
    // because the order of buttons in a box depends on the platform's style.
    for (QAbstractButton* button : buttons) texts << button->text().remove(u'&');
    texts.sort();
    return texts;
}

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        // The size is forgotten before each test, so a window starts as on a fresh account unless
        // the test stores a value itself.
        testing::forgetSetting(base::kFontSizeSetting);
        // Port 0 lets the system pick a free one, so runs side by side do not collide; port()
        // tells the window which it was.
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so they are taken until none
            // is left. The sockets stay owned by the server, and what they receive is joined in
            // one buffer.
            while (QTcpSocket* peer = server.nextPendingConnection()) {
                peers.push_back(peer);
                QObject::connect(peer, &QTcpSocket::readyRead,
                                 [this, peer] { received += peer->readAll(); });
            }
        });
    }

    // The window with a recording tray (there or not), or with the real one.
    std::unique_ptr<fFeat> makeFeat(std::optional<bool> trayAvailable, bool deferControls = false) {
        FeatOptions options;
        options.deferControls = deferControls;
        options.boxes = &boxes;
        if (trayAvailable) {
            auto fake = std::make_unique<FakeDesktopTray>(*trayAvailable);
            // The pointer is taken before ownership moves into the window. It is good only while
            // that window lives, and the next call with a fake makes it point at the newer one.
            tray = fake.get();
            options.tray = std::move(fake);
        }
        // Counts the request instead of ending the process, so a test can go on after the exit and
        // see that the end was asked for once.
        options.endProgram = [this] { ++ended; };
        options.server = base::ServerAddress{QStringLiteral("127.0.0.1"), port()};
        return std::make_unique<fFeat>(std::move(options));
    }
    QString port() const { return QString::number(server.serverPort()); }
    bool connected(fFeat& feat) {
        // Waits by running the event loop, without which the connection could not complete, and
        // gives up after five seconds.
        return QTest::qWaitFor([&] { return feat.socket().State() == link::kStateConnected; },
                               5000);
    }
    template <class T>
    static T* child(fFeat& feat, const char* name) {
        // Finds a control by its object name and gives nullptr when it does not exist, which is
        // how the start-up tests see that the controls are not made yet.
        return feat.findChild<T*>(QString::fromLatin1(name));
    }

    ScriptedBoxes boxes;
    // The load is given this object. Windows are locals of the test bodies, so they are gone
    // before the fixture's members are destroyed.
    testing::RecordingReplies replies;
    FakeDesktopTray* tray = nullptr;
    int ended = 0;
    QTcpServer server;
    std::vector<QTcpSocket*> peers;
    QByteArray received;
};

// As the program starts: the controls come only after the request has gone
// out, and then show what was set meanwhile, as if they had been there. The
// default font size is stored with them, after the request.
TEST_F(MainWindowTest, StartUpMakesTheControlsAfterTheRequest) {
    auto feat = makeFeat(true, true);
    feat->Form_Load(replies);
    EXPECT_EQ(child<QLineEdit>(*feat, "tIP"), nullptr);
    // Read before any event is processed. A stored "24" here would mean that the size had been
    // written ahead of the request.
    const QString unstored = storedFontSize();
    EXPECT_NE(unstored, QStringLiteral("24"));
    // The log begins with a heading that ends in CR LF, and a line is added with another CR LF in
    // front of it. That makes the empty row between the heading and the first message.
    const QString connecting =
        QStringLiteral("Лог сервера:\r\n\r\nПодключаемся к серверу: 127.0.0.1 через порт ") +
        port();
    EXPECT_EQ(feat->lStatusText(), connecting);

    ASSERT_TRUE(connected(*feat));
    // The "<Ґ>" closes the command on the wire. Text travels as CP1251, where Ґ is one byte, so
    // the comparison is made on encoded bytes and not on a string.
    const QByteArray request = base::encodeCp1251(u"$GetDishTables<Ґ>");
    ASSERT_TRUE(QTest::qWaitFor([&] { return received == request; }, 5000));
    // The controls get a wait of their own: the request having arrived does not mean that the
    // window has already come round to making them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return child<QLineEdit>(*feat, "tIP") != nullptr; }, 5000));
    EXPECT_EQ(child<QLineEdit>(*feat, "tIP")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(child<QLineEdit>(*feat, "tPort")->text(), port());
    EXPECT_EQ(child<QLineEdit>(*feat, "tFont")->text(), QStringLiteral("24"));
    EXPECT_EQ(storedFontSize(), QStringLiteral("24"));
    // The socket was connected before these buttons were looked for, so they must take their state
    // from the socket as it is and not wait for the next change.
    EXPECT_FALSE(child<QPushButton>(*feat, "cCon")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*feat, "cDisCon")->isEnabled());
    EXPECT_EQ(feat->lStatusText(), connecting + QStringLiteral("\r\nПодключислись к серверу!"));
    EXPECT_FALSE(feat->isVisible());

    // Shown later, the window has its controls in place.
    feat->show();
    EXPECT_TRUE(child<QLineEdit>(*feat, "tIP")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*feat, "cSend")->isVisible());
}

// A window that is shown before the connection is answered makes its controls
// then; so does the start without a notification area.
TEST_F(MainWindowTest, ControlsAreMadeWhenTheWindowIsShownFirst) {
    auto feat = makeFeat(false, true);
    feat->Form_Load(replies);
    // No wait here: without a notification area the load shows the window, and showing it has to
    // make the controls at once.
    ASSERT_NE(child<QLineEdit>(*feat, "tIP"), nullptr);
    EXPECT_EQ(child<QLineEdit>(*feat, "tIP")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(feat->lStatusText().startsWith(QStringLiteral("Лог сервера:\r\n\r\nПодключаемся")));

    auto hidden = makeFeat(true, true);
    // This window is never loaded, so show() alone must be enough to make the controls, with no
    // connection and no event loop involved.
    hidden->show();
    ASSERT_NE(child<QLineEdit>(*hidden, "tPort"), nullptr);
    EXPECT_TRUE(child<QLineEdit>(*hidden, "tPort")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*hidden, "cSend")->isVisible());
}

TEST_F(MainWindowTest, StartUpLeavesOnlyTheTrayIconAndConnects) {
    auto feat = makeFeat(true);
    feat->Form_Load(replies);

    ASSERT_FALSE(tray->calls.empty());
    EXPECT_EQ(tray->calls[0].message, tray::NIM_ADD);
    EXPECT_EQ(feat->tray()->ToolTip(), QStringLiteral("Сервер рецептур :: 1.0.0"));
    ASSERT_EQ(tray->icons.size(), 1u);
    // Copies of one icon share a cache key, so equal keys mean that the tray was given the very
    // icon of the window and not a similar picture.
    EXPECT_EQ(tray->icons[0].cacheKey(), feat->windowIcon().cacheKey()) << "the window's own icon";
    // Hidden and minimized at once: the state is set although no window is on screen, and a later
    // click has to turn it back to normal.
    EXPECT_FALSE(feat->isVisible());
    EXPECT_TRUE(feat->isMinimized());
    EXPECT_TRUE(feat->unloadQuestion());
    EXPECT_EQ(feat->lStatusText(),
              QStringLiteral("Лог сервера:\r\n\r\nПодключаемся к серверу: 127.0.0.1 через порт ") +
                  port());

    ASSERT_TRUE(connected(*feat));
    const QByteArray request = base::encodeCp1251(u"$GetDishTables<Ґ>");
    // Compares the whole buffer, so anything sent besides the one request would fail as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return received == request; }, 5000))
        << received.toStdString();
    EXPECT_TRUE(feat->lStatusText().endsWith(QStringLiteral("\r\nПодключислись к серверу!")));
    EXPECT_FALSE(child<QPushButton>(*feat, "cCon")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*feat, "cDisCon")->isEnabled());
    EXPECT_FALSE(feat->isVisible()) << "no reply has asked for a window yet";
}

TEST_F(MainWindowTest, TrayMenuFollowsTheSocketOnEveryClick) {
    auto feat = makeFeat(true);
    feat->Form_Load(replies);
    ASSERT_TRUE(connected(*feat));
    // Belongs to the fake tray, which the window owns, so the reference must not be used after the
    // window is gone.
    auto& menu = *tray->menu;

    tray->mouse(tray::WM_RBUTTONDOWN);  // dismissed without a choice
    tray->mouse(tray::WM_RBUTTONUP);
    EXPECT_EQ(menu.shown.size(), 1u);
    EXPECT_FALSE(menu.at(4).enabled);
    EXPECT_TRUE(menu.at(5).enabled);

    // "Выключить" from the menu disconnects.
    menu.choices = {5};
    // The choice runs inside this call, so the socket is closed by the next line without a wait.
    // The items must also have followed the disconnect by themselves, as no further click comes
    // before they are checked.
    tray->mouse(tray::WM_RBUTTONDOWN);
    EXPECT_EQ(feat->socket().State(), link::kStateClosed);
    EXPECT_TRUE(menu.at(4).enabled);
    EXPECT_FALSE(menu.at(5).enabled);
    EXPECT_TRUE(child<QPushButton>(*feat, "cCon")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*feat, "cDisCon")->isEnabled());

    // The left button refreshes the items but shows no menu and no window.
    menu.at(4);
    tray->mouse(tray::WM_LBUTTONDOWN);
    // Still two, one for each press of the right button so far; the left button added none.
    EXPECT_EQ(menu.shown.size(), 2u);
    EXPECT_TRUE(menu.at(4).enabled);
    EXPECT_FALSE(feat->isVisible());
    EXPECT_FALSE(feat->isMinimized()) << "the state became normal";

    // "Включить" connects again.
    menu.choices = {4};
    tray->mouse(tray::WM_RBUTTONDOWN);
    // Two lines: one from the load and one from this choice.
    EXPECT_EQ(feat->lStatusText().count(QStringLiteral("Подключаемся к серверу: ")), 2);
    // Sent straight after the choice, before the event loop is given a wait to finish connecting.
    // The click sets the items afresh and must find the attempt still open.
    tray->mouse(tray::WM_LBUTTONDOWN);
    EXPECT_FALSE(menu.at(4).enabled) << "an attempt under way counts as not closed";
    ASSERT_TRUE(connected(*feat));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainWindowTest, MinimizedWindowHidesAndTheTrayBringsItBackNormal) {
    auto feat = makeFeat(true);
    feat->Form_Load(replies);
    feat->showNormal();
    ASSERT_TRUE(feat->isVisible());

    feat->showMinimized();
    // The hiding may follow the minimize only once events are processed, so it is waited for and
    // not checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !feat->isVisible(); }, 2000));
    // No native window is kept while hidden: on X11 leaving the minimized state
    // maps a native window, which would show the window at a mere mouse-down.
    EXPECT_FALSE(feat->testAttribute(Qt::WA_WState_Created));

    // A left click makes the hidden window's state normal but must neither show it nor create a
    // native window. Only the choice from the menu below brings it on screen.
    tray->mouse(tray::WM_LBUTTONDOWN);
    tray->mouse(tray::WM_LBUTTONUP);
    QCoreApplication::processEvents();
    EXPECT_FALSE(feat->isVisible());
    EXPECT_FALSE(feat->testAttribute(Qt::WA_WState_Created));
    EXPECT_FALSE(feat->isMinimized());

    tray->menu->choices = {3};  // "Настройки"
    tray->mouse(tray::WM_RBUTTONDOWN);
    EXPECT_TRUE(feat->isVisible());
    EXPECT_FALSE(feat->isMinimized());
    EXPECT_EQ(feat->windowTitle(), QStringLiteral("Клиент"));
}

TEST_F(MainWindowTest, ExitAnsweredNoKeepsEverythingAndYesRemovesTheIconAndEnds) {
    auto feat = makeFeat(true);
    feat->Form_Load(replies);
    feat->show();

    boxes.answers = {base::BoxAnswer::No};
    // close() gives false when the window refuses the close event, which is what the answer No has
    // to bring about.
    EXPECT_FALSE(feat->close());
    EXPECT_TRUE(feat->isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(tray->callsOf(tray::NIM_DELETE).empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Выходим. Уверены?"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Сервер рецептур"));

    boxes.answers = {base::BoxAnswer::Yes};
    tray->menu->choices = {9};  // "Выход"
    // The second way out: item 9 leads to the same question as closing the window, so the count of
    // boxes goes from one to two.
    tray->mouse(tray::WM_RBUTTONDOWN);
    tray->mouse(tray::WM_RBUTTONUP);
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(tray->callsOf(tray::NIM_DELETE).size(), 1u);
    // The replaced end returns to its caller, so the release above was still delivered after the
    // exit. Neither the end nor the removal of the icon may happen twice because of it.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(feat->tray(), nullptr);
}

TEST_F(MainWindowTest, TheCalorieWindowEndsTheProgramWithoutTheQuestion) {
    auto feat = makeFeat(true);
    feat->Form_Load(replies);
    base::MainWindowControl& control = *feat;
    // Must come before the close: with the question still on, closing would open a box. Both calls
    // go through the MainWindowControl interface, not through the window's own type.
    control.setUnloadQuestion(false);
    control.closeMainWindow();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(tray->callsOf(tray::NIM_DELETE).size(), 1u);
}

TEST_F(MainWindowTest, FontBoxShowsTwentyFourOnAFreshAccountAndStoresEveryNumberTyped) {
    auto feat = makeFeat(true);
    feat->Form_Load(replies);
    auto* tFont = child<QLineEdit>(*feat, "tFont");
    EXPECT_EQ(tFont->text(), QStringLiteral("24"));
    EXPECT_EQ(storedFontSize(), QStringLiteral("24"));

    feat->showNormal();
    // Only a widget in the active window gets the keyboard focus, so the window is made active
    // before the box asks for it.
    QApplication::setActiveWindow(feat.get());
    tFont->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tFont->selectedText() == u"24"; }, 2000))
        << "the whole text is selected on focus";

    // The first digit replaces the selected "24". The box refuses "a" and "." but takes "/"; "20/"
    // is not a number, so "20" stays stored. The last Backspace empties the box and leaves "2" in
    // the store, since an empty text is never written.
    const struct {
        Qt::Key key;
        char typed;
        const char* text;
        const char* stored;
    } keys[] = {
        {Qt::Key_2, '2', "2", "2"},          {Qt::Key_0, '0', "20", "20"},
        {Qt::Key_A, 'a', "20", "20"},        {Qt::Key_Period, '.', "20", "20"},
        {Qt::Key_Slash, '/', "20/", "20"},   {Qt::Key_Backspace, '\b', "20", "20"},
        {Qt::Key_Backspace, '\b', "2", "2"}, {Qt::Key_Backspace, '\b', "", "2"},
    };
    for (const auto& key : keys) {
        QTest::keyClick(tFont, key.key, Qt::NoModifier);
        EXPECT_EQ(tFont->text(), QString::fromLatin1(key.text)) << key.typed;
        EXPECT_EQ(storedFontSize(), QString::fromLatin1(key.stored)) << key.typed;
    }
}

TEST_F(MainWindowTest, StoredLettersShowAndStoreTwentyFour) {
    // Stored before the window is made, because the load is what reads it. The Cyrillic word is
    // then replaced by "24" in the store as well as in the box.
    base::SaveSettingValue(base::kFontSizeSetting, QStringLiteral("крупный"));
    auto feat = makeFeat(true);
    feat->Form_Load(replies);
    EXPECT_EQ(child<QLineEdit>(*feat, "tFont")->text(), QStringLiteral("24"));
    EXPECT_EQ(storedFontSize(), QStringLiteral("24"));
}

TEST_F(MainWindowTest, WithoutANotificationAreaTheWindowStaysOnTheTaskBar) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has none";
    auto feat = makeFeat(std::nullopt);  // the real tray platform
    feat->Form_Load(replies);
    // Visible and minimized together mean a button on the task bar, the one way left to reach the
    // window when no tray can bring it back.
    EXPECT_TRUE(feat->isVisible());
    EXPECT_TRUE(feat->isMinimized());

    feat->showNormal();
    feat->showMinimized();
    // Hiding could come from the event loop, so events are processed first; otherwise the check
    // might pass too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(feat->isVisible()) << "minimizing again does not hide it either";
    // The window was minimized by the load and again here, yet the log explains it once.
    EXPECT_EQ(feat->lStatusText().count(
                  QStringLiteral("Область уведомлений недоступна: окно остаётся на панели задач")),
              1);
    EXPECT_NE(feat->tray(), nullptr) << "the icon is still made: a tray may appear later";
}

TEST_F(MainWindowTest, RealTrayIconOpensTheRealMenuAndItsCommandsRun) {
    auto feat = makeFeat(std::nullopt);
    feat->Form_Load(replies);
    // The cast is unchecked and holds because nullopt gave this window the real tray platform;
    // with the fake one it would be wrong.
    auto& platform = static_cast<tray::QtTrayPlatform&>(feat->trayPlatform());
    ASSERT_NE(platform.trayIcon(), nullptr);

    // The right button opens the menu at the pointer; "Настройки", the default
    // item, shows the window in its normal state.
    bool onEnabled = true;
    whenOpen<QMenu>([&](QMenu& menu) {
        const QList<QAction*> actions = menu.actions();
        ASSERT_EQ(actions.size(), 9);
        // Actions count from 0, so number 3 is «Включить», the fourth item of the menu.
        onEnabled = actions[3]->isEnabled();
        // Return runs the active action, so making the default one active first is what picks
        // «Настройки» here.
        menu.setActiveAction(menu.defaultAction());
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    emit platform.trayIcon()->activated(QSystemTrayIcon::Context);
    QCoreApplication::processEvents();  // the activation is handed on from the event loop
    EXPECT_FALSE(onEnabled) << "an attempt is under way";
    EXPECT_TRUE(feat->isVisible());
    EXPECT_FALSE(feat->isMinimized());

    feat->showMinimized();
    emit platform.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    QCoreApplication::processEvents();
    EXPECT_TRUE(feat->isVisible());
    EXPECT_FALSE(feat->isMinimized());
}

TEST_F(MainWindowTest, WindowHasItsCaptionIconPresetsAndDesignedPlaces) {
    // Boxes, tray and an end that does nothing; the rest is left at its defaults. No server
    // address is given, so the boxes show their presets, and without Form_Load nothing connects.
    fFeat feat(FeatOptions{&boxes, std::make_unique<FakeDesktopTray>(true), [] {}, {}, {}});
    EXPECT_EQ(feat.windowTitle(), QStringLiteral("Клиент"));
    EXPECT_FALSE(feat.windowIcon().isNull());
    EXPECT_FALSE(feat.windowIcon().pixmap(32, 32).isNull()) << "the picture draws";
    EXPECT_EQ(child<QLineEdit>(feat, "tIP")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(child<QLineEdit>(feat, "tPort")->text(), QStringLiteral("400"));
    EXPECT_EQ(child<QLabel>(feat, "Label2")->text(), QStringLiteral("Порт сервера:"));
    EXPECT_EQ(child<QPushButton>(feat, "cLocal")->text(), QStringLiteral("Локально"));

    // The places are given in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so the font
    // box expected at 1320, 4200 with a size of 1215 by 285 lies at 88, 280 and measures 81 by 19.
    const double scale = feat.logicalDpiX() / 1440.0;
    // Each number is rounded by itself, so at other resolutions a right or bottom edge may differ
    // by a pixel from rounding the sum.
    const auto px = [&](int twips) { return qRound(twips * scale); };
    EXPECT_EQ(child<QLineEdit>(feat, "tFont")->geometry(),
              QRect(px(1320), px(4200), px(1215), px(285)));
    EXPECT_EQ(child<ServerLogView>(feat, "lStatus")->geometry(),
              QRect(px(0), px(1320), px(7215), px(2775)));
    EXPECT_EQ(child<QPushButton>(feat, "cDisCon")->geometry().topLeft(), QPoint(px(4080), px(840)));

    feat.show();
    for (const char* hidden : {"lSend", "tCom", "cSend"}) {
        QWidget* control = child<QWidget>(feat, hidden);
        ASSERT_NE(control, nullptr) << hidden;
        EXPECT_FALSE(control->isVisible()) << hidden;
        // These three exist and can be found by name, but besides being hidden they lie wholly
        // outside the window's area.
        EXPECT_FALSE(feat.rect().intersects(control->geometry())) << hidden;
    }
    for (const char* shown :
         {"Label1", "tIP", "cLocal", "tPort", "cCon", "lStatus", "lFont", "tFont", "Label3"}) {
        QWidget* control = child<QWidget>(feat, shown);
        EXPECT_TRUE(feat.rect().contains(control->geometry())) << shown;
    }
}

TEST_F(MainWindowTest, LogKeepsCarriageReturnLineFeedAndShowsEachLineOnItsOwnRow) {
    fFeat feat(FeatOptions{&boxes, std::make_unique<FakeDesktopTray>(true), [] {}, {}, {}});
    auto* lStatus = child<ServerLogView>(feat, "lStatus");
    EXPECT_EQ(feat.lStatusText(), QStringLiteral("Лог сервера:\r\n"));
    feat.AddToLog(QStringLiteral("первая"));
    feat.AddToLog(QStringLiteral("<b>вторая</b>"));
    // The tags must come through untouched, as the log keeps text and does not interpret markup.
    EXPECT_EQ(feat.lStatusText(), QStringLiteral("Лог сервера:\r\n\r\nпервая\r\n<b>вторая</b>"));
    EXPECT_EQ(lStatus->document().rowCount(), 4) << "one row a line, the empty one too";
    EXPECT_EQ(lStatus->caret(), lStatus->document().size()) << "the caret follows the last line";
    // In the box a break between rows is the single character \n, while the log keeps CR LF.
    // Offsets in the box are therefore not offsets in lStatusText().
    EXPECT_EQ(lStatus->plainText(), QStringLiteral("Лог сервера:\n\nпервая\n<b>вторая</b>"))
        << "shown as plain text";
}

// Russian letters as a keyboard in the Russian group gives them: a key event
// with its text (QTest's own typing knows only Latin letters).
void type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // One press for each character and no release. The key code says nothing, so the widget
        // has to take the letter from the event's text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
    }
}

TEST_F(MainWindowTest, LogTakesTypingWhileTabMovesTheFocusOn) {
    fFeat feat(FeatOptions{&boxes, std::make_unique<FakeDesktopTray>(true), [] {}, {}, {}});
    feat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&feat));
    feat.activateWindow();
    auto* lStatus = child<ServerLogView>(feat, "lStatus");
    feat.AddToLog(QStringLiteral("первая"));
    lStatus->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lStatus->hasFocus(); }, 2000));

    // Step by step: the caret is after "первая", so the row becomes "перваяёж". Return opens a
    // row, where "ы" is typed and erased. Up and End go back to the end of "перваяёж", and Delete
    // removes the break, so the empty row disappears.
    type(lStatus, QStringLiteral("ёж"));
    QTest::keyClick(lStatus, Qt::Key_Return);
    type(lStatus, QStringLiteral("ы"));
    QTest::keyClick(lStatus, Qt::Key_Backspace);
    QTest::keyClick(lStatus, Qt::Key_Up);
    QTest::keyClick(lStatus, Qt::Key_End);
    QTest::keyClick(lStatus, Qt::Key_Delete);  // the break after the row
    EXPECT_EQ(lStatus->plainText(), QStringLiteral("Лог сервера:\n\nперваяёж"));
    EXPECT_EQ(feat.lStatusText(), QStringLiteral("Лог сервера:\r\n\r\nпервая"))
        << "typing changes what the box shows, not the log";
    // The caret stands at the end of the joined row, so Shift+Home selects that row and nothing of
    // the rows above.
    QTest::keyClick(lStatus, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(lStatus->selectedText(), QStringLiteral("перваяёж"));

    // A new line puts the caret after it, as before.
    feat.AddToLog(QStringLiteral("вторая"));
    EXPECT_EQ(lStatus->plainText(), QStringLiteral("Лог сервера:\n\nперваяёж\nвторая"));
    EXPECT_EQ(lStatus->caret(), lStatus->document().size());

    QTest::keyClick(lStatus, Qt::Key_Tab);
    EXPECT_FALSE(lStatus->hasFocus()) << "Tab moves the focus on";
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(feat, "tFont"));
    // Qt usually reports Shift+Tab as Backtab. The plain Tab key with Shift, tried further down,
    // has to move back as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), lStatus) << "Shift+Tab comes back";
    QTest::keyClick(lStatus, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(feat, "cDisCon"));
    EXPECT_EQ(lStatus->plainText(), QStringLiteral("Лог сервера:\n\nперваяёж\nвторая"))
        << "no tab character typed";
}

// Keys at the edges of the text (the first and the last character, empty
// rows, a selection over the break between rows) while lines come in: the box
// keeps its caret within its text and its rows in step with the log.
TEST_F(MainWindowTest, LogTakesEveryKeyAtItsEdgesWhileLinesComeIn) {
    fFeat feat(FeatOptions{&boxes, std::make_unique<FakeDesktopTray>(true), [] {}, {}, {}});
    feat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&feat));
    auto* lStatus = child<ServerLogView>(feat, "lStatus");
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Left, {}},
        {Qt::Key_Right, {}},
        {Qt::Key_Up, {}},
        {Qt::Key_Down, {}},
        {Qt::Key_Home, {}},
        {Qt::Key_End, {}},
        {Qt::Key_PageUp, {}},
        {Qt::Key_PageDown, {}},
        {Qt::Key_Home, Qt::ControlModifier},
        {Qt::Key_End, Qt::ControlModifier},
        {Qt::Key_Left, Qt::ControlModifier},
        {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_Up, Qt::ShiftModifier},
        {Qt::Key_Backspace, {}},
        {Qt::Key_Delete, {}},
        {Qt::Key_Return, {}},
        {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_C, Qt::ControlModifier},
    };
    // The fixed seed gives the same keys on each run, so the step number printed by a failure can
    // be reached again.
    QRandomGenerator random(25122026);
    for (int step = 0; step < 3000; ++step) {
        // One of the twenty entries with equal chance. Cut, copy and paste are among them, so
        // whole pieces of text also leave and come back.
        const auto& [key, modifiers] = keys[random.bounded(int(std::size(keys)))];
        if (step % 50 == 0)
            feat.AddToLog(step % 100 == 0 ? QString() : QStringLiteral("строка\r\nещё"));
        // Typing at every seventh step gives the deleting keys something to work on, besides the
        // lines that come in.
        if (step % 7 == 0) type(lStatus, QStringLiteral("ж"));
        QTest::keyClick(lStatus, key, modifiers);
        // Events are processed only now and then, so keys and new lines pile up on the box before
        // any work it has put off can run.
        if (step % 300 == 0) QCoreApplication::processEvents();
        // ASSERT stops at the first step that breaks the range. The caret may equal the size,
        // which is the place after the last character.
        ASSERT_GE(lStatus->caret(), 0) << step;
        ASSERT_LE(lStatus->caret(), lStatus->document().size()) << step;
        ASSERT_LE(lStatus->anchor(), lStatus->document().size()) << step;
    }
    const QString shown = lStatus->plainText();
    // A break lies between two rows, so there is one row more than there are breaks, even when the
    // text is empty.
    EXPECT_EQ(shown.count(u'\n') + 1, lStatus->document().rowCount());
    // Step 0 adds an empty line and step 50 adds "строка", each with CR LF in front. With the one
    // that ends the heading this makes three breaks, whatever the keys did to the box.
    EXPECT_TRUE(feat.lStatusText().startsWith(QStringLiteral("Лог сервера:\r\n\r\n\r\nстрока")))
        << "the log kept is as it came";
}

TEST_F(MainWindowTest, LogReadsAsEditableTextToAssistiveTechnology) {
    fFeat feat(FeatOptions{&boxes, std::make_unique<FakeDesktopTray>(true), [] {}, {}, {}});
    feat.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&feat));
    auto* lStatus = child<ServerLogView>(feat, "lStatus");
    // Far more lines than the box has room for, so the last row is on screen only if the view has
    // followed the caret.
    for (int i = 0; i < 500; ++i) feat.AddToLog(QStringLiteral("строка %1").arg(i));
    QCoreApplication::processEvents();  // the box scrolls to the end once
    QAccessibleInterface* log = QAccessible::queryAccessibleInterface(lStatus);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->role(), QAccessible::EditableText);
    EXPECT_EQ(log->text(QAccessible::Name), QStringLiteral("Лог сервера"));
    EXPECT_TRUE(log->state().multiLine && log->state().editable && log->state().focusable);
    QAccessibleTextInterface* text = log->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->characterCount(), lStatus->document().size());
    EXPECT_EQ(text->cursorPosition(), text->characterCount()) << "the caret after the last line";
    // The heading is 12 characters and each break counts as one, so 14 characters take in both
    // breaks.
    EXPECT_EQ(text->text(0, 14), QStringLiteral("Лог сервера:\n\n"));
    int start = 0;
    int end = 0;
    // The last row has no break after it, so its text is "строка 499" alone. Two characters before
    // the end is still inside that row, and the call also fills start and end with its bounds.
    EXPECT_EQ(
        text->textAtOffset(text->characterCount() - 2, QAccessible::LineBoundary, &start, &end),
        QStringLiteral("строка 499"));
    EXPECT_EQ(end, text->characterCount());
    // Goes in with the start of row 499 and comes back with the start of row 498, whose text
    // includes its break. The word looked up next, at start + 1, is therefore the one in row 498.
    EXPECT_EQ(text->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("строка 498\n"));
    EXPECT_EQ(text->textAtOffset(start + 1, QAccessible::WordBoundary, &start, &end),
              QStringLiteral("строка"));
    // The last row is on screen: its characters have their place there.
    const QRect last = text->characterRect(text->characterCount() - 1);
    EXPECT_FALSE(last.isEmpty());
    EXPECT_TRUE(QRect(lStatus->mapToGlobal(QPoint()), lStatus->size()).contains(last.center()));
    // The way back: the middle of the character's rectangle must give the same offset that the
    // rectangle was asked for.
    EXPECT_EQ(text->offsetAtPoint(last.center()), text->characterCount() - 1);

    // Selection number 0, from offset 0 up to but not including 12, which is the heading without
    // its break.
    text->setSelection(0, 0, 12);
    EXPECT_EQ(lStatus->selectedText(), QStringLiteral("Лог сервера:"));
    EXPECT_EQ(lStatus->firstShownRow(), 0) << "the selection is scrolled to";
    // Replaces the three characters of "Лог" with six, so the text behind them moves and the
    // interface must report the new text at once.
    lStatus->replaceText(0, 3, QStringLiteral("Журнал"));
    EXPECT_TRUE(text->text(0, 20).startsWith(QStringLiteral("Журнал сервера:")));
}

TEST_F(MainWindowTest, RawCommandBoxSendsItsTextUnchanged) {
    auto feat = makeFeat(true);
    feat->Form_Load(replies);
    ASSERT_TRUE(connected(*feat));
    // The load's own request comes in first. It is waited for and cleared, so that only the typed
    // command is left to compare.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
    received.clear();
    child<QPlainTextEdit>(*feat, "tCom")->setPlainText(QStringLiteral("$GetDishes=Основная"));
    // The button is never shown, but a click made from code still works on a hidden button that is
    // enabled.
    child<QPushButton>(*feat, "cSend")->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return received == base::encodeCp1251(u"$GetDishes=Основная<Ґ>"); }, 5000));
}

TEST(QtRussianTest, StandardButtonsOfEveryBoxSpeakRussian) {
    ASSERT_TRUE(base::installRussianTranslation(*QCoreApplication::instance()))
        << "qtbase_ru.qm (qt6-translations-l10n) is missing";
    base::QtBoxes boxes;

    QStringList yesNo;
    QString text;
    // Set up before message() is called, since that call returns only when the box is closed.
    // Captions and text are copied out while the box still exists.
    whenOpen<QMessageBox>([&](QMessageBox& box) {
        yesNo = buttonTexts(box.buttons());
        text = box.text();
        // With plain text, a message holding angle brackets is shown as it is and not taken for
        // markup.
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(boxes.message(QStringLiteral("Выходим. Уверены?"), base::BoxIcon::Question,
                            base::BoxButtons::YesNo, QStringLiteral("Сервер рецептур")),
              base::BoxAnswer::No);
    EXPECT_EQ(yesNo, QStringList({QStringLiteral("Да"), QStringLiteral("Нет")}));
    EXPECT_EQ(text, QStringLiteral("Выходим. Уверены?"));

    QStringList ok;
    whenOpen<QMessageBox>([&](QMessageBox& box) {
        ok = buttonTexts(box.buttons());
        box.buttons().first()->click();
    });
    boxes.message(QStringLiteral("x"), base::BoxIcon::Information, base::BoxButtons::Ok,
                  QStringLiteral("t"));
    EXPECT_EQ(ok, QStringList{QStringLiteral("OK")});

    QStringList input;
    whenOpen<QInputDialog>([&](QInputDialog& dialog) {
        input = buttonTexts(dialog.findChild<QDialogButtonBox*>()->buttons());
        // Rejecting the dialog gives an empty text, the same as leaving the field empty, so the
        // caller cannot tell the two apart.
        dialog.reject();
    });
    EXPECT_EQ(boxes.input(QStringLiteral("Введите текст сообщения:"),
                          QStringLiteral("Отправка сообщения администратору")),
              QString());
    // The list is sorted, and the Latin "OK" comes before any Cyrillic caption.
    EXPECT_EQ(input, QStringList({QStringLiteral("OK"), QStringLiteral("Отмена")}));
}

// Runs the application's own event loop until the program ends.
TEST_F(MainWindowTest, EndingTheProgramLeavesTheLoopWithoutOtherWindowsCloseQuestions) {
    // Filled by hand and not by makeFeat, because endProgram must keep its default: this test
    // needs the real end, which leaves the event loop.
    FeatOptions options;
    options.boxes = &boxes;
    options.tray = std::make_unique<FakeDesktopTray>(true);
    options.server = base::ServerAddress{QStringLiteral("127.0.0.1"), port()};
    fFeat feat(std::move(options));
    feat.Form_Load(replies);
    WindowWithQuestion calorie;
    calorie.show();

    boxes.answers = {base::BoxAnswer::Yes};
    // Runs once exec() has started. Closing earlier would ask a loop to end that is not running
    // yet.
    QTimer::singleShot(0, &feat, [&] { feat.closeMainWindow(); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });  // a safety net only
    // The safety net exits with 3, so 0 shows that the loop was left by the program's own end and
    // not by the timeout.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(calorie.closeEvents, 0);
    // Hidden although it would have refused a close event, and with no such event counted: the end
    // must not go through closing the windows one by one.
    EXPECT_FALSE(calorie.isVisible());
}

}  // namespace
}  // namespace kormilus::main_window
