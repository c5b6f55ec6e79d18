#pragma once

#include <QByteArray>
#include <QString>

namespace kormilus::link {

// Error numbers the program tells apart; every other number reaches the user as
// it comes.
inline constexpr qint32 kErrConnectionAborted = 10053;
inline constexpr qint32 kErrTimedOut = 10060;
inline constexpr qint32 kErrRefused = 10061;
inline constexpr qint32 kErrNotConnected = 40006;

// The socket's state: 0 is closed, every other value is "not closed".
enum SocketState : int {
    kStateClosed = 0,
    kStateConnecting = 6,
    kStateConnected = 7,
    kStateClosing = 8,
    kStateError = 9,
};

struct SendResult {
    qint32 code = 0;  // 0 when the text was queued
    QString description;
    bool ok() const { return code == 0; }
};

// Events of the socket, raised on the user-interface thread and never from
// inside a call the owner made on the socket.
class SocketEvents {
public:
    virtual ~SocketEvents() = default;
    virtual void onConnect() = 0;
    // The server closed the connection.
    virtual void onClose() = 0;
    // The client gave the connection up for lost (the server stopped reading
    // what it is sent); `reason` is the line for the server log. Otherwise it is
    // the Close event.
    virtual void onLost(const QString& reason) {
        (void)reason;
        onClose();
    }
    // Received data is waiting; the count is not used.
    virtual void onDataArrival(qint64 bytesAvailable) = 0;
    // An attempt or an established connection failed. The socket never shows the
    // error itself: the handler always reports it.
    virtual void onError(qint32 number, const QString& description) = 0;
};

// The one TCP client socket of the main window.
class Socket {
public:
    virtual ~Socket() = default;

    void setEvents(SocketEvents* events) { m_events = events; }

    // Returns at once; later exactly one of onConnect or onError follows.
    virtual void Connect(const QString& host, const QString& port) = 0;
    // Ends the connection or abandons an attempt; harmless when closed; no onClose.
    virtual void Close() = 0;
    // Encodes the text as Windows-1251 and queues it behind what was sent before.
    // Fails with kErrNotConnected unless the connection is made.
    virtual SendResult SendData(const QString& text) = 0;
    // Every byte received and not yet taken, as it came (Windows-1251). The
    // receiver frames the bytes and decodes each complete message once.
    virtual QByteArray GetData() = 0;
    virtual int State() const = 0;
    virtual QString LocalIP() const = 0;

protected:
    SocketEvents* events() const { return m_events; }

private:
    SocketEvents* m_events = nullptr;
};

}  // namespace kormilus::link
