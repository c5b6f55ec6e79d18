/*
 * Carries events and bytes from Qt to one sink. Qt's signals land in the on... handlers, which set
 * the state flags at once and queue the sink's event through post, so State() may answer 8 or 9
 * before the sink hears why. Received bytes go their own way: into m_received, announced by one
 * queued call at a time, and out through GetData. A generation number ties each posted event to
 * its attempt, and m_aborting silences the signals that abort() raises while it runs.
 */
#include "link/qt_socket.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QNetworkProxy>

#include "base/cp1251.h"

namespace kormilus::link {

qint32 socketErrorNumber(QAbstractSocket::SocketError error, bool established) {
    if (error == QAbstractSocket::RemoteHostClosedError) {
        return 0;
    }
    // Tested before the switch, so the same Qt error gets its number from the phase: NetworkError
    // is 10065 while connecting but 10053 once established.
    if (established) {
        return kErrConnectionAborted;
    }
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError:
            return kErrRefused;
        case QAbstractSocket::SocketTimeoutError:
            return kErrTimedOut;
        case QAbstractSocket::HostNotFoundError:
            return kErrHostNotFound;
        case QAbstractSocket::SocketAccessError:
            return kErrAccessDenied;
        case QAbstractSocket::SocketResourceError:
            return kErrNoBuffers;
        case QAbstractSocket::NetworkError:
            return kErrHostUnreachable;
        case QAbstractSocket::UnsupportedSocketOperationError:
            return kErrUnsupported;
        default:
            return kErrNetworkDown;
    }
}

namespace {

// The log line of a connection given up because the server does not read.
const QString kUnreadOutputLine =
    QStringLiteral("Соединение разорвано: сервер не читает отправленное, в очереди больше %1 МБ");

}  // namespace

QtSocket::QtSocket(std::chrono::milliseconds connectTimeout, qint64 maxUnsentBytes)
    : m_maxUnsent(maxUnsentBytes) {
    // The recipe server is reached directly, whatever proxy the desktop names.
    m_socket.setProxy(QNetworkProxy::NoProxy);
    m_socket.setReadBufferSize(kReadChunk);
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(connectTimeout);
    QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this] { onConnected(); });
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { takeReadable(); });
    QObject::connect(&m_socket, &QTcpSocket::errorOccurred, &m_socket,
                     [this](QAbstractSocket::SocketError error) { onErrorOccurred(error); });
    QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] { onDisconnected(); });
    QObject::connect(&m_connectTimer, &QTimer::timeout, &m_socket, [this] { onConnectTimeout(); });
}

QtSocket::~QtSocket() {
    // The socket's own destructor aborts and signals; nothing of this may run then.
    m_socket.disconnect();
    m_connectTimer.disconnect();
    m_socket.abort();
}

void QtSocket::post(std::function<void(SocketEvents&)> event) {
    // With m_socket as the context, calls still queued are discarded when it is destroyed, so the
    // captured this is not used afterwards.
    QMetaObject::invokeMethod(
        &m_socket,
        [this, generation = m_generation, event = std::move(event)] {
            // An event posted in generation 4 is dropped here if Close() has since made it 5.
            if (generation == m_generation && events() != nullptr) {
                event(*events());
            }
        },
        Qt::QueuedConnection);
}

void QtSocket::postArrival() {
    if (m_arrivalPosted) {
        return;
    }
    m_arrivalPosted = true;
    // Data is announced whatever became of the connection since: it is the
    // receiver's, and the receiver's buffer outlives connections.
    QMetaObject::invokeMethod(
        &m_socket,
        [this] {
            // Cleared before the sink is called: the sink may call GetData, which announces the
            // next chunk, or open a nested event loop. With the flag still set, those
            // announcements would be swallowed.
            m_arrivalPosted = false;
            if (!m_received.isEmpty() && events() != nullptr) {
                events()->onDataArrival(m_received.size());
            }
        },
        Qt::QueuedConnection);
}

void QtSocket::takeReadable() {
    // With 300 KiB waiting, 724 KiB more are read. After takeAllReadable the buffer can exceed one
    // chunk; room is then negative and nothing is read until GetData empties it.
    const qint64 room = kReadChunk - m_received.size();
    if (room > 0 && m_socket.bytesAvailable() > 0) {
        m_received.append(m_socket.read(room));
    }
    if (!m_received.isEmpty()) {
        postArrival();
    }
}

void QtSocket::takeAllReadable() {
    if (m_socket.bytesAvailable() > 0) {
        m_received.append(m_socket.readAll());
    }
    if (!m_received.isEmpty()) {
        postArrival();
    }
}

void QtSocket::fail(qint32 number, const QString& description) {
    m_connectTimer.stop();
    // The first ending wins. Later reports of the same attempt stop here or at the same test in
    // the other handlers.
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_failed = true;
    post([number, description](SocketEvents& sink) { sink.onError(number, description); });
}

void QtSocket::abortQuietly() {
    m_connectTimer.stop();
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        // Hand the kernel what it takes without blocking; the rest is abandoned.
        m_socket.flush();
    }
    // Must precede abort(), which throws away what Qt has buffered.
    takeAllReadable();
    m_aborting = true;
    m_socket.abort();
    m_aborting = false;
    // Makes every event posted so far stale; the flags below then start clean for the next
    // attempt. Arrivals carry no generation and still get through.
    ++m_generation;
    m_established = false;
    m_ended = false;
    m_failed = false;
    m_closedByServer = false;
}

