#pragma once

#include <QString>

namespace kormilus::tray {

// Shows a short notice in the desktop's notification bubbles
// (org.freedesktop.Notifications on the session bus), when a notification
// server is running there; without one, nothing happens and nothing is
// started. The text is plain; nothing waits for the answer.
void showDesktopNotice(const QString& summary, const QString& body);

}  // namespace kormilus::tray
