/*
 * Runs the rules of MainWindowLogic with no real window, tray or dialog: the fakes record what the
 * rules ask for, and the tests feed in mouse messages, box answers and socket states. Calls go
 * both ways, since the shell's font box calls back into the logic, so the fixture gives the shell
 * its pointer before any test body runs. Tests that need the menu call load() first, which also
 * empties the recorded calls, so later expectations count only what follows. The font size goes
 * through the settings store, which outlives a fixture, so it is forgotten before each test of the
 * fixture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/cp1251.h"
#include "base/settings.h"
#include "link/socket.h"
#include "main_window/main_window_logic.h"
#include "support/fake_tray_platform.h"
#include "support/recorders.h"
#include "support/scripted_boxes.h"
#include "support/settings_files.h"

namespace kormilus::main_window {
namespace {

using testing::FakeTrayPlatform;
using testing::RecordingLog;
using testing::ScriptedBoxes;

// The window as the rules see it; records what they do to it. Setting the font
// text runs the change handler only when the text changes, as the box does.
class FakeShell : public MainWindowShell {
public:
    quint32 nativeHandle() override { return 0xABC; }
    quint32 iconHandle() override { return 0x55; }
    void showWindow() override { calls << QStringLiteral("show"); }
    void setWindowStateNormal() override { calls << QStringLiteral("normal"); }
    void bringToFront() override { calls << QStringLiteral("front"); }
    void hideWindow() override { calls << QStringLiteral("hide"); }
    bool trayAvailable() override { return hasTray; }
    void setFontText(const QString& text) override {
        // Recorded before the comparison, so the call shows up in the list even when the text is
        // the same and the handler is skipped.
        calls << QStringLiteral("font ") + text;
        if (text == fontText) return;
        // Set before the handler runs, so a handler that set the same text again would stop at the
        // comparison instead of recursing.
        fontText = text;
        logic->tFont_Change(text);
    }
    int socketState() override { return state; }
    void cCon_Click() override {
        calls << QStringLiteral("connect");
        // Copies the flag at the moment of connecting. Read after the load it would be true either
        // way and would say nothing about the order.
        askedWhileConnecting = logic->bUnLoadQues;
    }
    void cDisCon_Click() override { calls << QStringLiteral("disconnect"); }
    void sendAdminMessage(const QString& typed) override {
        calls << QStringLiteral("send ") + typed;
    }
    void endProgram() override { calls << QStringLiteral("end"); }

    // Not owned. setFontText and cCon_Click use it unchecked, so it has to be set before the logic
    // can reach either of them.
    MainWindowLogic* logic = nullptr;
    QStringList calls;
    QString fontText;
    int state = link::kStateClosed;
    bool hasTray = true;
    bool askedWhileConnecting = false;
};

QString storedFontSize() {
    return testing::storedText(base::kFontSizeSetting, QStringLiteral("<none>"));
}

void forgetFontSize() { testing::forgetSetting(base::kFontSizeSetting); }

// The tip is a fixed array of CP1251 bytes, so the length is searched for and capped at 64 in case
// no terminator is there. "Сервер рецептур :: 1.0.0" takes 24 bytes, one for each character.
QString tipOf(const tray::NotifyIconData& record) {
    return base::decodeCp1251(
        QByteArrayView(record.szTip.data(), qsizetype(strnlen(record.szTip.data(), 64))));
}

class MainWindowLogicTest : public ::testing::Test {
protected:
    MainWindowLogicTest() : logic(shell, boxes, log, platform) {
        shell.logic = &logic;
        // Pins the decimal point: "12.5" is a number here on a machine with any locale, while
        // under Russian rules it would fall back to 24. The default locale belongs to the whole
        // process, so the destructor sets the system one again.
        QLocale::setDefault(QLocale::c());
        forgetFontSize();
    }
    ~MainWindowLogicTest() override { QLocale::setDefault(QLocale::system()); }

    // The menu after load; the calls the load made are forgotten.
    void load() {
        logic.Form_Load();
        shell.calls.clear();
        platform.calls.clear();
    }
    // Items are numbered from 1: 3 is «Настройки», 4 «Включить», 5 «Выключить», 7 the message to
    // the administrator and 9 «Выход».
    const testing::FakeMenuState::Item& item(int index) const { return platform.menu->at(index); }

    FakeShell shell;
    ScriptedBoxes boxes;
    RecordingLog log;
    FakeTrayPlatform platform;
    // Declared last because its constructor takes the four fakes above: they are built before it
    // and destroyed after it.
    MainWindowLogic logic;
};

TEST_F(MainWindowLogicTest, LoadShowsTrayThenFontThenConnectsThenTurnsOnTheExitQuestion) {
    logic.Form_Load();

    // Checked with ASSERT because the lines below index calls 0 to 2; the exact count also rules
    // out a further call to the tray.
    ASSERT_EQ(platform.calls.size(), 3u);
    EXPECT_EQ(platform.calls[0].message, tray::NIM_ADD);
    EXPECT_EQ(platform.menu->owner, 0xABCu) << "initialised with the main window's handle";
    EXPECT_EQ(platform.calls[1].record.uFlags, tray::NIF_ICON);
    EXPECT_EQ(platform.calls[1].record.hIcon, 0x55u) << "the main window's icon";
    EXPECT_EQ(platform.calls[2].record.uFlags, tray::NIF_TIP);
    EXPECT_EQ(tipOf(platform.calls[2].record), QStringLiteral("Сервер рецептур :: 1.0.0"));

    EXPECT_EQ(shell.calls, QStringList({QStringLiteral("font 24"), QStringLiteral("connect")}));
    EXPECT_FALSE(shell.askedWhileConnecting) << "bUnLoadQues is set last";
    EXPECT_TRUE(logic.bUnLoadQues);
    EXPECT_EQ(storedFontSize(), QStringLiteral("24")) << "written on a fresh account";
}

TEST_F(MainWindowLogicTest, TrayMenuHasTheNineItemsWithOnlySettingsAsDefault) {
    load();
    const struct {
        const char16_t* caption;
        const char16_t* key;
    } expected[] = {
        {u"О программе...", u"about"},
        {u"-", u""},
        {u"Настройки", u"feat"},
        {u"Включить", u"on"},
        {u"Выключить", u"off"},
        {u"-", u""},
        {u"Отправить сообщение администратору", u"send_mess"},
        {u"-", u""},
        {u"Выход", u"close"},
    };
    ASSERT_EQ(platform.menu->items.size(), 9u);
    // The menu counts from 1 and the table from 0, hence index - 1. Position 3 is the one item
    // expected to be the default.
    for (int index = 1; index <= 9; ++index) {
        const auto& entry = item(index);
        EXPECT_EQ(entry.caption, QString::fromUtf16(expected[index - 1].caption)) << index;
        EXPECT_EQ(entry.key, QString::fromUtf16(expected[index - 1].key)) << index;
        EXPECT_EQ(entry.isDefault, index == 3) << index;
        EXPECT_TRUE(entry.enabled) << index;
        EXPECT_FALSE(entry.checked) << index;
        EXPECT_EQ(entry.parentIndex, 0) << index;
        EXPECT_EQ(entry.iconIndex, -1) << index;
        EXPECT_EQ(entry.itemData, 0) << index;
    }
}

TEST_F(MainWindowLogicTest, StoredFontSizeIsShownAndStoredAgainOrReplacedBy24) {
    struct Case {
        const char* stored;  // nullptr: never written
        const char* shown;
    };
    // What is shown is also what ends up stored: " 16 " comes back as "16", while "abc", the empty
    // text and "inf" are each replaced by "24" in the store too.
    const Case cases[] = {
        {nullptr, "24"}, {"18", "18"},  {"12.5", "12.5"}, {"abc", "24"},
        {"", "24"},      {"inf", "24"}, {" 16 ", "16"},
    };
    for (const Case& c : cases) {
        // The store is emptied for each case, or the nullptr case would find the value left by an
        // earlier test or step.
        forgetFontSize();
        if (c.stored) base::SaveSettingValue(base::kFontSizeSetting, QString::fromLatin1(c.stored));
        // Three cases in a row show "24". Without clearing, the fake box would see the same text
        // on the second and third and never call tFont_Change.
        shell.fontText.clear();
        logic.Show_Font();
        EXPECT_EQ(shell.fontText, QString::fromLatin1(c.shown)) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(storedFontSize(), QString::fromLatin1(c.shown))
            << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(MainWindowLogicTest, FontBoxStoresOnlyTextsThatAreNumbersAsTyped) {
    // The steps build on each other: after "20", the texts "", "2/" and "," are not numbers and
    // leave "20" stored. "1e1" is a number and is kept as typed, not rewritten as 10.
    const struct {
        const char* typed;
        const char* stored;  // what the store holds afterwards
    } steps[] = {
        {"2", "2"}, {"20", "20"}, {"", "20"}, {"2/", "20"}, {",", "20"}, {"1e1", "1e1"},
    };
    for (const auto& step : steps) {
        logic.tFont_Change(QString::fromLatin1(step.typed));
        EXPECT_EQ(storedFontSize(), QString::fromLatin1(step.stored)) << step.typed;
    }
}

TEST(FontSizeTest, NumbersAreReadAndWrittenInTheUsersLocale) {
    // The locale is passed in, so these checks do not depend on the process default. With a
    // decimal comma, "12,5" is kept while "12.5" is no number and gives 24.
    const QLocale russian(QLocale::Russian);
    EXPECT_EQ(fontSizeToShow(QStringLiteral("12,5"), russian), QStringLiteral("12,5"));
    EXPECT_EQ(fontSizeToShow(QStringLiteral("12.5"), russian), QStringLiteral("24"));
    EXPECT_EQ(fontSizeToShow(QStringLiteral("1234"), russian), QStringLiteral("1234"))
        << "no digit grouping in the box";
    EXPECT_FALSE(readFontSize(QStringLiteral("nan"), russian));
    EXPECT_EQ(readFontSize(QStringLiteral("20"), russian), 20.0);
}

TEST_F(MainWindowLogicTest, EveryMenuKeyRunsItsCommand) {
    struct Case {
        const char* key;
        QStringList shellCalls;
    };
    load();
    const Case cases[] = {
        {"feat", {QStringLiteral("show")}},
        {"on", {QStringLiteral("connect")}},
        {"off", {QStringLiteral("disconnect")}},
        {"Feat", {}},  // keys are compared exactly
        {"", {}},
        {"unknown", {}},
    };
    for (const Case& c : cases) {
        shell.calls.clear();
        // The index stays 1, the place of the "about" item, while the command changes with the
        // key: the key decides what runs, not the position.
        logic.MenuClick(1, QString::fromLatin1(c.key));
        EXPECT_EQ(shell.calls, c.shellCalls) << c.key;
    }
    EXPECT_TRUE(boxes.shown.empty());

    logic.MenuClick(1, QStringLiteral("about"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              QStringLiteral("Сервер рецептур :: Фитнесс-расчет\rКлиентская часть"));
    EXPECT_EQ(boxes.shown[0].icon, base::BoxIcon::Information);
    EXPECT_EQ(boxes.shown[0].buttons, base::BoxButtons::Ok);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Кормилус 5 версия"));
}

TEST_F(MainWindowLogicTest, MessageToTheAdministratorIsSentOnlyWhenTyped) {
    load();
    // One input for each prompt. The first is empty and must send nothing; both prompts are still
    // recorded, which shows that the first click did ask.
    boxes.inputs = {QString(), QStringLiteral("Привет, админ")};
    logic.MenuClick(7, QStringLiteral("send_mess"));  // cancelled or left empty
    logic.MenuClick(7, QStringLiteral("send_mess"));
    EXPECT_EQ(boxes.prompts,
              QStringList(
                  2, QStringLiteral("Введите текст сообщения:|Отправка сообщения администратору")));
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("send Привет, админ")});
}

TEST_F(MainWindowLogicTest, MouseDownNormalisesTheWindowAndEnablesOnOffFromTheSocket) {
    load();
    struct Case {
        int state;
        bool onEnabled;
    };
    // Only the closed state offers «Включить». Connecting, closing and even the error state count
    // as not closed, so they leave «Выключить» as the enabled one.
    const Case cases[] = {
        {link::kStateClosed, true},     {link::kStateConnecting, false},
        {link::kStateConnected, false}, {link::kStateClosing, false},
        {link::kStateError, false},
    };
    for (const Case& c : cases) {
        shell.state = c.state;
        shell.calls.clear();
        platform.mouse(tray::WM_LBUTTONDOWN);
        EXPECT_EQ(item(4).enabled, c.onEnabled) << c.state;
        EXPECT_EQ(item(5).enabled, !c.onEnabled) << c.state;
        EXPECT_EQ(shell.calls, QStringList({QStringLiteral("normal"), QStringLiteral("front")}))
            << "no window is shown";
    }
    EXPECT_TRUE(platform.menu->shown.empty()) << "the left button shows no menu";
}

TEST_F(MainWindowLogicTest, RightButtonShowsTheMenuAndTheChoiceRunsInsideTheHandler) {
    load();
    shell.state = link::kStateConnected;
    // The scripted choice is item 3, whose key "feat" shows the window. So "show" comes after the
    // "normal" and "front" of the press, and the release adds nothing.
    platform.menu->choices = {3};
    platform.mouse(tray::WM_RBUTTONDOWN);
    platform.mouse(tray::WM_RBUTTONUP);
    ASSERT_EQ(platform.menu->shown.size(), 1u);
    EXPECT_FALSE(item(4).enabled) << "set before the menu showed";
    EXPECT_EQ(shell.calls, QStringList({QStringLiteral("normal"), QStringLiteral("front"),
                                        QStringLiteral("show")}));
}

// The Menu key: the same menu, its items set as a right click sets them, the
// choice run the same; but the window the key came from keeps the focus.
TEST_F(MainWindowLogicTest, KeyboardMenuIsTheTrayMenuAtThePointAndMovesNoWindow) {
    load();
    // Both states are tried because the items must be set from the socket on this path too. A
    // right click would also record "normal" and "front"; here "show" has to stand alone.
    for (const int state : {link::kStateClosed, link::kStateConnected}) {
        shell.state = state;
        shell.calls.clear();
        platform.menu->choices = {3};
        logic.KeyboardMenu(120, 80);
        EXPECT_EQ(item(4).enabled, state == link::kStateClosed) << state;
        EXPECT_EQ(item(5).enabled, state != link::kStateClosed) << state;
        EXPECT_EQ(shell.calls, QStringList{QStringLiteral("show")}) << "«Настройки» ran";
    }
    ASSERT_EQ(platform.menu->shown.size(), 2u);
    EXPECT_EQ(platform.menu->shown[0].x, 120);
    EXPECT_EQ(platform.menu->shown[0].y, 80);
}

TEST_F(MainWindowLogicTest, DoubleClickOfEitherButtonShowsNormalisesAndRaises) {
    load();
    platform.mouse(tray::WM_LBUTTONDBLCLK);
    platform.mouse(tray::WM_RBUTTONDBLCLK);
    // The window is shown first, then made normal, then raised. The list compares order as well as
    // content, once for each button.
    const QStringList once = {QStringLiteral("show"), QStringLiteral("normal"),
                              QStringLiteral("front")};
    EXPECT_EQ(shell.calls, once + once);
}

TEST_F(MainWindowLogicTest, ExitAnsweredNoChangesNothing) {
    load();
    boxes.answers = {base::BoxAnswer::No};
    // True means the close is refused and the window stays; false means the program is ending. The
    // tests below rely on the same meaning.
    EXPECT_TRUE(logic.Form_QueryUnload());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Выходим. Уверены?"));
    EXPECT_EQ(boxes.shown[0].icon, base::BoxIcon::Question);
    EXPECT_EQ(boxes.shown[0].buttons, base::BoxButtons::YesNo);
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Сервер рецептур"));
    EXPECT_TRUE(platform.calls.empty());
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_NE(logic.tray(), nullptr);
}

TEST_F(MainWindowLogicTest, ExitFromTheTrayMenuAnsweredYesRemovesTheIconThenEnds) {
    load();
    boxes.answers = {base::BoxAnswer::Yes};
    platform.menu->choices = {9};
    // The question, the removal of the icon and the end all happen inside this press, so the tray
    // is already gone when mouse() returns and the release finds none.
    platform.mouse(tray::WM_RBUTTONDOWN);
    platform.mouse(tray::WM_RBUTTONUP);  // the rest of the click, after the end
    ASSERT_EQ(platform.calls.size(), 1u);
    EXPECT_EQ(platform.calls[0].message, tray::NIM_DELETE);
    EXPECT_TRUE(platform.menu->released);
    EXPECT_EQ(logic.tray(), nullptr);
    // Only the last call is compared, since the press itself recorded "normal" and "front" before
    // the exit ran.
    EXPECT_EQ(shell.calls.last(), QStringLiteral("end"));
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(MainWindowLogicTest, WithoutTheExitQuestionTheProgramEndsWithoutAsking) {
    load();
    logic.bUnLoadQues = false;  // what the calorie window does before it closes this one
    EXPECT_FALSE(logic.Form_QueryUnload());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("end")});
    ASSERT_EQ(platform.calls.size(), 1u);
    EXPECT_EQ(platform.calls[0].message, tray::NIM_DELETE);
}

TEST_F(MainWindowLogicTest, ExitQuestionIsNotAskedTwiceAtOnce) {
    load();
    // Runs while the first question is still open and closes the window again from inside it. The
    // inner call must refuse without a second box, leaving the single scripted answer to the outer
    // call.
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) {
        EXPECT_TRUE(logic.Form_QueryUnload()) << "a second close while the question is open waits";
    };
    boxes.answers = {base::BoxAnswer::Yes};
    EXPECT_FALSE(logic.Form_QueryUnload());
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(shell.calls.count(QStringLiteral("end")), 1);
}

TEST_F(MainWindowLogicTest, MinimizedWindowHidesOnlyWhenThereIsATray) {
    load();
    // False stands for a resize that is not a minimize and must do nothing, so the one "hide"
    // belongs to the second call.
    logic.Form_Resize(false);
    logic.Form_Resize(true);
    EXPECT_EQ(shell.calls, QStringList{QStringLiteral("hide")});
    EXPECT_TRUE(log.lines.isEmpty());

    shell.calls.clear();
    shell.hasTray = false;
    // Minimized twice, yet one log line is expected: the notice is given once and not at each
    // minimize.
    logic.Form_Resize(true);
    logic.Form_Resize(true);
    EXPECT_TRUE(shell.calls.isEmpty()) << "without a tray the window could not come back";
    EXPECT_EQ(log.lines, QStringList{QStringLiteral(
                             "Область уведомлений недоступна: окно остаётся на панели задач")});
}

TEST_F(MainWindowLogicTest, ConnectionEnablesItemsAndIgnoresAMissingTray) {
    logic.EnableMenuItem(base::kMenuItemOn, false);  // before Show_Tray: nothing to enable
    load();
    logic.EnableMenuItem(base::kMenuItemOn, false);
    logic.EnableMenuItem(base::kMenuItemOff, true);
    logic.EnableMenuItem(42, true);  // error 9 stays inside
    EXPECT_FALSE(item(4).enabled);
    EXPECT_TRUE(item(5).enabled);
}

}  // namespace
}  // namespace kormilus::main_window
