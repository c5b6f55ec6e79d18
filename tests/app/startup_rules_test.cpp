/*
 * Checks, from tables of environment values, the choices a start makes about its display: whether
 * the session has one for the platform asked for, which platform to start on once the displays are
 * probed, where the Wayland socket lies and which server name two starts share. The environment
 * goes in as a SessionEnvironment and the probes are lambdas, so each row supplies the variables
 * and the answers itself and the result does not hang on the session the tests run in.
 */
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
    // A variable counts only if the platform asked for uses it: with DISPLAY=:1 and "wayland" the
    // X11 display is no help, so no session is found. With no platform named, either variable is
    // enough. A blank platform without displays is not taken for one that needs none.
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

// The displays are asked in Qt's order up to the first that answers; a start
// where none answers ends with a line naming the dead ones, one where a later
// platform answers is sent there, so Qt neither aborts nor warns.
TEST(StartupRulesTest, TheStartGoesToTheFirstDisplayThatAnswers) {
    // The first two end without a message: kQtChooses leaves the platform unset, kOnPlatform names
    // one. The other three expect a message naming just the displays that were asked and did not
    // answer.
    enum Outcome { kQtChooses, kOnPlatform, kNoX11, kNoWayland, kNeither };
    struct Case {
        const char* display;
        const char* wayland;
        const char* platform;
        bool x11Answers;
        bool waylandAnswers;
        Outcome outcome;
        // Compared in every row, so an empty string here also demands that no platform was chosen.
        const char* startOn;  // kOnPlatform
        const char* asked;    // the displays asked, in order: "x", "w"
    };
    // For example, "wayland;xcb" with both variables set and only X11 answering: Wayland is asked
    // first and fails ("w"), then X11 answers ("x"), so asked is "wx" and the start is sent to
    // "xcb".
    const Case cases[] = {
        {":0", "", "", true, false, kQtChooses, "", "x"},
        {":0", "", "", false, false, kNoX11, "", "x"},
        {":0", "wayland-0", "", false, true, kQtChooses, "", "w"},       // Qt takes Wayland
        {":0", "wayland-0", "", true, false, kOnPlatform, "xcb", "wx"},  // a stale WAYLAND_DISPLAY
        {":0", "wayland-0", "", false, false, kNeither, "", "wx"},
        {"", "wayland-0", "", false, false, kNoWayland, "", "w"},
        {"", "wayland-0", "", false, true, kQtChooses, "", "w"},
        {":0", "wayland-0", "xcb", true, false, kQtChooses, "", "x"},
        {":0", "wayland-0", "xcb", false, true, kNoX11, "", "x"},
        {":0", "", "offscreen", false, false, kQtChooses, "", ""},
        {":0", "wayland-0", "wayland;xcb", true, false, kOnPlatform, "xcb", "wx"},
        {":0", "", "wayland;xcb", true, false, kOnPlatform, "xcb", "x"},  // no WAYLAND_DISPLAY
        {":0", "wayland-1", "wayland-egl; xcb:nograb", true, false, kOnPlatform, "xcb:nograb",
         "wx"},
        {":0", "", "xcb:nograb", false, false, kNoX11, "", "x"},
        {"", "wayland-0", "wayland;offscreen", false, false, kOnPlatform, "offscreen", "w"},
    };
    for (const Case& c : cases) {
        std::string asked;
        // Each probe logs its letter before answering, so the string shows the order of the calls
        // as well as a repeated or needless one. The lambdas hold references to this iteration's
        // locals and must not outlive it.
        const DisplayProbes probes{[&] {
                                       asked += 'x';
                                       return c.x11Answers;
                                   },
                                   [&] {
                                       asked += 'w';
                                       return c.waylandAnswers;
                                   }};
        const SessionEnvironment session{QString::fromUtf8(c.display), QString::fromUtf8(c.wayland),
                                         QString::fromUtf8(c.platform)};
        const StartPlatform start = chooseStartPlatform(session, probes);
        // The << chain returns a reference to the temporary Message; plain auto copies it, so the
        // text can still be used in the checks below.
        const auto where = testing::Message()
                           << "DISPLAY=" << c.display << " WAYLAND_DISPLAY=" << c.wayland
                           << " QT_QPA_PLATFORM=" << c.platform;
        EXPECT_EQ(asked, c.asked) << where;
        // QString compares null and empty as equal, so an unset platform matches an empty startOn.
        EXPECT_EQ(start.platform.value_or(QString()), QString::fromUtf8(c.startOn)) << where;
        const QString message = start.message.value_or(QString());
        EXPECT_EQ(message.isEmpty(), c.outcome == kQtChooses || c.outcome == kOnPlatform) << where;
        if (message.isEmpty()) continue;
        EXPECT_TRUE(
            message.startsWith(QStringLiteral("Не удаётся подключиться к графическому сеансу")))
            << where;
        // The leading space matters: without it the search would also match the tail of
        // "WAYLAND_DISPLAY=".
        EXPECT_EQ(message.contains(QStringLiteral(" DISPLAY=") + session.display),
                  c.outcome == kNoX11 || c.outcome == kNeither)
            << where;
        EXPECT_EQ(message.contains(QStringLiteral("WAYLAND_DISPLAY=") + session.waylandDisplay),
                  c.outcome == kNoWayland || c.outcome == kNeither)
            << where;
    }
    EXPECT_TRUE(
        unreachableDisplayMessage(QStringLiteral(":93")).contains(QStringLiteral("DISPLAY=:93")));
}

