#pragma once

#include <QAccessible>
#include <QString>

class QComboBox;
class QWidget;

// What every window of the program does for assistive technology and for
// keyboard users, beyond what the widgets do by themselves.
namespace kormilus::link {

// Assistive technology sees the top-level window as a frame with its caption
// as its name (a plain top-level widget would be an unnamed filler).
void presentAsFrame(QWidget* window);

// Assistive technology names the combo box by its accessible name (the
// caption of its label) and reads its chosen entry as its value and its text;
// left to itself the toolkit names a combo box by its entry, so an empty box
// has no name. Its list is named the same.
void nameComboBox(QComboBox* box, const QString& name);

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

}  // namespace kormilus::link
