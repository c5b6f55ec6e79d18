#include "app/window_class.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

namespace kormilus::app {

void setWindowClass(const QString& className) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    // Qt's X11 plugin takes the class from the application's name when it
    // makes its first native window, and keeps that for every later one; Qt
    // has no other way to set it.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(className);
    {
        QWindow first;
        first.create();
    }
    QCoreApplication::setApplicationName(name);
}

}  // namespace kormilus::app
