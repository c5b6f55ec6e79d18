#include "app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kormilus::app {
namespace {

// Connections answered at once, and how long one may stay silent: a start
// that hands over needs one connection for a moment, and idle connections
// must not use up the program's descriptors.
constexpr int kMaxServed = 8;
constexpr int kIdleMs = 2000;
// After an accept failed for want of descriptors or memory.
constexpr int kRetryAcceptMs = 200;
constexpr int kBacklog = 16;

bool fillAddress(const QByteArray& path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

// The effective user id of the process at the other end, if the system says.
std::optional<uid_t> peerUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
    return peer.uid;
}

}  // namespace

std::optional<QString> privateFolderFault(const QString& path, quint32 userId, bool makeIt) {
    const QByteArray name = QFile::encodeName(path);
    if (makeIt && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        return QStringLiteral("её не удаётся создать");
    }
    // Opened without following a link, then checked through the descriptor:
    // what is checked is what is there.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat entry {};
        if (::lstat(name.constData(), &entry) != 0) return QStringLiteral("она не открывается");
        if (S_ISLNK(entry.st_mode)) return QStringLiteral("это символическая ссылка");
        return QStringLiteral("это не папка");
    }
    struct stat status {};
    const bool known = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!known) return QStringLiteral("она не открывается");
    if (status.st_uid != userId) {
        return QStringLiteral("её владелец — другой пользователь (uid %1)").arg(status.st_uid);
    }
    if ((status.st_mode & 077) != 0) return QStringLiteral("она открыта другим пользователям");
    return std::nullopt;
}

InstancePlace instancePlace(quint32 userId, const SessionEnvironment& session,
                            const QString& runtimeDir) {
    const QString shared = QDir::tempPath();
    // A runtime folder that is not the user's (su keeps the caller's) is
    // passed over without a word: that is how such starts are.
    if (!runtimeDir.isEmpty() && !privateFolderFault(runtimeDir, userId, false)) {
        const QString path = instanceServerName(userId, session, runtimeDir, shared);
        if (path.startsWith(runtimeDir + u'/')) return {path, {}};
    }
    const QString own = ownInstanceFolder(userId, shared);
    if (const std::optional<QString> fault = privateFolderFault(own, userId, true)) {
        return {instanceServerName(userId, session, QString(), shared),
                QStringLiteral("Папка %1 не годится для сокета Кормилуса: %2; запущенный Кормилус "
                               "узнаётся только по владельцу сокета.")
                    .arg(own, *fault)};
    }
    return {instanceServerName(userId, session, own, shared), {}};
}

SingleInstance::SingleInstance(InstancePlace place, QObject* parent)
    : QObject(parent), m_name(std::move(place.socketPath)), m_note(std::move(place.note)) {}

SingleInstance::~SingleInstance() {
    if (m_listener < 0) return;
    m_notifier.reset();
    ::close(m_listener);
    struct stat status {};
    const QByteArray path = QFile::encodeName(m_name);
    if (::lstat(path.constData(), &status) == 0 && status.st_dev == m_device &&
        status.st_ino == m_inode) {
        ::unlink(path.constData());
    }
}

void SingleInstance::addNote(const QString& line) {
    m_note = m_note.isEmpty() ? line : m_note + u' ' + line;
}

bool SingleInstance::handOverToRunning(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    // Anyone may listen on a name in the shared folder first: only an
    // instance of this user is one to hand over to.
    const std::optional<uid_t> owner = peerUser(int(socket.socketDescriptor()));
    if (owner != ::geteuid()) {
        socket.abort();
        addNote(QStringLiteral("Сокет %1 открыт другим пользователем (uid %2), это не запущенный "
                               "Кормилус: программа запускается.")
                    .arg(m_name, owner ? QString::number(*owner) : QStringLiteral("?")));
        return false;
    }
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
    const QByteArray path = QFile::encodeName(m_name);
    sockaddr_un address;
    if (!fillAddress(path, address)) return false;
    const auto bindTo = [&](int fd) {
        return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    };
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (!bindTo(fd)) {
        struct stat status {};
        const bool present = errno == EADDRINUSE && ::lstat(path.constData(), &status) == 0;
        const bool ours = present && status.st_uid == ::geteuid();
        // Nobody of this user answered on it (handOverToRunning came first):
        // a dead instance's, to be replaced. Another user's stays.
        if (!ours || ::unlink(path.constData()) != 0 || !bindTo(fd)) {
            ::close(fd);
            if (present && !ours) {
                addNote(QStringLiteral("Имя %1 занято другим пользователем: следующие запуски не "
                                       "найдут эту программу.")
                            .arg(m_name));
            }
            return false;
        }
    }
    ::chmod(path.constData(), 0600);
    struct stat status {};
    if (::listen(fd, kBacklog) != 0 || ::lstat(path.constData(), &status) != 0) {
        ::close(fd);
        return false;
    }
    m_device = status.st_dev;
    m_inode = status.st_ino;
    m_listener = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SingleInstance::acceptPending);
    return true;
}

void SingleInstance::acceptPending() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors or memory. Qt's own local server closes
            // itself here and removes its socket, so that every later start
            // would run as a second program; this one stays, and the
            // connection waits in the queue until accepting is tried again.
            m_notifier->setEnabled(false);
            QTimer::singleShot(kRetryAcceptMs, this, [this] {
                if (m_notifier) m_notifier->setEnabled(true);
            });
            return;
        }
        if (peerUser(fd) != ::geteuid() || m_served >= kMaxServed) {
            ::close(fd);
            continue;
        }
        auto* socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            delete socket;
            ::close(fd);
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket) {
    ++m_served;
    connect(socket, &QObject::destroyed, this, [this] { --m_served; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kIdleMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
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
