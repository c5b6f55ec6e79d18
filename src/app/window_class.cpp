#include "app/window_class.h"

#include <QGuiApplication>
#include <QWindow>

namespace kormilus::app {

void nameWindowGroup(const QString& name) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    // Qt's X11 plugin makes the group's leader window with its first window
    // and names it after the application's display name, which Qt would also
    // append to every window title: it is set only for that moment. An empty
    // display name appends nothing.
    QGuiApplication::setApplicationDisplayName(name);
    {
        QWindow first;
        first.create();
    }
    QGuiApplication::setApplicationDisplayName(QString());
}

}  // namespace kormilus::app
