// The client's command line, run as the program with no display at all: help,
// version and mistakes are answered without one; the usual start needs one.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "support/test_paths.h"

namespace {

struct Finished {
    int exitCode = -1;
    QString output;  // standard output and error
};

Finished runClient(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(kormilus::testing::programPath(QStringLiteral("kormilus-client")), arguments);
    Finished run;
    if (!client.waitForFinished(20000)) {
        client.kill();
        client.waitForFinished();
        return run;
    }
    run.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    run.output = QString::fromUtf8(client.readAll());
    return run;
}

TEST(CommandLineTest, AnsweredWithoutADisplay) {
    struct Case {
        QStringList arguments;
        int exitCode;
        QString output;  // a part of it
    };
    const Case cases[] = {
        {{"--help"}, 0, "--server <ХОСТ:ПОРТ>"},
        {{"--version"}, 0, "kormilus-client 1."},
        {{"--server", "host"}, 2, "Неверный адрес сервера «host»"},
        {{"--server=host:0"}, 2, "Неверный адрес сервера «host:0»"},
        {{"--server", "a:1", "--bogus"}, 1, "«bogus»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        const Finished run = runClient(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << qPrintable(run.output);
        EXPECT_TRUE(run.output.contains(c.output)) << qPrintable(run.output);
    }
}

}  // namespace
