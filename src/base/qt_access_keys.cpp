#include "base/qt_access_keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

#include "base/access_keys.h"

namespace kormilus::base {
namespace {

// What the toolkit does for an access key: a button takes the focus (when it
// takes it from the keyboard at all) and is clicked; a label hands the focus
// to its control.
void trigger(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        if (button->focusPolicy() & Qt::TabFocus) button->setFocus(Qt::ShortcutFocusReason);
        button->animateClick();
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy()) {
        QWidget* buddy = label->buddy();
        if (auto* button = qobject_cast<QPushButton*>(buddy)) {
            button->animateClick();
        } else {
            buddy->setFocus(Qt::ShortcutFocusReason);
        }
    }
}

// The keys the window's own Alt shortcuts take.
QList<int> altShortcutKeys(const QWidget* window) {
    QList<int> keys;
    const auto add = [&keys](const QKeySequence& sequence) {
        if (sequence.count() == 1 && sequence[0].keyboardModifiers() == Qt::AltModifier) {
            keys.append(int(sequence[0].key()));
        }
    };
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        for (const QKeySequence& sequence : shortcut->keys()) add(sequence);
    }
    for (const QAction* action : window->findChildren<QAction*>()) {
        for (const QKeySequence& sequence : action->shortcuts()) add(sequence);
    }
    return keys;
}

// Alt and a key that no shortcut of the window took: the toolkit hands the
// key press to the focused control, and it is taken here before the control
// reads it (a combo box would search its entries for the letter). The
// access keys are read from the captions as they are now, so a caption that
// loses its marker (cAdd after the first entry) loses this key too. The
// toolkit already lets a key of the Russian group reach a Latin letter's
// shortcut, but not the other way round.
class OtherGroupKeyFilter : public QObject {
public:
    explicit OtherGroupKeyFilter(QWidget* window) : QObject(window), m_window(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != m_window) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::AltModifier || key->isAutoRepeat()) return false;
        QList<QWidget*> controls;
        QStringList captions;
        for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled()) continue;
            controls.append(button);
            captions.append(button->text());
        }
        for (QLabel* label : m_window->findChildren<QLabel*>()) {
            QWidget* buddy = label->buddy();
            if (buddy == nullptr || !buddy->isVisible() || !buddy->isEnabled()) continue;
            controls.append(label);
            captions.append(label->text());
        }
        for (const OtherGroupKey& other :
             OtherGroupAccessKeys(captions, altShortcutKeys(m_window))) {
            if (other.key == key->key()) {
                trigger(controls[other.captionIndex]);
                return true;
            }
        }
        return false;
    }

private:
    QWidget* m_window;
};

}  // namespace

void addOtherGroupAccessKeys(QWidget* window) { new OtherGroupKeyFilter(window); }

}  // namespace kormilus::base
