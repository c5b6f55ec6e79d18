#pragma once

#include <QString>

class QWidget;

namespace kormilus::tray {

// Shows a window of the program, brought forward with the activation token a
// host handed over with the user's gesture (ProvideXdgActivationToken); an
// empty token shows it as show() does. A window manager that prevents focus
// stealing gives the focus only to a request carrying the user's time stamp,
// which the program has no other way to know: the click was on the host.
// - Wayland: Qt's shell spends XDG_ACTIVATION_TOKEN at the window's next
//   activation, which showing a window asks for too.
// - X11: the token names a startup sequence (mutter makes one per token when it
//   runs Xwayland); set as the window's _NET_STARTUP_ID it activates the mapped
//   window with the sequence's time stamp. The sequence is then ended, as a
//   started program ends its own.
void showWithActivationToken(QWidget& window, const QString& token);

}  // namespace kormilus::tray
