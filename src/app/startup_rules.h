#pragma once

#include <QString>
#include <functional>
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

// Whether a display answers: asked only when the start needs to know.
struct DisplayProbes {
    std::function<bool()> x11;      // the X server of DISPLAY
    std::function<bool()> wayland;  // the compositor of WAYLAND_DISPLAY
};
// How the start reaches its session. Qt tries its platforms in order (those of
// QT_QPA_PLATFORM, else Wayland when WAYLAND_DISPLAY is set, then X11 when
// DISPLAY is) and aborts, or warns in English, when one of them does not
// answer. So the displays are asked first, in Qt's order, up to the first that
// answers.
struct StartPlatform {
    // Set when no display answers: the line to print, and the start ends.
    std::optional<QString> message;
    // Set when a platform before the one that answers would fail: the
    // platform to start on instead (for QT_QPA_PLATFORM).
    std::optional<QString> platform;
};
StartPlatform chooseStartPlatform(const SessionEnvironment& session, const DisplayProbes& probes);
// The line to print when the X display named by DISPLAY does not answer.
QString unreachableDisplayMessage(const QString& display);
// The compositor's socket named by WAYLAND_DISPLAY: a path, or a name in the
// runtime folder; empty when there is none to name.
QString waylandSocketPath(const QString& waylandDisplay, const QString& runtimeDir);

// The socket of the running instance of one user on one display. Two starts
// meet when, and only when, they have the same user and the same display
// (":0" and ":0.0" are the same display, the screen does not count). In the
// user's private folder when one is given and the socket's path fits there,
// else in the shared folder (the temporary folder, where any account may take
// a name first), marked with the user id.
QString instanceServerName(quint32 userId, const SessionEnvironment& session,
                           const QString& privateFolder, const QString& sharedFolder);
// The private folder made for the user in the shared folder when the runtime
// folder (XDG_RUNTIME_DIR) is not there or not the user's: su, cron and some
// display managers start programs so.
QString ownInstanceFolder(quint32 userId, const QString& sharedFolder);

// What a second start sends to the running instance, which then brings its
// window forward (the calorie window while it is open, else the main window)
// and answers, before the second start ends.
inline constexpr char kBringForwardRequest[] = "bring-forward\n";
inline constexpr char kBroughtForwardAnswer[] = "ok\n";

inline const QString kAlreadyRunningLine =
    QStringLiteral("Кормилус уже запущен: его окно выведено на передний план.");

}  // namespace kormilus::app
