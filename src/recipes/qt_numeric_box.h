#pragma once

#include <QObject>

#include "recipes/numeric_keys.h"

class QLineEdit;
class QWidget;
class QKeyEvent;

// The Qt side of the numeric text boxes (tOut of the calorie window, tFont of
// the main window).
namespace kormilus::recipes {

// Makes a QLineEdit a numeric box:
// - every key press that carries a character is judged by NumericKeyFilter
//   (the character's Windows-1251 code; Ctrl+letter counts as its control
//   code 1-26, as Ctrl+C/V/X do); a refused key is swallowed and never reaches
//   the box. Keys without a character (arrows, Home, Delete, Shift...) pass.
//   Enter, Backspace and Tab are below 27 and pass: the window handles Enter
//   itself (returnPressed or its own key filter).
// - input methods are turned off for the box, so that every character arrives
//   as a key press the filter can judge (pasted text is not judged).
// - on getting the focus the whole text is selected (SelectAllText over the
//   focused widget). This runs as a queued call after the focus event has
//   settled: a mouse click that gives the focus would otherwise put the cursor
//   at the click and undo the selection.
// The helper is a child of the box and lives as long as it. Returns it.
class NumericBoxHelper;
NumericBoxHelper* makeNumericBox(QLineEdit* box, bool allowSeparators = true);

class NumericBoxHelper : public QObject {
    Q_OBJECT
public:
    NumericBoxHelper(QLineEdit* box, bool allowSeparators);

    // Whether the box takes this key press (exposed for tests and for windows
    // that filter keys themselves).
    bool acceptsKey(const QKeyEvent& event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_box;
    bool m_allowSeparators;
};

// The focused widget as SelectAllText sees it: a QLineEdit is a text box,
// every other widget (or none) is not.
class QtFocusedControl : public FocusedControl {
public:
    explicit QtFocusedControl(QWidget* widget) : m_widget(widget) {}
    bool isTextBox() const override;
    qsizetype textLength() const override;
    void setSelection(qsizetype start, qsizetype length) override;

private:
    QWidget* m_widget;
};

// SelectAllText for the widget that has the keyboard focus in the active window.
void SelectAllTextOfFocus();

}  // namespace kormilus::recipes
