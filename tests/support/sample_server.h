#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace kormilus::testing {

// The port of the line «Слушаю 127.0.0.1:PORT» in what the sample server has
// printed, or the empty text while that line is not complete.
QString listeningPort(const QString& output);

// kormilus-demo-server as a program of its own, listening on a free port of
// 127.0.0.1. Its standard output is its log (the port it took, every request
// with the reply it got); its errors go to the test's own output.
class SampleServer {
public:
    // Starts it with "--listen 127.0.0.1:0" and the options, and waits up to
    // 10 s for the line that names its port.
    explicit SampleServer(const QStringList& options);
    // Ends it with SIGTERM, as a service manager would; SIGKILL if it hangs.
    ~SampleServer();
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    // Empty when the program did not start or named no port.
    QString port() const { return m_port; }
    // Everything the server has printed so far.
    QString log();
    // Runs the event loop (a client of the test may live on this thread) until
    // done holds for the log, for at most timeoutMs or while the server runs.
    bool waitForLog(const std::function<bool(const QString&)>& done, int timeoutMs = 10000);
    // Why it did not start, for a failure message.
    QString errorString() const { return m_process.errorString(); }

private:
    QProcess m_process;
    QString m_port;
    QString m_log;
};

}  // namespace kormilus::testing
