// The program's icon, given to the windows at the first show of a framed one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include "app/window_icon.h"

namespace kormilus::app {
namespace {

TEST(WindowIconTest, GivenAtTheFirstFramedWindowsShowToEveryWindow) {
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    const QIcon icon(picture);
    giveWindowIconOnFirstShow(icon);

    // As the X11 tray icon's own window is made: no window manager frames it.
    QWidget unframed(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    unframed.show();
    QWidget popup(nullptr, Qt::Popup);
    popup.show();
    EXPECT_TRUE(QApplication::windowIcon().isNull()) << "given before a framed window showed";

    QWidget window;
    window.show();
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), icon.cacheKey());
    EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
}

}  // namespace
}  // namespace kormilus::app
