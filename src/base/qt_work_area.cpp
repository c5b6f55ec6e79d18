/*
 * Filters the window's events to tell placement from user moves, while screen signals run
 * workAreaChanged. That slot asks placeInside for a corrected position and applies it. A user move
 * recorded by the filter stops corrections until the next show.
 */
#include "base/qt_work_area.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "base/work_area.h"

namespace kormilus::base {

WorkAreaKeeper::WorkAreaKeeper(QWidget& window) : QObject(&window), m_window(window) {
    window.installEventFilter(this);
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::availableGeometryChanged, this, &WorkAreaKeeper::workAreaChanged);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, watch);
}

bool WorkAreaKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window) return false;
    switch (event->type()) {
        case QEvent::Show:
            m_placed = false;
            m_userMoved = false;
            break;
        case QEvent::Move:
            // Moves made while the window is hidden do not count, so the first visible one is
            // taken as the placement.
            if (m_moving || !m_window.isVisible()) break;
            if (m_placed) {
                m_userMoved = true;
            } else {
                m_placed = true;
            }
            break;
        default:
            break;
    }
    return false;
}

void WorkAreaKeeper::workAreaChanged() {
    if (m_userMoved || !m_window.isVisible() || m_window.isMinimized() ||
        (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return;
    }
    QScreen* screen = m_window.screen();
    if (screen == nullptr) return;
    const std::optional<QPoint> placed =
        placeInside(m_window.frameGeometry(), screen->availableGeometry());
    if (!placed) return;
    // The move can deliver its Move event before it returns; without the flag the filter could
    // record it as the user's and end corrections.
    m_moving = true;
    m_window.move(*placed);  // a top-level window's move places its frame
    m_moving = false;
}

}  // namespace kormilus::base
