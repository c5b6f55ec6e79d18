#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kormilus::app {
namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QString nameFor(const char* display) { return folder.filePath(QString::fromUtf8(display)); }
    QTemporaryDir folder;
};

// The second start blocks in handOverToRunning while the first must answer
// from its event loop, so the second runs on a thread of its own.
bool handOverFromAnotherStart(const QString& name) {
    std::atomic<bool> done = false;
    bool handedOver = false;
    std::thread second([&] {
        SingleInstance start(name);
        handedOver = start.handOverToRunning(3000);
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done.load(); }, 5000)) ADD_FAILURE() << "no answer";
    second.join();
    return handedOver;
}

TEST_F(SingleInstanceTest, ASecondStartHandsOverAndTheRunningOneBringsItsWindowForward) {
    SingleInstance running(nameFor("x0"));
    ASSERT_FALSE(running.handOverToRunning(200)) << "nobody runs yet";
    ASSERT_TRUE(running.listen());
    int broughtForward = 0;
    QObject::connect(&running, &SingleInstance::bringForwardRequested, [&] { ++broughtForward; });

    EXPECT_TRUE(handOverFromAnotherStart(nameFor("x0")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return broughtForward == 1; }, 2000));

    // Another display (or user) has another name: it does not see this one.
    SingleInstance elsewhere(nameFor("x1"));
    EXPECT_FALSE(elsewhere.handOverToRunning(200));
    EXPECT_TRUE(elsewhere.listen());
    QCoreApplication::processEvents();
    EXPECT_EQ(broughtForward, 1);
}

TEST_F(SingleInstanceTest, AServerLeftByADeadInstanceIsTakenOver) {
    const QString name = nameFor("x0");
    QFile stale(name);  // the socket file of an instance that was killed
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance start(name);
    EXPECT_FALSE(start.handOverToRunning(200));
    EXPECT_TRUE(start.listen());
    EXPECT_TRUE(handOverFromAnotherStart(name));
}

TEST_F(SingleInstanceTest, AStrangerOnTheSocketBringsNothingForward) {
    SingleInstance running(nameFor("x0"));
    ASSERT_TRUE(running.listen());
    int broughtForward = 0;
    QObject::connect(&running, &SingleInstance::bringForwardRequested, [&] { ++broughtForward; });
    QLocalSocket stranger;
    stranger.connectToServer(nameFor("x0"));
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write(QByteArray(200, 'x'));
    stranger.flush();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return stranger.state() == QLocalSocket::UnconnectedState; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(broughtForward, 0);
}

// A start's side of the conversation on a plain socket, in this thread: the
// connection completes in the kernel's queue before the running one accepts.
int connectTo(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
}

// With every descriptor in use, accepting fails; Qt's own local server closes
// itself then and removes its socket. This one keeps listening, and the start
// that waited is answered once descriptors are free again.
TEST_F(SingleInstanceTest, RunningOutOfDescriptorsDoesNotEndTheInstance) {
    SingleInstance running(nameFor("x0"));
    ASSERT_TRUE(running.listen());
    int broughtForward = 0;
    QObject::connect(&running, &SingleInstance::bringForwardRequested, [&] { ++broughtForward; });

    const int start = connectTo(nameFor("x0"));
    ASSERT_EQ(::write(start, kBringForwardRequest, sizeof kBringForwardRequest - 1),
              qint64(sizeof kBringForwardRequest - 1));
    std::vector<int> filler;
    for (int fd; (fd = ::dup(start)) >= 0;) filler.push_back(fd);
    ASSERT_EQ(errno, EMFILE);
    QTest::qWait(300);  // accepting fails, and is tried again
    EXPECT_TRUE(running.isListening());
    EXPECT_TRUE(QFileInfo(nameFor("x0")).exists()) << "the socket was removed";
    for (const int fd : filler) ::close(fd);

    EXPECT_TRUE(QTest::qWaitFor([&] { return broughtForward == 1; }, 3000));
    char answer[8] = {};
    EXPECT_GT(::read(start, answer, sizeof answer), 0);
    EXPECT_STREQ(answer, kBroughtForwardAnswer);
    ::close(start);
    EXPECT_TRUE(handOverFromAnotherStart(nameFor("x0"))) << "later starts still find it";
}

