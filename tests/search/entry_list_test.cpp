#include "search/entry_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "support/widgets/tooltips.h"

namespace kormilus::search {
namespace {

// A shown window with a text box and the list, the text box holding the focus.
struct Window {
    QWidget window;
    QLineEdit* other = new QLineEdit(&window);
    EntryList* list = new EntryList(&window);

    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(list);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
    void fill(const QStringList& entries) {
        list->clear();
        for (const QString& entry : entries) list->addItem(entry);
    }
};

const QStringList kSoups = {QStringLiteral("Борщ"), QStringLiteral("Суп"),
                            QStringLiteral("Кислые щи")};

// The list gets the focus with nothing selected: Qt would make the first entry
// current by itself. No click may come of it (it would send a request the user
// never made), and the first arrow key then selects the first entry.
TEST(EntryListTest, GainingFocusSelectsNothing) {
    Window w;
    w.fill(kSoups);
    QSignalSpy clicks(w.list, &EntryList::Click);
    w.list->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(w.list->ListIndex(), -1);
    QTest::keyClick(w.list, Qt::Key_Down);
    EXPECT_EQ(w.list->ListIndex(), 0);
    EXPECT_EQ(clicks.count(), 1);
}

// One click per change of the selection, whoever makes it; none for selecting
// the selected entry again, none for emptying the list.
TEST(EntryListTest, OneClickPerChangeByProgramKeyOrMouse) {
    Window w;
    w.fill(kSoups);
    QSignalSpy clicks(w.list, &EntryList::Click);
    w.list->setListIndex(1);
    EXPECT_EQ(clicks.count(), 1) << "before setListIndex returns";
    w.list->setListIndex(1);
    EXPECT_EQ(clicks.count(), 1);
    w.list->setFocus();
    QTest::keyClick(w.list, Qt::Key_Down);
    EXPECT_EQ(w.list->ListIndex(), 2);
    EXPECT_EQ(clicks.count(), 2);
    const QRect first = w.list->visualRect(w.list->model()->index(0, 0));
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(w.list->ListIndex(), 0);
    EXPECT_EQ(clicks.count(), 3);
    // Ctrl+click on the selected entry would empty a Qt list; a list box keeps it.
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
    EXPECT_EQ(w.list->ListIndex(), 0);
    EXPECT_EQ(clicks.count(), 3);
    w.list->clear();
    EXPECT_EQ(w.list->ListIndex(), -1);
    EXPECT_EQ(clicks.count(), 3);
}

// Entries added one by one reach the view in one batch, but every read sees
// them at once, and the view shows them without anyone reading.
TEST(EntryListTest, AddedEntriesAreSeenAtOnceAndShownAfterwards) {
    Window w;
    w.fill(kSoups);
    EXPECT_EQ(w.list->ListCount(), 3);
    EXPECT_EQ(w.list->List(2), QStringLiteral("Кислые щи"));
    EXPECT_EQ(w.list->findEntry(QStringLiteral("щи"), 0, +1), 2);
    w.list->addItem(QStringLiteral("Щи"));
    QApplication::processEvents();
    EXPECT_EQ(w.list->model()->rowCount(), 4);
    w.list->setEntries({QStringLiteral("<b>Рагу</b>")});
    EXPECT_EQ(w.list->model()->data(w.list->model()->index(0, 0), Qt::DisplayRole).toString(),
              QStringLiteral("<b>Рагу</b>"));
}

// An entry cut at the list's edge shows its whole text when the mouse rests on
// it, exactly as it stands even when it looks like markup; one that fits, and
// the empty space below the entries, show none.
TEST(EntryListTest, CutEntryShowsItsWholeTextAsItsTooltip) {
    Window w;
    w.list->setFixedWidth(260);
    const QString longName = QStringLiteral("Котлета рубленая из говядины с гарниром");
    const QString markup = QStringLiteral("<b>Борщ</b> со сметаной и зеленью, порция");
    w.fill({QStringLiteral("Борщ"), longName, markup});
    QApplication::processEvents();
    const auto hoverRow = [&](int row) {
        const QRect rect = w.list->visualRect(w.list->model()->index(row, 0));
        testing::hover(w.list->viewport(), rect.center());
        return testing::shownToolTip();
    };
    EXPECT_EQ(hoverRow(1), longName);
    EXPECT_EQ(hoverRow(0), std::nullopt) << "an entry that fits has no tooltip";
    EXPECT_EQ(hoverRow(2), markup) << "the tooltip shows the text, not its markup";
    testing::hover(w.list->viewport(), {10, w.list->viewport()->height() - 3});
    EXPECT_EQ(testing::shownToolTip(), std::nullopt);

    // A name of megabytes: the tip holds its beginning and its length.
    const QString huge(3 * 1024 * 1024, u'щ');
    w.fill({huge});
    QApplication::processEvents();
    const std::optional<QString> tip = hoverRow(0);
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->startsWith(QString(100, u'щ')));
    EXPECT_TRUE(
        tip->endsWith(QStringLiteral("(показано начало, всего символов: %1)").arg(huge.size())));
    EXPECT_LT(tip->size(), 4000);
    QToolTip::hideText();
}

// Both lists hold a selection; only the one with the keyboard focus shows it
// in the active highlight, and the other's stays plainly apart from it.
TEST(EntryListTest, OnlyTheFocusedListShowsTheActiveHighlight) {
    Window w;
    auto* second = new EntryList(&w.window);
    w.window.layout()->addWidget(second);
    w.fill(kSoups);
    second->setEntries(kSoups);
    w.list->setListIndex(0);
    second->setListIndex(0);
    const QColor active = w.list->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor inactive = w.list->palette().color(QPalette::Inactive, QPalette::Highlight);
    const auto apart = [](const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                         std::abs(a.blue() - b.blue())});
    };
    EXPECT_GE(apart(active, inactive), 48);
    // The background of the selected row, right of its text (the style shades
    // the highlight a little).
    const auto selectionColour = [](EntryList* list) {
        const QRect row = list->visualRect(list->model()->index(0, 0));
        return list->viewport()->grab().toImage().pixelColor(list->viewport()->width() - 4,
                                                             row.center().y());
    };
    for (EntryList* focused : {w.list, second}) {
        EntryList* other = focused == w.list ? second : w.list;
        focused->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(focused->hasFocus());
        EXPECT_LE(apart(selectionColour(focused), active), 8);
        EXPECT_LE(apart(selectionColour(other), inactive), 8);
    }
    w.other->setFocus();
    QApplication::processEvents();
    EXPECT_LE(apart(selectionColour(w.list), inactive), 8) << "no list has the focus";
    EXPECT_LE(apart(selectionColour(second), inactive), 8);
}

