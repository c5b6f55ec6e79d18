#include "app/startup_rules.h"

#include <gtest/gtest.h>

namespace kormilus::app {
namespace {

TEST(StartupRulesTest, AGraphicalSessionIsFoundWhereThePlatformHasItsDisplay) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool hasSession;
    };
    const Case cases[] = {
        {"", "", "", false},
        {":0", "", "", true},
        {"", "wayland-0", "", true},
        {"", "", "offscreen", true},  // the tests' platform needs no display
        {"", "", "xcb", false},
        {"", "wayland-0", "xcb", false},  // Wayland is there, but X11 was asked for
        {":1", "", "wayland", false},
        {"", "wayland-1", "wayland-egl", true},
        {"", "wayland-0", "wayland;xcb", true},  // any of a list will do
        {"", "", "wayland;xcb", false},
        {":0", "", "xcb:nograb", true},  // platform options do not matter
        {"", "", " ", false},
    };
    for (const Case& c : cases) {
        const SessionEnvironment session{QString::fromUtf8(c.display), QString::fromUtf8(c.wayland),
                                         QString::fromUtf8(c.platform)};
        const std::optional<QString> message = missingSessionMessage(session);
        EXPECT_EQ(!message.has_value(), c.hasSession)
            << "DISPLAY=" << c.display << " WAYLAND_DISPLAY=" << c.wayland
            << " QT_QPA_PLATFORM=" << c.platform;
        if (message) {
            EXPECT_TRUE(message->contains(QStringLiteral("DISPLAY")));
            EXPECT_TRUE(message->contains(QStringLiteral("WAYLAND_DISPLAY")));
            EXPECT_TRUE(message->startsWith(QStringLiteral("Не найден графический сеанс")));
        }
    }
}

TEST(StartupRulesTest, TheDisplayIsTriedFirstOnlyWhereX11IsTheOnlyWay) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool x11Only;
    };
    const Case cases[] = {
        {":0", "", "", true},
        {":0", "wayland-0", "", false},  // Qt may take Wayland
        {":0", "wayland-0", "xcb", true},
        {":0", "", "offscreen", false},
        {":0", "", "wayland;xcb", false},
        {"", "", "xcb", false},  // no display at all: the other message
    };
    for (const Case& c : cases) {
        EXPECT_EQ(startsOnX11Only({QString::fromUtf8(c.display), QString::fromUtf8(c.wayland),
                                   QString::fromUtf8(c.platform)}),
                  c.x11Only)
            << c.display << " " << c.wayland << " " << c.platform;
    }
    EXPECT_TRUE(
        unreachableDisplayMessage(QStringLiteral(":93")).contains(QStringLiteral("DISPLAY=:93")));
}

TEST(StartupRulesTest, StartsMeetOnlyForTheSameUserAndDisplay) {
    const auto name = [](quint32 user, const char* display, const char* wayland = "") {
        return instanceServerName(user,
                                  {QString::fromUtf8(display), QString::fromUtf8(wayland), {}},
                                  QStringLiteral("/run/user/1000"));
    };
    EXPECT_EQ(name(1000, ":0"), name(1000, ":0.0")) << "the screen is not another display";
    EXPECT_EQ(name(1000, "host:10.1"), name(1000, "host:10"));
    EXPECT_NE(name(1000, ":0"), name(1000, ":1"));
    EXPECT_NE(name(1000, ":0"), name(1001, ":0"));
    EXPECT_NE(name(1000, "host:0"), name(1000, ":0"));
    EXPECT_NE(name(1000, "", "wayland-0"), name(1000, "", "wayland-1"));
    EXPECT_NE(name(1000, "", "wayland-0"), name(1000, ":0"));
    // An X11 display names the session even under Wayland (Xwayland): the same
    // display, whichever platform the start picks.
    EXPECT_EQ(name(1000, ":0", "wayland-0"), name(1000, ":0"));

    EXPECT_EQ(name(1000, ":0.0"), QStringLiteral("/run/user/1000/kormilus-client-1000-x%3a0"));
    const QString shared = instanceServerName(1000, {QStringLiteral(":0"), {}, {}}, QString());
    EXPECT_FALSE(shared.contains(u'/')) << "Qt places a bare name in the temporary folder";
    EXPECT_TRUE(shared.contains(QStringLiteral("1000")));
    // A runtime folder too deep for a socket's path: the shared folder instead.
    const QString deep = instanceServerName(1000, {QStringLiteral(":0"), {}, {}},
                                            QStringLiteral("/tmp/") + QString(100, u'd'));
    EXPECT_EQ(deep, shared);
    // A display name cannot reach out of the folder.
    EXPECT_EQ(name(1000, "../../x:0").lastIndexOf(u'/'), QStringLiteral("/run/user/1000").size());
}

}  // namespace
}  // namespace kormilus::app
