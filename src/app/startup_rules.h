#pragma once

#include <QString>
#include <optional>

// The rules of the program's start, free of any toolkit: whether there is a
// graphical session to start in, and which running instance a start belongs to.
namespace kormilus::app {

// What the environment says about the graphical session.
struct SessionEnvironment {
    QString display;         // DISPLAY
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString qpaPlatform;     // QT_QPA_PLATFORM, empty when not set
};

// The line to print when there is no graphical session to start in, or
// nothing when there is one. A platform that needs no display (offscreen and
// the like) always has one; xcb needs DISPLAY, wayland WAYLAND_DISPLAY; with no
// platform chosen either will do. A list of platforms ("wayland;xcb") has a
// session when any of them has.
std::optional<QString> missingSessionMessage(const SessionEnvironment& session);
inline constexpr int kNoSessionExitCode = 1;

// Whether the start will use X11 alone, so that a DISPLAY nobody answers on
// would make Qt abort: then the display is tried first.
bool startsOnX11Only(const SessionEnvironment& session);
// The line to print when the X display named by DISPLAY does not answer.
QString unreachableDisplayMessage(const QString& display);

// The local server of the running instance of one user on one display. Two
// starts meet when, and only when, they have the same user and the same display
// (":0" and ":0.0" are the same display, the screen does not count). Under
// runtimeDir (XDG_RUNTIME_DIR, private to the user) when it is given and the
// socket's path fits there, else a name that Qt puts in the shared temporary
// folder, marked with the user id.
QString instanceServerName(quint32 userId, const SessionEnvironment& session,
                           const QString& runtimeDir);

// What a second start sends to the running instance, which then brings its
// window forward (the calorie window while it is open, else the main window)
// and answers, before the second start ends.
inline constexpr char kBringForwardRequest[] = "bring-forward\n";
inline constexpr char kBroughtForwardAnswer[] = "ok\n";

inline const QString kAlreadyRunningLine =
    QStringLiteral("Кормилус уже запущен: его окно выведено на передний план.");

}  // namespace kormilus::app
