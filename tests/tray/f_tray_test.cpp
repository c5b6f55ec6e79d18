/*
 * Drives the tray component against a fake platform that records the icon messages and stands for
 * the popup menu, while a second recorder lists the events raised. The first tests follow the
 * component's life: Initialise adds the icon and creates the menu, setters and menu calls change
 * them, mouse messages and choices come back as events, and Unload or the destructor takes the
 * icon away. The later ones cover the two menu roads: the owner's ShowMenu waits for a choice, or
 * the host draws the menu and nothing may wait. Menu items are numbered from 1.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/fake_tray_platform.h"
#include "tray/f_tray.h"

namespace kormilus::tray {
namespace {

using testing::FakeTrayPlatform;
using testing::RecordingTrayEvents;

// Reads at most 64 bytes, so a tip without a terminator cannot run past the array. The bytes are
// taken as Latin-1, so this suits ASCII tips only: the 0xD1 of a Cyrillic "С" would come out as
// "Ñ".
QString tipOf(const NotifyIconData& record) {
    return QString::fromLatin1(record.szTip.data(), int(strnlen(record.szTip.data(), 64)));
}

// The tray is declared last and so destroyed first, while the platform and the event sink it
// refers to still exist. Initialise is left to each test, because some count the messages from the
// very first.
class TrayTest : public ::testing::Test {
protected:
    TrayTest() : tray(platform, &events) {}

    // The menu of the main window in miniature: two items share the key "on".
    void addItems() {
        // Gives item 1 "about", 2 the separator, 3 "feat", 4 and 5 "on". After caption and key
        // come the default mark, item data, parent, icon, checked and enabled, so only item 3 is
        // default and all start enabled and unchecked.
        tray.AddMenuItem(QStringLiteral("О программе..."), QStringLiteral("about"), false, 0, 0, -1,
                         false, true);
        tray.AddMenuItem(QStringLiteral("-"), QString(), false, 0, 0, -1, false, true);
        tray.AddMenuItem(QStringLiteral("Настройки"), QStringLiteral("feat"), true, 0, 0, -1, false,
                         true);
        tray.AddMenuItem(QStringLiteral("Включить"), QStringLiteral("on"), false, 0, 0, -1, false,
                         true);
        tray.AddMenuItem(QStringLiteral("Ещё раз"), QStringLiteral("on"), false, 0, 0, -1, false,
                         true);
    }

    FakeTrayPlatform platform;
    RecordingTrayEvents events;
    fTray tray;
};

TEST_F(TrayTest, InitialiseAddsTheIconWithTheWholeRecordAndCreatesTheMenu) {
    platform.description = QStringLiteral("desc");
    tray.Initialise(0xBEEF);

    ASSERT_EQ(platform.calls.size(), 1u);
    const auto& [message, record] = platform.calls[0];
    EXPECT_EQ(message, NIM_ADD);
    // Six four-byte fields make 24 bytes, and the 64-byte tip brings the record to 88.
    EXPECT_EQ(record.cbSize, 88u);
    EXPECT_EQ(record.hWnd, FakeTrayPlatform::kHiddenWindow);
    EXPECT_EQ(record.uID, FakeTrayPlatform::kOwnIcon);
    EXPECT_EQ(record.hIcon, FakeTrayPlatform::kOwnIcon);
    // 7 is NIF_MESSAGE (1), NIF_ICON (2) and NIF_TIP (4) together: the adding message has to
    // deliver every field.
    EXPECT_EQ(record.uFlags, 7u);
    EXPECT_EQ(record.uCallbackMessage, 0x200u);
    EXPECT_EQ(tipOf(record), QStringLiteral("desc"));
    ASSERT_TRUE(platform.menu);
    EXPECT_EQ(platform.menu->owner, 0xBEEFu);
    EXPECT_EQ(tray.ownerWindow(), 0xBEEFu);

    tray.Initialise(0xBEEF);  // once only: no second icon, no second menu
    EXPECT_EQ(platform.calls.size(), 1u);
    EXPECT_EQ(platform.menusCreated, 1);
}

TEST_F(TrayTest, EachChangeSendsTheRecordWithOnlyItsOwnFlagAndUnchangedValuesSendNothing) {
    tray.Initialise(1);
    tray.setIconHandle(0x99);
    tray.setIconHandle(0x99);
    tray.setToolTip(QStringLiteral("Сервер рецептур :: 1.0.0"));
    tray.setToolTip(QStringLiteral("Сервер рецептур :: 1.0.0"));
    // Going back to the first icon is a change too, as 0x99 is current by now. Five setter calls,
    // two of them repeats, thus send three records after the NIM_ADD.
    tray.setIconHandle(FakeTrayPlatform::kOwnIcon);

    ASSERT_EQ(platform.calls.size(), 4u);
    const NotifyIconData& icon = platform.calls[1].record;
    EXPECT_EQ(platform.calls[1].message, NIM_MODIFY);
    EXPECT_EQ(icon.uFlags, NIF_ICON);
    EXPECT_EQ(icon.hIcon, 0x99u);
    EXPECT_EQ(icon.uID, FakeTrayPlatform::kOwnIcon) << "the shell finds the icon by its first id";

    const NotifyIconData& tip = platform.calls[2].record;
    EXPECT_EQ(platform.calls[2].message, NIM_MODIFY);
    EXPECT_EQ(tip.uFlags, NIF_TIP);
    // The tip message still carries the current icon: the record is kept from call to call, and
    // uFlags alone tells which field is meant.
    EXPECT_EQ(tip.hIcon, 0x99u);
    // The record carries the tip in Windows-1251: "С" is 0xD1.
    EXPECT_EQ(uchar(tip.szTip[0]), 0xD1);
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Сервер рецептур :: 1.0.0"));

    EXPECT_EQ(platform.calls[3].record.uFlags, NIF_ICON);
    EXPECT_EQ(tray.IconHandle(), FakeTrayPlatform::kOwnIcon);
}

// The tip field has 64 bytes and the last must stay zero, which leaves 63 for text. The limit
// counts bytes after encoding, so the cases mix ASCII, Cyrillic and a character the code page
// lacks.
TEST_F(TrayTest, ToolTipIsCutToSixtyThreeWindows1251Bytes) {
    struct Case {
        QString text;
        QString shown;
    };
    const QString cyrillic70 = QString(70, QChar(u'Ж'));
    const Case cases[] = {
        {QString(63, u'a'), QString(63, u'a')},
        {QString(64, u'a'), QString(63, u'a')},
        {cyrillic70, cyrillic70.left(63)},  // one byte per letter in the code page
        // A character the code page lacks still takes one byte, as "?".
        {QStringLiteral("中") + QString(70, u'b'), QStringLiteral("?") + QString(62, u'b')},
        {QString(), QString()},
    };
    tray.Initialise(1);
    for (const Case& c : cases) {
        tray.setToolTip(c.text);
        EXPECT_EQ(tray.ToolTip(), c.shown) << c.text.toStdString();
        // The second case is cut to the tip already set, so it need not send a new record; the
        // last one sent must be terminated all the same.
        EXPECT_EQ(platform.calls.back().record.szTip[63], '\0');
    }
    // A text that differs from the current one only past what fits changes nothing.
    const std::size_t before = platform.calls.size();
    tray.setToolTip(QString(63, u'x') + QStringLiteral("1"));
    tray.setToolTip(QString(63, u'x') + QStringLiteral("2"));
    // The tip is empty before these two calls. The first sends 63 times "x"; the second is cut to
    // the same 63 letters and so sends nothing.
    EXPECT_EQ(platform.calls.size(), before + 1);
}

// The return value is the new item's number, counted from 1, or 0 when the menu refuses the item.
// Unusual values such as 42 and a checked but disabled item would show up arguments that were
// swapped on the way.
TEST_F(TrayTest, AddMenuItemPassesItsArgumentsAndSetsTheDefaultOnlyWhenAsked) {
    tray.Initialise(1);
    EXPECT_EQ(tray.AddMenuItem(QStringLiteral("Настройки"), QStringLiteral("feat"), true, 42, 0, -1,
                               true, false),
              1);
    EXPECT_EQ(tray.AddMenuItem(QStringLiteral("-"), QString(), false, 0, 0, -1, false, true), 2);
    const auto& first = platform.menu->at(1);
    EXPECT_EQ(first.caption, QStringLiteral("Настройки"));
    EXPECT_EQ(first.secondText, QString());
    EXPECT_EQ(first.itemData, 42);
    EXPECT_EQ(first.parentIndex, 0);
    EXPECT_EQ(first.iconIndex, -1);
    EXPECT_TRUE(first.checked);
    EXPECT_FALSE(first.enabled);
    EXPECT_EQ(first.key, QStringLiteral("feat"));
    EXPECT_TRUE(first.isDefault);
    EXPECT_FALSE(platform.menu->at(2).isDefault);

    platform.menu->refuseNextAdd = true;
    EXPECT_EQ(
        tray.AddMenuItem(QStringLiteral("x"), QStringLiteral("x"), true, 0, 0, -1, false, true), 0);
    // The refused item leaves no trace: the count stays at the two added before.
    EXPECT_EQ(tray.PopupMenuObject()->itemCount(), 2);
}

TEST_F(TrayTest, ItemsAreAddressedByNumberNumericTextOrFirstEqualKey) {
    tray.Initialise(1);
    addItems();
    tray.setChecked(QStringLiteral("on"), true);
    EXPECT_TRUE(platform.menu->at(4).checked);
    EXPECT_FALSE(platform.menu->at(5).checked) << "the first item with the key wins";
    tray.setChecked(5, true);
    EXPECT_TRUE(tray.Checked(5));
    // No item has the key "4", so the text must have been taken as a number. Item 4 was checked
    // through its key above, which makes the change to false visible.
    tray.setChecked(QStringLiteral("4"), false);
    EXPECT_FALSE(tray.Checked(4));
    EXPECT_TRUE(tray.Default(QStringLiteral("feat")));
    // A floating-point value with no fraction addresses an item as well: 3.0 is item 3, "feat".
    EXPECT_TRUE(tray.Default(3.0));
    EXPECT_FALSE(tray.Default(QStringLiteral("about")));
    // The separator's empty key is a key like any other.
    EXPECT_FALSE(tray.Checked(QString()));
}

TEST_F(TrayTest, BadIndexOrKeyRaisesErrorNineAndChangesNothing) {
    tray.Initialise(1);
    addItems();
    // With five items the valid numbers are 1 to 5, so 0 and 6 test both edges. The text "0" is
    // numeric yet out of range, and the unknown keys must fail like a bad number instead of
    // falling back to some item.
    const std::vector<std::function<void()>> calls = {
        [&] { tray.EnableMenuItem(0, false); },
        [&] { tray.EnableMenuItem(6, false); },
        [&] { tray.EnableMenuItem(-1, false); },
        [&] { tray.RemoveMenuItem(0); },
        [&] { tray.RemoveMenuItem(6); },
        [&] { tray.setChecked(0, true); },
        [&] { tray.setChecked(6, true); },
        [&] { tray.setChecked(QStringLiteral("ON"), true); },  // keys are compared exactly
        [&] { tray.Checked(QStringLiteral("nothing")); },
        [&] { tray.setDefault(QStringLiteral("0"), true); },
        [&] { tray.Default(1e12); },  // beyond the 32-bit range
        [&] { tray.Default(QStringLiteral("close")); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        try {
            calls[i]();
            // ADD_FAILURE throws nothing itself, so the loop goes on and one run names every call
            // that failed to raise.
            ADD_FAILURE() << "call " << i << " raised nothing";
        } catch (const TrayError& error) {
            EXPECT_EQ(error.number(), 9) << "call " << i;
        }
    }
    // Several of the calls would have disabled, checked or removed an item. Five items, all
    // enabled and unchecked, with item 3 still the default, show that each call checks its
    // argument before it acts.
    ASSERT_EQ(platform.menu->items.size(), 5u);
    for (const auto& item : platform.menu->items) {
        EXPECT_TRUE(item.enabled);
        EXPECT_FALSE(item.checked);
    }
    EXPECT_TRUE(platform.menu->at(3).isDefault);
}

TEST_F(TrayTest, EnableAndRemoveAddressValidItems) {
    tray.Initialise(1);
    addItems();
    tray.EnableMenuItem(4, false);
    EXPECT_FALSE(platform.menu->at(4).enabled);
    tray.EnableMenuItem(4, true);
    EXPECT_TRUE(platform.menu->at(4).enabled);
    tray.RemoveMenuItem(1);
    ASSERT_EQ(platform.menu->items.size(), 4u);
    // Removing item 1 moves "feat" from 3 to 2. The key still finds it, while number 5 has fallen
    // out of the range.
    EXPECT_EQ(tray.Default(QStringLiteral("feat")), true);
    EXPECT_THROW(tray.EnableMenuItem(5, true), TrayError);
}

TEST_F(TrayTest, ShowMenuRaisesMenuClickOnlyForAChoice) {
    tray.Initialise(1);
    addItems();
    // One entry is used up by each ShowMenu: 3 and 2 are choices, 0 and -1 both stand for a menu
    // closed without one.
    platform.menu->choices = {3, 0, -1, 2};
    for (int i = 0; i < 4; ++i) tray.ShowMenu();

    EXPECT_EQ(events.events,
              QStringList({QStringLiteral("menu 3 feat"), QStringLiteral("menu 2 ")}))
        << "a dismissed menu raises nothing; a chosen separator has an empty key";
    ASSERT_EQ(platform.menu->shown.size(), 4u);
    const auto& shown = platform.menu->shown[0];
    EXPECT_EQ(shown.x, 640);
    EXPECT_EQ(shown.y, 470);
    EXPECT_EQ(shown.flags, 0);
    EXPECT_TRUE(shown.returnChoice);
    // The hidden window is brought forward once per ShowMenu, whether or not a choice follows,
    // hence four entries.
    EXPECT_EQ(platform.foreground, std::vector<quint32>(4, FakeTrayPlatform::kHiddenWindow));
}

// The Menu key in one of the owner's windows: the menu opens at the control
// with the focus, not at the pointer, and no window is brought forward, or the
// focus would not come back to the window the key was pressed in.
TEST_F(TrayTest, ShowMenuAtOpensAtThePointWithoutTheForegroundAndReportsTheChoice) {
    tray.Initialise(1);
    addItems();
    // The first opening chooses item 3, the second is dismissed, so both points are recorded but
    // only one event is raised.
    platform.menu->choices = {3, 0};
    tray.ShowMenuAt({200, 300});
    tray.ShowMenuAt({5, 6});
    EXPECT_EQ(events.events, QStringList{QStringLiteral("menu 3 feat")});
    ASSERT_EQ(platform.menu->shown.size(), 2u);
    EXPECT_EQ(platform.menu->shown[0].x, 200);
    EXPECT_EQ(platform.menu->shown[0].y, 300);
    EXPECT_EQ(platform.menu->shown[1].x, 5);
    EXPECT_TRUE(platform.foreground.empty());
}

TEST_F(TrayTest, MouseMessagesBecomeEventsByTheTable) {
    struct Case {
        quint32 message;
        const char* event;  // nullptr: ignored
    };
    // The values are the Windows mouse messages from WM_MOUSEMOVE (0x200) to WM_MBUTTONDBLCLK
    // (0x209). Left is reported as button 1 and right as button 2; the middle button's three
    // messages, and values below the range, raise nothing.
    const Case cases[] = {
        {0x200, "move"},   {0x201, "down 1"}, {0x202, "up 1"},  {0x203, "dbl 1"},
        {0x204, "down 2"}, {0x205, "up 2"},   {0x206, "dbl 2"}, {0x207, nullptr},
        {0x208, nullptr},  {0x209, nullptr},  {0, nullptr},     {0x1FF, nullptr},
    };
    tray.Initialise(1);
    for (const Case& c : cases) {
        // Cleared for each row, so that an ignored message has to leave an empty list and cannot
        // pass on an earlier event.
        events.events.clear();
        platform.mouse(c.message);
        const QStringList expected =
            c.event ? QStringList{QString::fromLatin1(c.event)} : QStringList{};
        EXPECT_EQ(events.events, expected) << std::hex << c.message;
    }
}

TEST_F(TrayTest, UnloadRemovesTheIconOnceReleasesTheMenuAndSilencesTheIcon) {
    tray.Initialise(1);
    tray.setToolTip(QStringLiteral("tip"));
    tray.Unload();
    // The three are the add, the tip and the delete. The delete repeats the id given at the add,
    // by which the icon is found.
    ASSERT_EQ(platform.calls.size(), 3u);
    EXPECT_EQ(platform.calls[2].message, NIM_DELETE);
    EXPECT_EQ(platform.calls[2].record.uID, FakeTrayPlatform::kOwnIcon);
    EXPECT_EQ(tipOf(platform.calls[2].record), QStringLiteral("tip"));
    EXPECT_TRUE(platform.menu->released);
    EXPECT_EQ(tray.PopupMenuObject(), nullptr);

    // After Unload each of these calls must do nothing, the second Unload included. Only
    // addressing an item raises an error, since there is no menu left to hold it.
    platform.mouse(0x204);
    tray.ShowMenu();
    tray.setToolTip(QStringLiteral("later"));
    tray.Unload();
    EXPECT_TRUE(events.events.isEmpty());
    EXPECT_EQ(platform.calls.size(), 3u) << "nothing is sent for an icon that is gone";
    EXPECT_THROW(tray.EnableMenuItem(1, true), TrayError);
}

TEST(TrayLifetimeTest, DestroyingTheComponentRemovesItsIcon) {
    FakeTrayPlatform platform;
    {
        // The inner scope ends the component before the platform, as its destructor still has to
        // send the delete message and release the menu. It is built without an event sink, so that
        // argument is optional.
        fTray tray(platform);
        tray.Initialise(1);
    }
    ASSERT_EQ(platform.calls.size(), 2u);
    EXPECT_EQ(platform.calls[1].message, NIM_DELETE);
    EXPECT_TRUE(platform.menu->released);
    platform.mouse(0x204);  // no component listens any more
}

TEST_F(TrayTest, OwnerMayUnloadFromInsideTheMenuOrItsChoice) {
    tray.Initialise(1);
    addItems();
    // The command of the chosen item ends the program: the component unloads
    // inside MenuClick, then the mouse-up of the same click arrives.
    events.onMenuClick = [&](int, const QString&) { tray.Unload(); };
    platform.menu->choices = {1};
    // MenuClick runs inside ShowMenu, so the menu is already gone when the handler returns, and
    // ShowMenu must finish without it. The mouse-up that follows adds no event.
    tray.ShowMenu();
    platform.mouse(0x205);
    EXPECT_EQ(events.events, QStringList{QStringLiteral("menu 1 about")});

    // An unload while the menu is still open (a nested event loop) releases the
    // menu only after it has returned, and no choice is reported then.
    fTray second(platform, &events);
    second.Initialise(1);
    second.AddMenuItem(QStringLiteral("x"), QStringLiteral("x"), false, 0, 0, -1, false, true);
    // Since the second Initialise, platform.menu is the menu of the second component. Choice 1 is
    // valid there, so the empty event list below comes from the unload alone.
    platform.menu->choices = {1};
    platform.menu->whileShown = [&] { second.Unload(); };
    events.events.clear();
    second.ShowMenu();
    EXPECT_TRUE(platform.menu->released);
    EXPECT_TRUE(events.events.isEmpty());
}

}  // namespace
}  // namespace kormilus::tray

namespace kormilus::tray {
namespace {

// The toolkit's choice of host, and the menu road that follows from it.
TEST(MenuRoadTest, TheHostAtTheFirstQueryDecidesWhoShowsTheMenu) {
    struct Case {
        bool statusNotifierHost;
        bool x11;
        TrayHost host;
        MenuRoad road;
    };
    // A StatusNotifier host wins whether or not X11 is there, as the first two rows show. X11
    // counts only without one, and the road turns on that host alone: XEmbed and None both leave
    // the menu to the owner.
    const Case cases[] = {
        {true, true, TrayHost::StatusNotifier, MenuRoad::HostDraws},   // Xfce, Plasma on X11
        {true, false, TrayHost::StatusNotifier, MenuRoad::HostDraws},  // waybar, swaybar
        {false, true, TrayHost::XEmbed, MenuRoad::OwnerShows},         // trayer, or none yet
        {false, false, TrayHost::None, MenuRoad::OwnerShows},          // Wayland without a host
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "host " << c.statusNotifierHost << " x11 " << c.x11);
        EXPECT_EQ(trayHostFor(c.statusNotifierHost, c.x11), c.host);
        EXPECT_EQ(menuRoadFor(c.host), c.road);
    }
}

// Takes the host as a parameter so that a derived fixture can run the same menu on another one; by
// itself it uses StatusNotifier.
class HostDrawnMenuTest : public ::testing::Test {
protected:
    explicit HostDrawnMenuTest(TrayHost host = TrayHost::StatusNotifier) {
        // Set before Initialise, so the component meets this host however early it asks.
        platform.host = host;
        tray.Initialise(7);
        // Gives 1 "about", 2 a separator with an empty key, 3 "feat" and 4 "on". The empty string
        // is turned into the caption "-", and no item is the default.
        for (const char* key : {"about", "", "feat", "on"}) {
            tray.AddMenuItem(*key ? QString::fromLatin1(key) : QStringLiteral("-"),
                             QString::fromLatin1(key), false, 0, 0, -1, false, true);
        }
    }
    FakeTrayPlatform platform;
    RecordingTrayEvents events;
    fTray tray{platform, &events};
};

TEST_F(HostDrawnMenuTest, OpeningIsTheRightClickAndShowMenuNeitherShowsNorWaits) {
    EXPECT_EQ(tray.menuRoad(), MenuRoad::HostDraws);
    // The owner's mouse-down calls ShowMenu, as on every host.
    events.onMouseDown = [&](int) { tray.ShowMenu(); };
    // The host opening its menu reaches the owner as a right click, down and up. The handler's
    // ShowMenu then has to hold back, or two menus would be open at once.
    platform.hostOpensMenu();
    EXPECT_EQ(events.events, QStringList({"down 2", "up 2"}));
    EXPECT_TRUE(platform.menu->shown.empty()) << "the host draws the menu; nothing of ours opens";
    EXPECT_TRUE(platform.menu->poppedUp.empty());
    EXPECT_TRUE(platform.foreground.empty());
}

TEST_F(HostDrawnMenuTest, AHostThatDrawsNoMenuGetsOursWithoutWaiting) {
    // swaybar calls ContextMenu, which Qt reports as a right click on the icon.
    events.onMouseDown = [&](int) { tray.ShowMenu(); };
    platform.cursor = {12, 14};
    // The same right click as before, but with no host menu opening around it. That is what tells
    // ShowMenu to pop up the component's own menu.
    platform.mouse(WM_RBUTTONDOWN);
    platform.mouse(WM_RBUTTONUP);
    EXPECT_TRUE(platform.menu->shown.empty()) << "nothing may wait inside the host's call";
    // One entry at the pointer set above: the button-down opens the menu and the button-up must
    // not open another.
    ASSERT_EQ(platform.menu->poppedUp.size(), 1u);
    EXPECT_EQ(platform.menu->poppedUp[0].x, 12);
    EXPECT_EQ(platform.menu->poppedUp[0].y, 14);
    // The choice comes later, as a separate event, because popping up returned at once. Item 4
    // gives "menu 4 on" after both mouse events.
    platform.hostChooses(4);
    EXPECT_EQ(events.events, QStringList({"down 2", "up 2", "menu 4 on"}));
}

TEST_F(HostDrawnMenuTest, ShowMenuAtPopsOurMenuUpAtThePointEvenWhileTheHostOpensIts) {
    platform.hostOpensMenu();  // the host's own menu opening leaves ours free
    // Unlike ShowMenu in the host's opening click, this call is an explicit request for a menu at
    // a point, so it is not held back.
    tray.ShowMenuAt({30, 40});
    EXPECT_TRUE(platform.menu->shown.empty()) << "nothing waits on this road";
    ASSERT_EQ(platform.menu->poppedUp.size(), 1u);
    EXPECT_EQ(platform.menu->poppedUp[0].x, 30);
    EXPECT_EQ(platform.menu->poppedUp[0].y, 40);
    platform.hostChooses(3);
    EXPECT_EQ(events.events.back(), QStringLiteral("menu 3 feat"));
}

TEST_F(HostDrawnMenuTest, TheHostsChoiceRaisesMenuClickWithIndexAndKey) {
    platform.hostChooses(3);
    platform.hostChooses(2);  // a separator, should a host let it be chosen
    platform.hostChooses(0);  // no such items: nothing
    // The menu has items 1 to 4, so 0 and 5 lie just outside it. A late or wrong number from the
    // host is dropped without an error, whereas the owner's own calls raise one.
    platform.hostChooses(5);
    EXPECT_EQ(events.events, QStringList({"menu 3 feat", "menu 2 "}));

    // The command may unload the component; a choice still queued then is dropped.
    events.events.clear();
    events.onMenuClick = [&](int, const QString&) { tray.Unload(); };
    platform.hostChooses(4);
    // The first choice has unloaded the component inside its handler, so neither this one nor the
    // opening after it may raise anything.
    platform.hostChooses(4);
    platform.hostOpensMenu();
    EXPECT_EQ(events.events, QStringList{"menu 4 on"});
}

// Same menu and recorders as the base fixture; only the host differs, which switches the road to
// OwnerShows.
class XEmbedMenuTest : public HostDrawnMenuTest {
protected:
    XEmbedMenuTest() : HostDrawnMenuTest(TrayHost::XEmbed) {}
};

TEST_F(XEmbedMenuTest, OnlyTheOwnersShowMenuOpensTheMenuThere) {
    EXPECT_EQ(tray.menuRoad(), MenuRoad::OwnerShows);
    // Signals of a host-drawn menu have no meaning on this road and must not reach the owner, even
    // though item 3 exists.
    platform.hostOpensMenu();
    platform.hostChooses(3);
    EXPECT_TRUE(events.events.isEmpty()) << "no host draws the menu here";
    // Queued for the waiting ShowMenu, which returns the choice itself, so the event is there as
    // soon as the call ends.
    platform.menu->choices.push_back(4);
    tray.ShowMenu();
    EXPECT_EQ(platform.menu->shown.size(), 1u);
    EXPECT_EQ(events.events, QStringList{"menu 4 on"});
}

}  // namespace
}  // namespace kormilus::tray