TEST(StartupRulesTest, TheWaylandSocketIsInTheRuntimeFolderUnlessAPathIsGiven) {
    EXPECT_EQ(waylandSocketPath(u"wayland-1"_qs, u"/run/user/1000"_qs),
              u"/run/user/1000/wayland-1"_qs);
    EXPECT_EQ(waylandSocketPath(u"/srv/wl/socket"_qs, u"/run/user/1000"_qs), u"/srv/wl/socket"_qs);
    // A relative name without a runtime folder must give an empty path, not one relative to the
    // working folder.
    EXPECT_EQ(waylandSocketPath(u"wayland-1"_qs, QString()), QString()) << "nowhere to look";
}

TEST(StartupRulesTest, StartsMeetOnlyForTheSameUserAndDisplay) {
    // The folders are fixed and short here, so names can differ only through the user and the two
    // display variables.
    const auto name = [](quint32 user, const char* display, const char* wayland = "") {
        return instanceServerName(user,
                                  {QString::fromUtf8(display), QString::fromUtf8(wayland), {}},
                                  QStringLiteral("/run/user/1000"), QStringLiteral("/tmp"));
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

    // The screen ".0" is dropped and the colon is written as its hex code, %3a, which leaves
    // "x%3a0" after the user's number.
    EXPECT_EQ(name(1000, ":0.0"), QStringLiteral("/run/user/1000/kormilus-client-1000-x%3a0"));
    const QString shared =
        instanceServerName(1000, {QStringLiteral(":0"), {}, {}}, QString(), u"/tmp"_qs);
    EXPECT_EQ(shared, u"/tmp/kormilus-client-1000-x%3a0"_qs) << "no private folder";
    // A private folder too deep for a socket's path: the shared folder instead.
    const QString deep =
        instanceServerName(1000, {QStringLiteral(":0"), {}, {}},
                           QStringLiteral("/tmp/") + QString(100, u'd'), u"/tmp"_qs);
    // The deep folder has 105 characters and the slash with the file name adds 27; the 132 exceed
    // the 108 bytes Linux allows for a socket's path.
    EXPECT_EQ(deep, shared);
    EXPECT_EQ(ownInstanceFolder(1000, u"/tmp"_qs), u"/tmp/kormilus-1000"_qs);
    // A display name cannot reach out of the folder.
    EXPECT_EQ(name(1000, "../../x:0").lastIndexOf(u'/'), QStringLiteral("/run/user/1000").size());
}

}  // namespace
}  // namespace kormilus::app
