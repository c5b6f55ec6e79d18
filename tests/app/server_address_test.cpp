#include <gtest/gtest.h>

#include "app/server_address.h"

namespace kormilus::app {
namespace {

TEST(ServerAddressTest, HostAndPortAreTakenFromTheOption) {
    struct Case {
        const char* text;
        const char* host;  // nullptr: refused
        const char* port;
    };
    const Case cases[] = {
        {"127.0.0.1:400", "127.0.0.1", "400"},
        {"server.local:5400", "server.local", "5400"},
        {"[::1]:400", "::1", "400"},
        {"host:65535", "host", "65535"},
        {"host:0", nullptr, nullptr},
        {"host:65536", nullptr, nullptr},
        {"host:", nullptr, nullptr},
        {":400", nullptr, nullptr},
        {"host", nullptr, nullptr},
        {"host:4x0", nullptr, nullptr},
        {"host:-1", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto address = parseServerAddress(QString::fromLatin1(c.text));
        if (c.host == nullptr) {
            EXPECT_FALSE(address) << c.text;
            continue;
        }
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(address->host, QString::fromLatin1(c.host));
        EXPECT_EQ(address->port, QString::fromLatin1(c.port));
    }
}

}  // namespace
}  // namespace kormilus::app
