/*
 * Drives real Qt line edits with simulated keys and mouse clicks to check the numeric key filter
 * and the selection of the whole text on focus. Each test gets its own active window with a list
 * and two edits, turns an edit into a numeric box where it needs one, and then looks at the
 * resulting text or selection. The list serves as the place where the focus rests before it moves
 * to an edit.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "recipes/qt_numeric_box.h"

namespace kormilus::recipes {
namespace {

// The window is a member, so a QApplication must exist before the fixture is constructed.
class NumericBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        list = new QListWidget(&window);
        list->addItem("Борщ");
        box = new QLineEdit(&window);
        plain = new QLineEdit(&window);
        layout->addWidget(list);
        layout->addWidget(box);
        layout->addWidget(plain);
        window.show();
        window.activateWindow();
        // Widgets gain keyboard focus only in an active window. A failure here keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Owns the three widgets below through Qt's parent relation, so they must not be deleted
    // separately.
    QWidget window;
    QListWidget* list = nullptr;
    QLineEdit* box = nullptr;
    QLineEdit* plain = nullptr;
};

TEST_F(NumericBoxTest, TypedKeysAreFiltered) {
    makeNumericBox(box, true);
    box->setFocus();
    // The point, the blank, the letter and the minus are dropped one by one; the other keys still
    // arrive.
    QTest::keyClicks(box, "12.5 a-,/\\7");
    EXPECT_EQ(box->text(), "125,/\\7");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "125,/\\");
    // A Cyrillic letter and Escape are swallowed, Delete and the arrows work.
    QTest::keyClick(box, Qt::Key_Escape);
    // The letter travels as the event's text, as it has no key constant of its own here.
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("б"), Qt::NoModifier);
    EXPECT_EQ(box->text(), "125,/\\");
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(box->text(), "25,/\\");
}

TEST_F(NumericBoxTest, WithoutSeparatorsSlashesAreDropped) {
    makeNumericBox(plain, false);
    plain->setFocus();
    QTest::keyClicks(plain, "24/\\,5");
    EXPECT_EQ(plain->text(), "24,5");
}

// Filtering applies to keys, not to content: Ctrl+V passes as a key, so the letters it brings stay
// in the box.
TEST_F(NumericBoxTest, EnterReachesTheBoxAndPasteIsNotFiltered) {
    makeNumericBox(box, true);
    box->setFocus();
    QSignalSpy enter(box, &QLineEdit::returnPressed);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Enter);
    EXPECT_EQ(enter.count(), 2);

    QApplication::clipboard()->setText("abc");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "abc");
    // Cutting takes only selected text, so without this the box would keep its content.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->text(), "");
}

// The events are handed to the helper directly, never sent. Both V events carry the text "v", so
// the Control modifier has to decide; Shift, with no text, passes.
TEST_F(NumericBoxTest, JudgesControlLettersByTheirCode) {
    NumericBoxHelper* helper = makeNumericBox(box, true);
    const QKeyEvent ctrlV(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, "v");
    const QKeyEvent v(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, "v");
    const QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    const QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, "\b");
    const QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, "");
    const QKeyEvent keypad7(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, "7");
    EXPECT_TRUE(helper->acceptsKey(ctrlV));
    EXPECT_FALSE(helper->acceptsKey(v));
    EXPECT_FALSE(helper->acceptsKey(escape));
    EXPECT_TRUE(helper->acceptsKey(backspace));
    EXPECT_TRUE(helper->acceptsKey(shift));
    EXPECT_TRUE(helper->acceptsKey(keypad7));
}

TEST_F(NumericBoxTest, FocusByMouseSelectsTheWholeText) {
    makeNumericBox(box, true);
    box->setText("250");
    // The box must start without focus, or the click would bring no focus change.
    list->setFocus();
    ASSERT_FALSE(box->hasFocus());
    // The press that gives the focus also puts the cursor where it lands.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
    ASSERT_TRUE(box->hasFocus());
    // Waits because the selection may arrive only after the click has been handled.
    EXPECT_TRUE(QTest::qWaitFor([this] { return box->selectedText() == "250"; }, 2000))
        << box->selectedText().toStdString();
    // Typing replaces the selection, giving 3 and not 250 with a digit inserted.
    QTest::keyClicks(box, "3");
    EXPECT_EQ(box->text(), "3");
}

TEST_F(NumericBoxTest, FocusByProgramSelectsTheWholeText) {
    makeNumericBox(box, true);
    box->setText("150/50");
    box->setCursorPosition(2);
    list->setFocus();
    // QLineEdit selects everything by itself on Tab focus; this reason leaves that to the helper.
    box->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([this] { return box->selectedText() == "150/50"; }, 2000))
        << box->selectedText().toStdString();
}

TEST_F(NumericBoxTest, SelectAllTextLeavesOtherControlsAlone) {
    list->setFocus();
    list->setCurrentRow(0);
    SelectAllTextOfFocus();
    EXPECT_EQ(list->currentRow(), 0);
    // A box without the helper is a text box all the same.
    plain->setText("12");
    plain->setFocus();
    // Clears any selection, so the one found below comes from the call.
    plain->deselect();
    SelectAllTextOfFocus();
    EXPECT_EQ(plain->selectedText(), "12");
}

}  // namespace
}  // namespace kormilus::recipes
