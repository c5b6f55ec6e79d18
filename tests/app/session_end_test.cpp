#include "app/session_end.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <csignal>

namespace kormilus::app {
namespace {

// Each way a session ends reaches the program's end once, from the event
// loop; the signals do not end the process by themselves.
TEST(SessionEndTest, SignalsAndTheQuitRequestEndTheProgramOnce) {
    const struct {
        const char* name;
        std::function<void()> cause;
    } causes[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"SIGHUP", [] { std::raise(SIGHUP); }},
        {"SIGINT", [] { std::raise(SIGINT); }},
        {"quit event",
         [] {
             QEvent quit(QEvent::Quit);
             QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
         }},
    };
    // As a program started from a terminal has them, whatever ran this test.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) std::signal(signal, SIG_DFL);
    for (const auto& c : causes) {
        int ends = 0;
        SessionEnd watch([&] { ++ends; });
        c.cause();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 2000)) << c.name;
        c.cause();  // a second signal while ending
        QTest::qWait(50);
        EXPECT_EQ(ends, 1) << c.name;
    }
}

// A signal ignored when the program started (nohup, a shell's background job)
// stays ignored: it neither ends the program nor the process.
TEST(SessionEndTest, ASignalIgnoredFromTheStartStaysIgnored) {
    std::signal(SIGHUP, SIG_IGN);
    int ends = 0;
    {
        SessionEnd watch([&] { ++ends; });
        std::raise(SIGHUP);
        QTest::qWait(100);
        EXPECT_EQ(ends, 0);
        std::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 2000)) << "the others still end it";
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << "left as it was found";
    std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace kormilus::app
