#include "recipes/qt_numeric_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "base/cp1251.h"

namespace kormilus::recipes {

NumericBoxHelper* makeNumericBox(QLineEdit* box, bool allowSeparators) {
    return new NumericBoxHelper(box, allowSeparators);
}

NumericBoxHelper::NumericBoxHelper(QLineEdit* box, bool allowSeparators)
    : QObject(box), m_box(box), m_allowSeparators(allowSeparators) {
    // With an input method the characters would arrive as input-method events,
    // past the key filter.
    box->setAttribute(Qt::WA_InputMethodEnabled, false);
    box->installEventFilter(this);
}

bool NumericBoxHelper::acceptsKey(const QKeyEvent& event) const {
    // A control-letter combination is its control code, whatever text the
    // platform attaches to it (Ctrl+V is 22, paste, and must pass).
    const int key = event.key();
    if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return NumericKeyFilter(key - Qt::Key_A + 1, m_allowSeparators);
    }
    // Delete carries the text "\x7f" on X11, but it is an editing key like the
    // arrows, not a typed character.
    if (key == Qt::Key_Delete) return true;
    const QString text = event.text();
    for (const QChar ch : text) {
        const int code = static_cast<unsigned char>(base::unicodeToCp1251(ch.unicode()));
        if (!NumericKeyFilter(code, m_allowSeparators)) return false;
    }
    return true;
}

bool NumericBoxHelper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_box) {
        if (event->type() == QEvent::KeyPress) {
            if (!acceptsKey(*static_cast<QKeyEvent*>(event))) return true;  // swallowed
        } else if (event->type() == QEvent::FocusIn) {
            // Queued: the mouse press that gave the focus places the cursor after
            // this event, which would undo a selection made now.
            QMetaObject::invokeMethod(
                this, [] { SelectAllTextOfFocus(); }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool QtFocusedControl::isTextBox() const { return qobject_cast<QLineEdit*>(m_widget) != nullptr; }

qsizetype QtFocusedControl::textLength() const {
    const auto* box = qobject_cast<QLineEdit*>(m_widget);
    return box ? box->text().size() : 0;
}

void QtFocusedControl::setSelection(qsizetype start, qsizetype length) {
    if (auto* box = qobject_cast<QLineEdit*>(m_widget)) {
        box->setSelection(static_cast<int>(start), static_cast<int>(length));
    }
}

void SelectAllTextOfFocus() {
    QtFocusedControl focused(QApplication::focusWidget());
    SelectAllText(&focused);
}

}  // namespace kormilus::recipes
