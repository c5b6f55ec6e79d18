// The main of every test binary. Before any Qt object exists it points the
// settings, per user and system-wide, at fresh temporary folders (tests never
// touch the user's settings nor read the machine's), gives Qt a private runtime
// folder and no session bus, and selects the offscreen platform unless a
// display platform was asked for.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#ifdef KORMILUS_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    const QString systemConfig = home.filePath(QStringLiteral("xdg"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(config);
    QDir().mkpath(systemConfig);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", systemConfig.toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    // No session bus: a notification area of the desktop the tests run on would
    // change the tray's menu road (tests/hosts/ run the real hosts).
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + runtime + "/no-bus").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
