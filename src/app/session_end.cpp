#include "app/session_end.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

#include "main_window/f_feat.h"
#include "tray/f_tray.h"

namespace kormilus::app {
namespace {

constexpr std::array kEndingSignals{SIGTERM, SIGHUP, SIGINT};

// The signal handler's end of a socket pair; the event loop reads the other.
int g_signalWriter = -1;

void noteSignal(int signal) {
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalWriter, &byte, 1);
}

// Qt's X11 platform ends the process with status 1 and an English line when
// the X server goes away (log-off closes the display). By then the windows
// and the icon have gone with the display and the settings are stored: the
// program ends quietly, with status 0.
QtMessageHandler g_nextHandler = nullptr;

void watchMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("The X11 connection broke"))) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    if (g_nextHandler) {
        g_nextHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
    }
}

}  // namespace

SessionEnd::SessionEnd(std::function<void()> end, QObject* parent)
    : QObject(parent), m_end(std::move(end)) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) == 0) {
        g_signalWriter = pair[0];
        m_signals = std::make_unique<QSocketNotifier>(pair[1], QSocketNotifier::Read);
        connect(m_signals.get(), &QSocketNotifier::activated, this, [this] {
            char byte;
            while (::read(int(m_signals->socket()), &byte, 1) > 0) {
            }
            endOnce();
        });
        struct sigaction action {};
        action.sa_handler = noteSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : kEndingSignals) {
            // A signal the program was started with ignored stays ignored:
            // nohup ignores SIGHUP, a shell ignores SIGINT for the jobs it
            // starts in the background.
            struct sigaction before {};
            ::sigaction(signal, nullptr, &before);
            if (before.sa_handler == SIG_IGN) continue;
            ::sigaction(signal, &action, nullptr);
            m_caught.push_back(signal);
        }
    }
    g_nextHandler = qInstallMessageHandler(watchMessages);
    // At log-off the session manager first asks the program to save its data,
    // then (XSMP "Die") sends it a quit event, on which Qt would close every
    // window, and the main window's close asks its question.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(
            gui, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager& manager) {
                manager.release();
                // Ended after the answer to the session manager has gone out.
                QMetaObject::invokeMethod(this, &SessionEnd::endOnce, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }
    QCoreApplication::instance()->installEventFilter(this);
}

SessionEnd::~SessionEnd() {
    QCoreApplication::instance()->removeEventFilter(this);
    qInstallMessageHandler(g_nextHandler);
    if (!m_signals) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : m_caught) ::sigaction(signal, &action, nullptr);
    const int reader = int(m_signals->socket());
    m_signals.reset();
    ::close(reader);
    ::close(std::exchange(g_signalWriter, -1));
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        endOnce();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SessionEnd::endOnce() {
    if (std::exchange(m_ended, true)) return;
    m_end();
}

void endWithSession(main_window::fFeat& feat) {
    feat.setUnloadQuestion(false);
    if (QThread::currentThread()->loopLevel() <= 1) {
        // From the program's own event loop: the usual end without the
        // question (the icon removed, the windows hidden, the loop left).
        feat.closeMainWindow();
        return;
    }
    if (tray::fTray* tray = feat.tray()) tray->Unload();
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace kormilus::app
