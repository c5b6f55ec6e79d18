#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "app/startup_rules.h"

class QLocalSocket;
class QSocketNotifier;

namespace kormilus::app {

// Where the running instance's socket is, and why it cannot be trusted by
// its place alone (empty when it is in a folder only the user can write).
struct InstancePlace {
    QString socketPath;
    QString note;
};
// The socket of this user on this display: in the runtime folder when it is
// the user's own (owner, mode 0700, not a link), else in a folder of the user
// made in the temporary folder with the same checks; failing both, a name in
// the temporary folder itself, where only the peer's credentials tell whose
// instance answers.
InstancePlace instancePlace(quint32 userId, const SessionEnvironment& session,
                            const QString& runtimeDir);
// Why path is not a folder only the user can write (it is made when missing
// and makeIt is set), or nothing when it is one.
std::optional<QString> privateFolderFault(const QString& path, quint32 userId, bool makeIt);

// One running instance per user and display (the place says which,
// instancePlace). A later start finds the running one through its local
// socket, asks it to bring its window forward and ends. Only a peer of the
// same user counts, either way.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(InstancePlace place, QObject* parent = nullptr);
    explicit SingleInstance(const QString& socketPath, QObject* parent = nullptr)
        : SingleInstance(InstancePlace{socketPath, {}}, parent) {}
    ~SingleInstance() override;

    // True when an instance of this user is running on the socket: it has been
    // asked to bring its window forward. Waits at most timeoutMs for it.
    bool handOverToRunning(int timeoutMs = 2000);
    // Becomes the running instance: later starts reach this one. A socket
    // left behind by an instance of this user that died is replaced.
    bool listen();
    bool isListening() const { return m_listener >= 0; }

    QString serverName() const { return m_name; }
    // One line saying why a running instance was not trusted or why later
    // starts will not find this one; empty when all went as usual.
    QString note() const { return m_note; }

signals:
    void bringForwardRequested();

private:
    void acceptPending();
    void serve(QLocalSocket* socket);
    void addNote(const QString& line);

    QString m_name;
    QString m_note;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // The socket file this instance made: removed at the end only if it is
    // still that one.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    int m_served = 0;  // connections being answered now
};

}  // namespace kormilus::app
