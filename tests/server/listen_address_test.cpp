// The sample server's --listen text and what it says when it cannot listen.
#include <gtest/gtest.h>

#include "listen_address.h"

namespace kormilus::server {
namespace {

TEST(ListenAddressTest, HostAndPortAreRead) {
    struct Case {
        const char* text;
        const char* address;  // nullptr: refused
        quint16 port;
    };
    const Case cases[] = {
        {"127.0.0.1:400", "127.0.0.1", 400}, {"localhost:4000", "127.0.0.1", 4000},
        {"[::1]:4000", "::1", 4000},         {"0.0.0.0:0", "0.0.0.0", 0},
        {"127.0.0.1:65536", nullptr, 0},     {"127.0.0.1:", nullptr, 0},
        {"127.0.0.1", nullptr, 0},           {":4000", nullptr, 0},
        {"recipes.local:4000", nullptr, 0},
    };
    for (const Case& c : cases) {
        QHostAddress address;
        quint16 port = 1;
        const bool ok = parseListen(QString::fromLatin1(c.text), address, port);
        ASSERT_EQ(ok, c.address != nullptr) << c.text;
        if (!ok) continue;
        EXPECT_EQ(address, QHostAddress(QString::fromLatin1(c.address))) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

// The way out is named where a normal user can take it: a privileged port
// refused, or the default port taken; other failures say only what happened.
TEST(ListenAddressTest, FailureNamesTheUnprivilegedPortWhereItHelps) {
    struct Case {
        const char* listen;
        quint16 port;
        ListenFailure failure;
        bool namesWayOut;
        const char* reason;  // a part of the message, or nullptr
    };
    const Case cases[] = {
        {"127.0.0.1:400", 400, ListenFailure::AccessDenied, true, "привилегированный"},
        {"0.0.0.0:80", 80, ListenFailure::AccessDenied, true, "Порт 80 —"},
        {"127.0.0.1:400", 400, ListenFailure::AddressInUse, true, "уже занят"},
        {"127.0.0.1:4000", 4000, ListenFailure::AddressInUse, false, nullptr},
        {"127.0.0.1:4000", 4000, ListenFailure::AccessDenied, false, nullptr},
        {"10.1.2.3:400", 400, ListenFailure::Other, false, nullptr},
    };
    for (const Case& c : cases) {
        const QString message = listenFailureMessage(QString::fromLatin1(c.listen), c.port,
                                                     c.failure, QStringLiteral("причина"));
        EXPECT_TRUE(message.startsWith(
            QStringLiteral("Не удалось слушать %1: причина").arg(QString::fromLatin1(c.listen))))
            << message.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("--listen 127.0.0.1:4000")), c.namesWayOut)
            << message.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("--server 127.0.0.1:4000")), c.namesWayOut)
            << message.toStdString();
        if (c.reason) {
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
        }
    }
}

}  // namespace
}  // namespace kormilus::server
