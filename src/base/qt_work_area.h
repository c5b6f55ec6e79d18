#pragma once

#include <QObject>

class QWidget;

namespace kormilus::base {

// Keeps a top-level window inside its screen's work area when that changes
// (X11: _NET_WORKAREA) while the user has not moved the window. A program
// started at login may open its windows before the panel is there: the
// window manager places them in a work area that is still the whole screen,
// and the panel then covers their title bars.
//
// The first move after the window is shown is the window manager's
// placement; a later one not made here is the user's, and from then on the
// window stays where the user put it.
class WorkAreaKeeper : public QObject {
public:
    explicit WorkAreaKeeper(QWidget& window);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void workAreaChanged();

    QWidget& m_window;
    bool m_placed = false;  // the window manager has placed it since it was shown
    bool m_userMoved = false;
    bool m_moving = false;  // inside a move of our own
};

}  // namespace kormilus::base