// Connections that say nothing are dropped in time, and never more than a few
// are held at once: they cannot use up the descriptors.
TEST_F(SingleInstanceTest, SilentConnectionsAreDroppedAndBounded) {
    SingleInstance running(nameFor("x0"));
    ASSERT_TRUE(running.listen());
    std::vector<int> silent;
    for (int i = 0; i < 12; ++i) silent.push_back(connectTo(nameFor("x0")));
    const auto closedByPeer = [](int fd) {
        char byte;
        return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
    };
    const auto countClosed = [&] {
        return int(std::count_if(silent.begin(), silent.end(), closedByPeer));
    };
    QTest::qWait(500);
    EXPECT_GE(countClosed(), 4) << "past the bound, a connection is closed at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return countClosed() == 12; }, 4000));
    for (const int fd : silent) ::close(fd);
    EXPECT_TRUE(handOverFromAnotherStart(nameFor("x0")));
}

// The socket's folder must be one that only the user can write: anything else
// (a link, a folder of another account or open to others, a file) is named.
TEST_F(SingleInstanceTest, APrivateFolderIsTheUsersOwnRealFolderClosedToOthers) {
    const quint32 me = ::geteuid();
    const QString made = folder.filePath(QStringLiteral("made"));
    EXPECT_FALSE(privateFolderFault(made, me, true)) << "made when missing";
    EXPECT_EQ(QFileInfo(made).permissions() & 0x0077, 0) << "closed to group and others";
    EXPECT_TRUE(privateFolderFault(folder.filePath(QStringLiteral("missing")), me, false));

    ASSERT_TRUE(QFile::link(made, folder.filePath(QStringLiteral("link"))));
    const QString open = folder.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    QFile file(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        const char* name;
        const char* fault;
    } faults[] = {
        {"link", "ссылка"},
        {"open", "открыта другим"},
        {"file", "не папка"},
    };
    for (const auto& c : faults) {
        const std::optional<QString> fault =
            privateFolderFault(folder.filePath(QString::fromUtf8(c.name)), me, true);
        ASSERT_TRUE(fault) << c.name;
        EXPECT_TRUE(fault->contains(QString::fromUtf8(c.fault))) << fault->toStdString();
    }
    const std::optional<QString> stranger = privateFolderFault(made, me + 1, false);
    ASSERT_TRUE(stranger);
    EXPECT_TRUE(stranger->contains(QStringLiteral("другой пользователь"))) << "another's folder";
}

// Without a runtime folder of the user's own, the socket goes into a folder
// of the user's made in the temporary folder; when that name is taken by a
// link or a folder not the user's, into the temporary folder itself, with a
// line that says so.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheSocketGoesToTheUsersOwnFolder) {
    const quint32 me = ::geteuid();
    const QByteArray keptTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    const SessionEnvironment session{QStringLiteral(":7"), {}, {}};
    const QString own = ownInstanceFolder(me, folder.path());

    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkdir(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    EXPECT_TRUE(instancePlace(me, session, runtime).socketPath.startsWith(runtime + u'/'));
    EXPECT_TRUE(instancePlace(me, session, runtime).note.isEmpty());
    ::chmod(QFile::encodeName(runtime).constData(), 0755);  // not private: passed over
    for (const QString& runtimeDir : {runtime, QString()}) {
        const InstancePlace place = instancePlace(me, session, runtimeDir);
        EXPECT_TRUE(place.socketPath.startsWith(own + u'/')) << place.socketPath.toStdString();
        EXPECT_TRUE(place.note.isEmpty());
    }

    ASSERT_TRUE(QDir(own).removeRecursively());
    ASSERT_TRUE(QFile::link(runtime, own));  // taken first by a link
    const InstancePlace shared = instancePlace(me, session, QString());
    EXPECT_EQ(QFileInfo(shared.socketPath).path(), folder.path());
    EXPECT_TRUE(shared.note.contains(own)) << shared.note.toStdString();
    EXPECT_FALSE(shared.note.contains(u'\n'));
    qputenv("TMPDIR", keptTemp);
    if (keptTemp.isNull()) qunsetenv("TMPDIR");
}

}  // namespace
}  // namespace kormilus::app
