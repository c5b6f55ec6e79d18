// The workstation client: the main window fFeat with its tray icon, and the
// calorie side, made with fFeat's services, that fFeat's load routes the
// server's replies to.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <optional>

#include <unistd.h>

#include "app/memory_policy.h"
#include "app/server_address.h"
#include "app/session_end.h"
#include "app/session_probe.h"
#include "app/single_instance.h"
#include "app/startup_rules.h"
#include "app/window_class.h"
#include "app/window_icon.h"
#include "base/russian_translation.h"
#include "base/services.h"
#include "calorie/calorie_side.h"
#include "link/server_receiver.h"
#include "main_window/f_feat.h"
#include "main_window/main_window_logic.h"
#include "tray/desktop_notice.h"

namespace {

using namespace kormilus;

// Takes the address of --server, or reports it as wrong: false then.
bool takeServer(const QString& value, std::optional<base::ServerAddress>& server) {
    server = app::parseServerAddress(value);
    if (!server) {
        std::fprintf(stderr, "%s\n",
                     qUtf8Printable(QStringLiteral("Неверный адрес сервера «%1»: нужен "
                                                   "ХОСТ:ПОРТ, порт от 1 до 65535.")
                                        .arg(value)));
    }
    return bool(server);
}

// The command line: --server HOST:PORT, --help, --version. Read before the
// window system is reached, so that --help and --version need no display.
// The server to start with is --server, else what the settings hold.
// Returns the exit code when the program is to stop here.
std::optional<int> readCommandLine(int argc, char* argv[], main_window::FeatOptions& options) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    std::optional<base::ServerAddress> commandLine;
    std::optional<QCoreApplication> probe;
    if (const std::optional<QString> server = app::usualStartServer(arguments)) {
        // The usual start: no second application object (and no second
        // translation) just to read it.
        if (!server->isEmpty() && !takeServer(*server, commandLine)) return 2;
    } else {
        probe.emplace(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("kormilus-client"));
        QCoreApplication::setApplicationVersion(QStringLiteral(KORMILUS_VERSION));
        base::installRussianTranslation(*probe);

        QCommandLineParser parser;
        parser.setApplicationDescription(
            QStringLiteral("Кормилус 5: клиентская часть сервера рецептур (фитнесс-расчёт).\n"
                           "Живёт в области уведомлений; окно открывается из меню значка."));
        parser.addHelpOption();
        parser.addVersionOption();
        const QCommandLineOption serverOption(
            QStringLiteral("server"),
            QStringLiteral("Адрес и порт сервера рецептур на этот запуск, вместо последнего "
                           "удачного подключения или заданного администратором."),
            QStringLiteral("ХОСТ:ПОРТ"));
        parser.addOption(serverOption);
        parser.process(*probe);  // prints and exits for --help, --version and errors
        if (parser.isSet(serverOption) && !takeServer(parser.value(serverOption), commandLine)) {
            return 2;
        }
    }
    options.server =
        app::chooseServerAddress(commandLine, base::readLastConnection(), base::readServerPreset())
            .address;
    return std::nullopt;
}

app::SessionEnvironment sessionEnvironment() {
    return {qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("QT_QPA_PLATFORM")};
}

}  // namespace

int main(int argc, char* argv[]) {
    app::keepLargeBlocksApart();
    main_window::FeatOptions options;
    options.afterLargeReply = app::releaseFreedMemory;
    if (const std::optional<int> exitCode = readCommandLine(argc, argv, options)) {
        return *exitCode;
    }
    // Without a session Qt would abort with its own English advice.
    const app::SessionEnvironment session = sessionEnvironment();
    if (const std::optional<QString> message = app::missingSessionMessage(session)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(*message));
        return app::kNoSessionExitCode;
    }
    const app::StartPlatform platform = app::chooseStartPlatform(
        session,
        {app::x11DisplayAnswers, [] {
             return app::waylandDisplayAnswers(app::waylandSocketPath(
                 qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_RUNTIME_DIR")));
         }});
    if (platform.message) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(*platform.message));
        return app::kNoSessionExitCode;
    }
    if (platform.platform) qputenv("QT_QPA_PLATFORM", platform.platform->toLocal8Bit());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kormilus-client"));
    QApplication::setApplicationVersion(QStringLiteral(KORMILUS_VERSION));
    // The installed desktop entry's name: task bars group the windows under it
    // (on X11 the windows' class, "kormilus-client", is its StartupWMClass), and
    // show the program's name; X11 task bars that go by the window group show
    // the group's name.
    QApplication::setDesktopFileName(QStringLiteral(KORMILUS_APP_ID));
    app::nameWindowGroup(main_window::kProgramTitle);
    // The program lives in the tray: closing a box while no window is visible
    // must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    base::installRussianTranslation(app);
    app::giveWindowIconOnFirstShow(main_window::featIcon());

    // One instance per user and display: a second start hands over and ends.
    app::SingleInstance instance(
        app::instancePlace(quint32(getuid()), session, qEnvironmentVariable("XDG_RUNTIME_DIR")));
    if (instance.handOverToRunning()) {
        std::printf("%s\n", qUtf8Printable(app::kAlreadyRunningLine));
        return 0;
    }
    instance.listen();
    // Why a socket of another user was passed over, in one line.
    if (!instance.note().isEmpty()) std::fprintf(stderr, "%s\n", qUtf8Printable(instance.note()));

    // The parts in the order they need one another. The main window owns the
    // connection (the socket, its receive handler, the sender), the boxes, the
    // server log and the tray. The calorie side is made with those, and with
    // where the desktop shows notices. The load connects, and the replies go to
    // the calorie side from then on.
    options.deferControls = true;
    main_window::fFeat feat(std::move(options));
    const auto showNotice = [](const QString& text) {
        tray::showDesktopNotice(main_window::kProgramTitle, text);
    };
    calorie::CalorieSide calorie({.sender = feat.sender(),
                                  .log = feat,
                                  .boxes = feat.boxes(),
                                  .mainWindow = feat,
                                  .notice = showNotice});
    QObject::connect(&instance, &app::SingleInstance::bringForwardRequested, &feat, [&] {
        if (!calorie.bringWindowForward()) feat.bringForward();
    });
    // Log-off, a signal or the display going away end the program quietly.
    app::SessionEnd sessionEnd([&] { app::endWithSession(feat); });
    feat.Form_Load(calorie);
    return app.exec();
}
