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

}  // namespace
}  // namespace kormilus::app
