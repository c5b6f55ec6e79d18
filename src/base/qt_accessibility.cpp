#include "base/qt_accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

namespace kormilus::base {
namespace {

constexpr char kFrameProperty[] = "kormilusFrame";
constexpr char kNamedComboProperty[] = "kormilusNamedCombo";
constexpr char kAnnouncementName[] = "kormilusAnnouncement";
constexpr char kTrayMenuKeysProperty[] = "kormilusTrayMenuKeys";

// What announce shows: nothing to see, nothing to click, no focus.
class Announcement : public QWidget {
public:
    explicit Announcement(QWidget* window) : QWidget(window) {
        setObjectName(QString::fromLatin1(kAnnouncementName));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
        hide();
    }
};

class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}
};

// A window keeps its caption as its name when minimized too (the toolkit
// would take the icon text then, which is empty).
class FrameAccessible : public QAccessibleWidget {
public:
    explicit FrameAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return widget()->windowTitle();
        }
        return QAccessibleWidget::text(t);
    }
};

// A combo box named by its accessible name, its chosen entry its value, its
// list its one child; the list opens with the press and show-menu actions.
class NamedComboAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
public:
    explicit NamedComboAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    using ReadOnlyAccessibleText::text;
    QString wholeText() const override { return box()->currentText(); }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction(), showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() || action == showMenuAction()) {
            box()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* programFactory(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property(kFrameProperty).toBool()) return new FrameAccessible(widget);
    if (dynamic_cast<Announcement*>(widget) != nullptr) return new AnnouncementAccessible(widget);
    if (widget->property(kNamedComboProperty).toBool()) {
        if (auto* box = qobject_cast<QComboBox*>(widget)) return new NamedComboAccessible(box);
    }
    return nullptr;
}

void installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(programFactory);
        return true;
    }();
    (void)installed;
}

// The frame follows its control as it moves and resizes; it lies around the
// control, outside it, and lets the mouse through. The style stacks it just
// under the control, so a neighbour stacked above may cover one side.
class FocusMarker : public QFocusFrame {
public:
    explicit FocusMarker(QWidget* window) : QFocusFrame(window), m_window(window) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now != nullptr && now->window() == m_window && now != m_window) {
                setWidget(now);
            } else if (now == nullptr || now->window() == m_window) {
                setWidget(nullptr);
            }
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The style's mask leaves only the ring around the control.
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    }

private:
    QWidget* m_window;
};

}  // namespace

QString ReadOnlyAccessibleText::text(int startOffset, int endOffset) const {
    const QString all = wholeText();
    const int size = int(all.size());
    startOffset = qBound(0, startOffset, size);
    endOffset = endOffset < 0 ? size : qBound(startOffset, endOffset, size);
    return all.mid(startOffset, endOffset - startOffset);
}

void presentAsFrame(QWidget* window) {
    installFactory();
    window->setProperty(kFrameProperty, true);
}

void nameComboBox(QComboBox* box, const QString& name) {
    installFactory();
    box->setProperty(kNamedComboProperty, true);
    box->setAccessibleName(name);
    box->view()->setAccessibleName(name);
    // Closed, the box tells the reader of a new entry only by events that it
    // does not speak; open, its list does that itself.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] {
        if (box->hasFocus() && !box->view()->isVisible())
            announce(box->window(), box->currentText());
    });
}

void markFocusedControls(QWidget* window) { new FocusMarker(window); }

void offerTrayMenuKeys(QWidget* window) { window->setProperty(kTrayMenuKeysProperty, true); }

bool isTrayMenuKey(QObject* watched, QEvent* event, QPoint* at) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool menuKey = (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                         (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    if (!menuKey || QApplication::activePopupWidget() != nullptr) return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (!window->property(kTrayMenuKeysProperty).toBool()) return false;
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || focused->window() != window) focused = window;
    *at = focused->mapToGlobal(focused->rect().center());
    return true;
}

void announce(QWidget* window, const QString& text) {
    if (window == nullptr || text.isEmpty()) return;
    installFactory();
    auto* note = window->findChild<Announcement*>(QString::fromLatin1(kAnnouncementName),
                                                  Qt::FindDirectChildrenOnly);
    if (note == nullptr) note = new Announcement(window);
    // Shown anew each time, or the reader hears nothing for the same text
    // twice; it draws nothing and stays under the other controls.
    note->hide();
    note->setAccessibleName(text);
    note->lower();
    note->show();
}

void announceCurrentEntry(QAbstractItemView* view) {
    QPointer<QAbstractItemView> guarded(view);
    QMetaObject::invokeMethod(
        view,
        [guarded] {
            if (!guarded || !guarded->hasFocus() || !guarded->currentIndex().isValid()) return;
            QAccessibleEvent event(guarded.data(), QAccessible::Focus);
            event.setChild(guarded->currentIndex().row());
            QAccessible::updateAccessibility(&event);
        },
        Qt::QueuedConnection);
}

}  // namespace kormilus::base
