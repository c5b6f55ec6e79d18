#pragma once

#include <QHostAddress>
#include <QString>

// Where the sample server waits for clients, and what it says when it cannot.
namespace kormilus::server {

inline const QString kDefaultListen = QStringLiteral("127.0.0.1:400");
// The way out for a user who may not open port 400.
inline const QString kUserListen = QStringLiteral("127.0.0.1:4000");

// "HOST:PORT", the host an IP address (IPv6 in brackets) or "localhost".
bool parseListen(const QString& text, QHostAddress& address, quint16& port);

// Why listening failed, as far as the advice depends on it.
enum class ListenFailure { AccessDenied, AddressInUse, Other };

// The message for a failed listen on the text given to --listen. Ports below
// 1024 are privileged: a normal user is refused them, so the message names
// --listen 127.0.0.1:4000 and the client's --server to go with it; it does the
// same when the default port is taken by another program.
QString listenFailureMessage(const QString& listenText, quint16 port, ListenFailure failure,
                             const QString& errorText);

}  // namespace kormilus::server
