#include "app/window_icon.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace kormilus::app {

namespace {

class FirstShowIcon : public QObject {
public:
    explicit FirstShowIcon(const QIcon& icon) : QObject(qApp), m_icon(icon) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            framed(*static_cast<QWidget*>(watched))) {
            qApp->removeEventFilter(this);
            // Every window made so far is told, the one being shown among them;
            // it is created already but not mapped yet.
            QApplication::setWindowIcon(m_icon);
            deleteLater();
        }
        return false;
    }

private:
    static bool framed(const QWidget& widget) {
        if (!widget.isWindow()) return false;
        const Qt::WindowType type = widget.windowType();
        return (type == Qt::Window || type == Qt::Dialog) &&
               !widget.windowFlags().testFlag(Qt::BypassWindowManagerHint);
    }

    QIcon m_icon;
};

}  // namespace

void giveWindowIconOnFirstShow(const QIcon& icon) {
    qApp->installEventFilter(new FirstShowIcon(icon));
}

}  // namespace kormilus::app
