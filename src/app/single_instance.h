#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kormilus::app {

// One running instance per user and display (the server name says which,
// instanceServerName). A later start finds the running one through its local
// server, asks it to bring its window forward and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName, QObject* parent = nullptr);

    // True when an instance is running under the name: it has been asked to
    // bring its window forward. Waits at most timeoutMs for it.
    bool handOverToRunning(int timeoutMs = 2000);
    // Becomes the running instance: later starts reach this one. A server
    // left behind by an instance that died is replaced.
    bool listen();

    QString serverName() const { return m_name; }

signals:
    void bringForwardRequested();

private:
    void serve(class QLocalSocket* socket);

    QString m_name;
    QLocalServer m_server;
};

}  // namespace kormilus::app
