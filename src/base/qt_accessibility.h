#pragma once

#include <QAccessible>
#include <QString>

class QAbstractItemView;
class QComboBox;
class QEvent;
class QObject;
class QPoint;
class QWidget;

// What every window of the program does for assistive technology and for
// keyboard users, beyond what the widgets do by themselves.
namespace kormilus::base {

// Assistive technology sees the top-level window as a frame with its caption
// as its name (a plain top-level widget would be an unnamed filler).
void presentAsFrame(QWidget* window);

// Assistive technology names the combo box by its accessible name (the
// caption of its label) and reads its chosen entry as its value and its text;
// left to itself the toolkit names a combo box by its entry, so an empty box
// has no name. Its list is named the same. A new entry chosen while the box
// is closed and has the focus is announced.
void nameComboBox(QComboBox* box, const QString& name);

// Makes a screen reader say the text now, wherever the focus is: a hidden
// object of the window with the notification role is shown with the text as
// its name. With Qt 6.4 and Orca 43 this is the one road that is spoken: a
// changed description or name reaches the reader without its text (the bridge
// sends the object instead), and a changed label is never read. The reader
// says its word for the role first.
void announce(QWidget* window, const QString& text);

// Assistive technology hears of the view's current entry as the focused one,
// once the view's own focus has been told: a view taking the focus otherwise
// names only itself and its count.
void announceCurrentEntry(QAbstractItemView* view);

// The Menu key and Shift+F10 in the window open the tray menu (the owner of
// the tray watches for them with isTrayMenuKey): on a classic tray the icon
// takes no focus, and some commands are in that menu only.
void offerTrayMenuKeys(QWidget* window);
// True for the Menu key or Shift+F10 pressed in a window that offers the tray
// menu, outside any popup; the point is where the menu opens: the middle of
// the control that has the focus, on the screen.
bool isTrayMenuKey(QObject* watched, QEvent* event, QPoint* at);

// The text an accessible object offers to read, read-only: no selection and no
// caret of its own. The object gives wholeText; lines are separated by "\n".
class ReadOnlyAccessibleText : public QAccessibleTextInterface {
public:
    virtual QString wholeText() const = 0;

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override { return int(wholeText().size()); }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }
};

// Marks whichever control of the window has the keyboard focus with a frame in
// the highlight colour around it: plain to see whatever the font size, which
// the style's own focus marks are not (a dotted line around a check box's
// caption shrinks with the caption).
void markFocusedControls(QWidget* window);

}  // namespace kormilus::base
