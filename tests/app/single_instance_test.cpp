#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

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

}  // namespace
}  // namespace kormilus::app
