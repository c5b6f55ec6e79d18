#include "app/single_instance.h"

#include <QLocalSocket>

#include "app/startup_rules.h"

namespace kormilus::app {

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), m_name(std::move(serverName)) {
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) serve(socket);
    });
}

bool SingleInstance::handOverToRunning(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kBringForwardRequest);
    socket.waitForBytesWritten(timeoutMs);
    // The answer says the window came forward; a running instance that is
    // busy in a box still owns the display, so this start ends either way.
    while (socket.bytesAvailable() < qint64(sizeof kBroughtForwardAnswer - 1) &&
           socket.waitForReadyRead(timeoutMs)) {
    }
    return true;
}

bool SingleInstance::listen() {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server.listen(m_name)) return true;
    if (m_server.serverError() != QAbstractSocket::AddressInUseError) return false;
    // Nobody answered on it (handOverToRunning came first): a dead instance's.
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

void SingleInstance::serve(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > 64) socket->abort();  // not one of ours
            return;
        }
        const QByteArray line = socket->readLine();
        if (line == kBringForwardRequest) {
            socket->write(kBroughtForwardAnswer);
            socket->flush();
            // The window comes forward from the event loop, not from inside the
            // socket's own signal.
            QMetaObject::invokeMethod(this, &SingleInstance::bringForwardRequested,
                                      Qt::QueuedConnection);
        }
        socket->disconnectFromServer();
    });
}

}  // namespace kormilus::app
