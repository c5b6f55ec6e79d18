/*
 * Runs the demo server as a child process and follows what it prints. The constructor starts it on
 * port 0 and polls until the listening line yields the port the system picked. Each wait reads
 * through log(), which appends new output to m_log, so text read by one wait stays there for the
 * next.
 */
#include "support/sample_server.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

#include "support/test_paths.h"

namespace kormilus::testing {

QString listeningPort(const QString& output) {
    // The whole line: a port still being written is no port yet.
    static const QRegularExpression line(QStringLiteral("Слушаю 127\\.0\\.0\\.1:(\\d+)\\n"));
    return line.match(output).captured(1);
}

SampleServer::SampleServer(const QStringList& options) {
    m_process.setProgram(programPath(QStringLiteral("kormilus-demo-server")));
    m_process.setArguments(QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} +
                           options);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    if (!m_process.waitForStarted(5000)) return;
    waitForLog([this](const QString& log) {
        m_port = listeningPort(log);
        return !m_port.isEmpty();
    });
}

SampleServer::~SampleServer() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) m_process.kill();
    m_process.waitForFinished(3000);
}

QString SampleServer::log() {
    m_log += QString::fromUtf8(m_process.readAllStandardOutput());
    return m_log;
}

bool SampleServer::waitForLog(const std::function<bool(const QString&)>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done(log())) {
        if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning) {
            // One last look, since output may have come just before the exit or the time limit.
            return done(log());
        }
        // A 2 ms turn of the event loop lets QProcess take in output and notice the exit.
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace kormilus::testing