TEST(EntryListTest, KeysMapToSearchCodes) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::optional<char16_t> expected;
    };
    const Case cases[] = {
        {Qt::Key_Escape, {}, QStringLiteral("\x1b"), kKeyEscape},
        {Qt::Key_Backspace, {}, QStringLiteral("\b"), kKeyBackspace},
        {Qt::Key_Backspace, Qt::ControlModifier, QString(), kKeyCtrlBackspace},
        {Qt::Key_unknown, {}, QStringLiteral("щ"), u'щ'},
        {Qt::Key_unknown, Qt::ShiftModifier, QStringLiteral("Щ"), u'Щ'},
        {Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"), std::nullopt},
        {Qt::Key_unknown, Qt::AltModifier, QStringLiteral("м"), std::nullopt},
        {Qt::Key_Down, {}, QString(), std::nullopt},
        {Qt::Key_Delete, {}, QStringLiteral("\x7f"), std::nullopt},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_EQ(searchCharacter(event), c.expected) << int(c.key) << " " << qPrintable(c.text);
    }
    EXPECT_EQ(searchKeyCode(QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, {})), kKeyCodeDown);
    EXPECT_EQ(searchKeyCode(QKeyEvent(QEvent::KeyRelease, Qt::Key_Up, {})), kKeyCodeUp);
    EXPECT_EQ(searchKeyCode(QKeyEvent(QEvent::KeyRelease, Qt::Key_Left, {})), 0);
}

}  // namespace
}  // namespace kormilus::search
