/*
 * Checks how the client settles on a server address, from raw text to the final choice, by running
 * tables of cases through three free functions. parseServerAddress splits one text into host and
 * port or refuses it, chooseServerAddress ranks the command line, the last connection and the
 * preset above a built-in default, and usualStartServer decides from the argument list whether the
 * full parser can be skipped. The tests share no state and need no network, so cases can be added
 * or reordered freely.
 */
#include <gtest/gtest.h>

#include "app/server_address.h"

namespace kormilus::app {
namespace {

// The port must be a whole number from 1 to 65535, so 65535 passes while 0 and 65536 are refused.
// Brackets let a host contain colons: "[::1]:400" gives host "::1" and port "400".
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
        // A refused text has no address to compare, so the loop moves on before anything
        // dereferences the empty optional.
        if (c.host == nullptr) {
            EXPECT_FALSE(address) << c.text;
            continue;
        }
        // ASSERT rather than EXPECT, because the next lines dereference the result.
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(address->host, QString::fromLatin1(c.host));
        EXPECT_EQ(address->port, QString::fromLatin1(c.port));
    }
}

TEST(ServerAddressTest, PrecedenceCommandLineThenLastConnectionThenPresetThenDefault) {
    using Source = ServerAddressSource;
    // A null argument leaves that member as default construction made it, while "" is stored as a
    // value; the table uses both forms.
    const auto stored = [](const char* host, const char* port) {
        base::StoredServerAddress result;
        if (host) result.host = QString::fromUtf8(host);
        if (port) result.port = QString::fromUtf8(port);
        return result;
    };
    const std::optional<base::ServerAddress> none;
    const std::optional<base::ServerAddress> given =
        base::ServerAddress{u"cli.host"_qs, u"4100"_qs};
    struct Case {
        const char* name;
        std::optional<base::ServerAddress> commandLine;
        base::StoredServerAddress last;
        base::StoredServerAddress preset;
        const char* host;
        const char* port;
        Source source;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing anywhere", none, {}, {}, "127.0.0.1", "400", Source::Default},
        {"command line over both stores", given,
         stored("10.0.0.2", "4200"), stored("10.0.0.3", "4300"), "cli.host", "4100", Source::CommandLine},
        {"last connection over the preset", none,
         stored("10.0.0.2", "4200"), stored("10.0.0.3", "4300"), "10.0.0.2", "4200", Source::LastConnection},
        {"preset when the user has none", none,
         {}, stored("recipes.canteen", "4300"), "recipes.canteen", "4300", Source::Preset},
        {"preset host without a port means 400", none,
         {}, stored("10.0.0.3", nullptr), "10.0.0.3", "400", Source::Preset},
        {"a port alone is no address", none,
         stored(nullptr, "4200"), stored(nullptr, "4300"), "127.0.0.1", "400", Source::Default},
        {"empty stored host falls through", none,
         stored("", "4200"), stored("10.0.0.3", "4300"), "10.0.0.3", "4300", Source::Preset},
        {"stored port out of range falls through", none,
         stored("10.0.0.2", "70000"), stored("10.0.0.3", "4300"), "10.0.0.3", "4300", Source::Preset},
        {"preset port not a number falls to the default", none,
         {}, stored("10.0.0.3", "4x"), "127.0.0.1", "400", Source::Default},
        {"host with a blank falls through", none,
         stored("10.0 .0.2", "4200"), {}, "127.0.0.1", "400", Source::Default},
        {"blanks around hand-written values are dropped", none,
         {}, stored(" 10.0.0.3 ", " 4300"), "10.0.0.3", "4300", Source::Preset},
    };
    // clang-format on
    for (const Case& c : cases) {
        const ChosenServerAddress chosen = chooseServerAddress(c.commandLine, c.last, c.preset);
        EXPECT_EQ(chosen.address.host, QString::fromUtf8(c.host)) << c.name;
        EXPECT_EQ(chosen.address.port, QString::fromUtf8(c.port)) << c.name;
        EXPECT_EQ(chosen.source, c.source) << c.name;
    }
}

// Only these command lines skip the parser; every other one must reach it, so
// that help, version and mistakes are answered as the parser answers them.
TEST(ServerAddressTest, UsualStartIsOnlyTheServerOption) {
    // An empty optional means the parser must run; an optional holding QString() means a usual
    // start that names no server.
    struct Case {
        QStringList arguments;
        std::optional<QString> server;
    };
    const Case cases[] = {
        {{}, QString()},
        {{"--server", "host:400"}, QString("host:400")},
        {{"--server=host:400"}, QString("host:400")},
        {{"--server"}, std::nullopt},
        {{"--server="}, std::nullopt},
        {{"--server", "--help"}, std::nullopt},
        {{"--help"}, std::nullopt},
        {{"-h"}, std::nullopt},
        {{"--version"}, std::nullopt},
        {{"--server", "a:1", "--server", "b:2"}, std::nullopt},
        {{"--server", "a:1", "extra"}, std::nullopt},
        {{"--serverx=a:1"}, std::nullopt},
        {{"host:400"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Comparing the optionals themselves keeps those two outcomes apart.
        EXPECT_EQ(usualStartServer(c.arguments), c.server) << qPrintable(c.arguments.join(' '));
    }
}

}  // namespace
}  // namespace kormilus::app
