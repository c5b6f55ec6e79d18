#include "demo_server.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "base/cp1251.h"

namespace kormilus::server {

DemoServer::DemoServer(const RecipeService& service, LogSink log, QObject* parent)
    : QObject(parent), m_service(service), m_log(std::move(log)), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &DemoServer::acceptClients);
}

DemoServer::~DemoServer() {
    // The sockets are children of the QTcpServer and report their closing as
    // they go; take them down while this object is still whole, without
    // logging the teardown.
    for (QTcpSocket* socket : m_server->findChildren<QTcpSocket*>()) {
        disconnect(socket, nullptr, this, nullptr);
    }
    delete m_server;
}

bool DemoServer::listen(const QHostAddress& address, quint16 port) {
    // Load tests open many connections at once; Qt's backlog of 50 would make
    // the kernel drop the rest of the handshakes for a second.
    m_server->setListenBacklogSize(1024);
    return m_server->listen(address, port);
}

QString DemoServer::errorString() const { return m_server->errorString(); }
QAbstractSocket::SocketError DemoServer::error() const { return m_server->serverError(); }
QHostAddress DemoServer::serverAddress() const { return m_server->serverAddress(); }
quint16 DemoServer::serverPort() const { return m_server->serverPort(); }

void DemoServer::acceptClients() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        const int id = m_nextId++;
        ++m_clients;
        // The framer lives as long as the socket: the lambdas own it.
        auto framer = std::make_shared<MessageFramer>(m_framingLimit);
        const QString tag = QStringLiteral("[%1] ").arg(id);
        m_log(tag + QStringLiteral("подключился %1:%2")
                        .arg(socket->peerAddress().toString())
                        .arg(socket->peerPort()));
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket, id, framer] { serve(socket, id, *framer); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, tag] {
            --m_clients;
            m_log(tag + QStringLiteral("отключился"));
            socket->deleteLater();
        });
    }
}

void DemoServer::serve(QTcpSocket* socket, int id, MessageFramer& framer) {
    if (socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    const QString tag = QStringLiteral("[%1] ").arg(id);
    QList<QByteArray> requests;
    const bool withinLimit = framer.append(socket->readAll(), requests);
    for (const QByteArray& request : requests) {
        const Outcome outcome = m_service.handle(base::decodeCp1251(request));
        m_log(tag + outcome.logLine);
        if (outcome.reply) {
            socket->write(*outcome.reply);
        }
    }
    if (!withinLimit) {
        m_log(tag + QStringLiteral("прислал %1 байт без маркера конца (предел %2); отключаю")
                        .arg(framer.pending())
                        .arg(m_framingLimit));
        socket->abort();
    } else if (socket->bytesToWrite() > kMaxPendingReplies) {
        m_log(tag + QStringLiteral("не забирает ответы (в очереди %1 байт); отключаю")
                        .arg(socket->bytesToWrite()));
        socket->abort();
    }
}

}  // namespace kormilus::server
