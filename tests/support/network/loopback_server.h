#pragma once

// A recipe server stand-in on 127.0.0.1 that the test drives by hand.
#include <sys/socket.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

#include "support/link_fakes.h"

namespace kormilus::testing {

class LoopbackServer {
public:
    LoopbackServer() {
        m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                m_clients.push_back(client);
                m_received.emplace_back();
                const std::size_t index = m_clients.size() - 1;
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, index] {
                    m_received[index].append(client->readAll());
                });
            }
        });
    }

    QString port() const { return QString::number(m_server.serverPort()); }
    bool listening() const { return m_server.isListening(); }

    // Waits until the n-th client (from 1) has connected.
    bool waitForClients(std::size_t n) {
        return spinUntil([&] { return m_clients.size() >= n; });
    }
    // Waits until the last client has sent at least these bytes.
    bool waitForBytes(const QByteArray& bytes) {
        return spinUntil([&] { return !m_received.empty() && m_received.back().contains(bytes); });
    }
    void send(const QByteArray& bytes) {
        m_clients.back()->write(bytes);
        m_clients.back()->flush();
    }
    // An orderly close, as the server does it.
    void closeClient() { m_clients.back()->disconnectFromHost(); }
    // A reset: the connection is torn down at once.
    void resetClient() {
        const linger now{1, 0};
        ::setsockopt(int(m_clients.back()->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now,
                     sizeof now);
        m_clients.back()->abort();
    }
    std::size_t clients() const { return m_clients.size(); }
    const QByteArray& received() const { return m_received.back(); }

private:
    QTcpServer m_server;
    std::vector<QTcpSocket*> m_clients;  // owned by m_server
    std::vector<QByteArray> m_received;
};

// A port on 127.0.0.1 that nobody listens on.
inline QString closedPort() {
    QTcpServer server;
    server.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return QString::number(server.serverPort());
}

}  // namespace kormilus::testing
