#pragma once

#include <QByteArray>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <functional>

#include "link/socket.h"

namespace kormilus::link {

// Error numbers the adapter reports beside the four the program tells apart.
inline constexpr qint32 kErrAccessDenied = 10013;     // not allowed to use the socket
inline constexpr qint32 kErrUnsupported = 10047;      // address family not supported
inline constexpr qint32 kErrBadAddress = 10049;       // empty host, or a port that is no port
inline constexpr qint32 kErrNetworkDown = 10050;      // any failure not named here
inline constexpr qint32 kErrNoBuffers = 10055;        // out of socket resources
inline constexpr qint32 kErrHostUnreachable = 10065;  // no route to the host
inline constexpr qint32 kErrHostNotFound = 11001;     // the host name does not resolve

// The number an error of QAbstractSocket is reported under; 0 for the server's
// closing of the connection, which is the Close event and no error. Qt reports a
// reset by the peer as that same closing, so it is a Close event too. Every
// failure of an established connection but that one is an abort (10053).
qint32 socketErrorNumber(QAbstractSocket::SocketError error, bool established);

// The socket wC over QTcpSocket.
//
// Every event is raised from the event loop, never from inside a call the owner
// makes (Connect, Close, SendData, GetData), and in the order Qt reported them.
// The adapter reads everything Qt holds as soon as Qt announces it and raises
// DataArrival through a queued call, outside Qt's readyRead emission. So when a
// handler opens a modal box, data that arrives meanwhile is announced again inside
// the box's nested event loop; it never waits for the server to send more.
//
// An attempt ends in exactly one Connect or Error event, and a connection in at
// most one Close or Error event: a failure that Qt reports twice is reported once,
// and after Close() or a new Connect() nothing more is raised for the old one.
// Received data is never dropped: what was read before Close() is still announced,
// for the receiver's buffer outlives connections.
//
// Reading is bounded: Qt reads at most kReadChunk bytes ahead of the receiver,
// and GetData hands over at most one chunk; the next is announced by its own
// DataArrival once the receiver has dealt with this one. While the receiver has
// not taken a chunk, Qt's full buffer stops it reading from the system, so a
// server that floods the connection is held back by TCP instead of filling the
// memory. Only the receiver's own buffer grows, up to its bound.
//
// Sending is bounded the same way: Qt keeps what the system has not taken yet,
// and a server that never reads would have it grow without end. Past
// kMaxUnsentBytes the connection is given up for lost: it is aborted (what
// waits goes with it) and the Lost event follows, as a closing by the server
// would.
class QtSocket : public Socket {
public:
    // Qt itself gives up only after about a minute; the client reports 10060 sooner.
    static constexpr std::chrono::milliseconds kConnectTimeout{20000};
    // Large enough that a chunk costs the event loop one turn per MiB, small
    // beside the receiver's bound.
    static constexpr qint64 kReadChunk = qint64(1) << 20;
    // As much as the receiver keeps of one message.
    static constexpr qint64 kMaxUnsentBytes = qint64(64) << 20;

    explicit QtSocket(std::chrono::milliseconds connectTimeout = kConnectTimeout,
                      qint64 maxUnsentBytes = kMaxUnsentBytes);
    ~QtSocket() override;

    // The host text is resolved by Qt. An empty host or a port text that is not a
    // number from 1 to 65535 fails at once with kErrBadAddress.
    void Connect(const QString& host, const QString& port) override;
    void Close() override;
    // Fails with kErrNotConnected unless connected: Qt would accept and buffer the
    // bytes while still connecting. A text that would take the output waiting for
    // the server past kMaxUnsentBytes ends the connection instead (the Lost event)
    // and is dropped with it.
    SendResult SendData(const QString& text) override;
    QByteArray GetData() override;
    // 0 closed, 6 resolving or connecting, 7 connected, 8 closed by the server (until
    // Close or Connect), 9 failed (until Close or Connect).
    int State() const override;
    // This machine's first IPv4 address that is not a loopback address, as the
    // system lists them; "127.0.0.1" when it has none.
    QString LocalIP() const override;

private:
    // Raises an event from the event loop unless the owner closes or reconnects
    // first.
    void post(std::function<void(SocketEvents&)> event);
    void postArrival();
    void fail(qint32 number, const QString& description);
    void abortQuietly();
    // Gives the connection up: the server does not read what waits for it.
    void loseUnread();
    // Moves what Qt holds into m_received, up to one chunk in all, and announces it.
    void takeReadable();
    // Moves all Qt holds (at most one chunk more): the connection is ending.
    void takeAllReadable();

    void onConnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onConnectTimeout();

    QTcpSocket m_socket;
    QTimer m_connectTimer;
    QByteArray m_received;  // read from Qt, not yet taken by GetData; about a chunk
    QString m_host;
    qint64 m_maxUnsent;
    quint64 m_generation = 0;  // one per attempt; events of older ones are dropped
    bool m_established = false;
    bool m_ended = false;  // the Close or Error event of this attempt is raised
    bool m_failed = false;
    bool m_closedByServer = false;
    bool m_arrivalPosted = false;
    bool m_aborting = false;
};

}  // namespace kormilus::link