// Unlike abortQuietly it leaves m_generation alone, so events queued earlier, such as onConnect,
// still arrive ahead of onLost.
void QtSocket::loseUnread() {
    m_connectTimer.stop();
    takeAllReadable();
    m_aborting = true;
    m_socket.abort();
    m_aborting = false;
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_closedByServer = true;
    // The shift turns bytes into whole MiB: 67108864 becomes 64.
    const QString reason = kUnreadOutputLine.arg(m_maxUnsent >> 20);
    post([reason](SocketEvents& sink) { sink.onLost(reason); });
}

void QtSocket::Connect(const QString& host, const QString& port) {
    // Comes before the checks, so that a bad address counts as a failure of the new attempt:
    // fail() would stay silent if m_ended were still set from the old one.
    abortQuietly();
    m_host = host;
    bool numeric = false;
    const uint number = port.trimmed().toUInt(&numeric);
    if (host.trimmed().isEmpty()) {
        fail(kErrBadAddress, QStringLiteral("Не указан адрес сервера"));
        return;
    }
    // "80a" fails the conversion, while "70000" converts and is caught by the range, which also
    // keeps the cast to quint16 from wrapping.
    if (!numeric || number == 0 || number > 65535) {
        fail(kErrBadAddress, QStringLiteral("Неверный порт сервера: «%1»").arg(port));
        return;
    }
    m_connectTimer.start();
    m_socket.connectToHost(host.trimmed(), quint16(number));
}

void QtSocket::Close() { abortQuietly(); }

SendResult QtSocket::SendData(const QString& text) {
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        return {kErrNotConnected, QStringLiteral("Нет подключения к серверу")};
    }
    const QByteArray bytes = base::encodeCp1251(text);
    if (m_socket.bytesToWrite() + bytes.size() > m_maxUnsent) {
        loseUnread();
        // The same result as a success, so the sender shows no box; the user learns of the loss
        // through onLost.
        return {};
    }
    if (m_socket.write(bytes) != bytes.size()) {
        return {kErrConnectionAborted, m_socket.errorString()};
    }
    // Handed to the system now rather than at the next turn of the event loop,
    // after whatever the caller does next: what it cannot take yet stays
    // queued in Qt.
    m_socket.flush();
    return {};
}

QByteArray QtSocket::GetData() {
    if (m_received.isEmpty()) {
        // This also queues an arrival for the bytes returned below; if nothing more has come by
        // then, that call finds m_received empty and raises nothing.
        takeReadable();
    }
    QByteArray taken = std::exchange(m_received, QByteArray());
    // Room again: the next chunk is read from Qt, which reads on from the system.
    takeReadable();
    return taken;
}

int QtSocket::State() const {
    // The flags are asked before Qt, whose own state after a failure is merely unconnected and
    // would read as 0.
    if (m_failed) {
        return kStateError;
    }
    if (m_closedByServer) {
        return kStateClosing;
    }
    switch (m_socket.state()) {
        case QAbstractSocket::UnconnectedState:
            return kStateClosed;
        case QAbstractSocket::ConnectedState:
            return kStateConnected;
        case QAbstractSocket::ClosingState:
            return kStateClosing;
        default:
            return kStateConnecting;
    }
}

QString QtSocket::LocalIP() const {
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            return address.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

void QtSocket::onConnected() {
    m_connectTimer.stop();
    if (m_ended) {
        return;
    }
    m_established = true;
    post([](SocketEvents& sink) { sink.onConnect(); });
}

void QtSocket::onErrorOccurred(QAbstractSocket::SocketError error) {
    if (m_aborting) {
        return;
    }
    // Read first, so that the arrival is queued ahead of the error event and the sink gets the
    // last data before the bad news.
    takeAllReadable();
    const qint32 number = socketErrorNumber(error, m_established);
    if (number == 0) {
        return;  // the server closed the connection: the Close event follows
    }
    QString description;
    switch (number) {
        case kErrConnectionAborted:
            description =
                QStringLiteral("Соединение с сервером прервано: ") + m_socket.errorString();
            break;
        case kErrRefused:
            description = QStringLiteral("Сервер отверг подключение");
            break;
        case kErrHostNotFound:
            description = QStringLiteral("Сервер «%1» не найден").arg(m_host);
            break;
        default:
            description = m_socket.errorString();
            break;
    }
    fail(number, description);
}

void QtSocket::onDisconnected() {
    if (m_aborting) {
        return;
    }
    takeAllReadable();
    m_connectTimer.stop();
    // Qt signals disconnected after an error on an established connection too; m_ended then keeps
    // onClose from following onError.
    if (m_ended || !m_established) {
        return;
    }
    m_ended = true;
    m_closedByServer = true;
    post([](SocketEvents& sink) { sink.onClose(); });
}

void QtSocket::onConnectTimeout() {
    if (m_ended) {
        return;
    }
    // The flag keeps signals from abort() out of the handlers, so the attempt ends with the
    // timeout below and no other error.
    m_aborting = true;
    m_socket.abort();
    m_aborting = false;
    fail(kErrTimedOut, QStringLiteral("Сервер не ответил за %1 с")
                           .arg(double(m_connectTimer.interval()) / 1000.0));
}

}  // namespace kormilus::link
