/*
 * Checks that a window frame is moved into the usable screen area by the shortest way, and that no
 * value comes back when there is nothing to move or nowhere to move it.
 */
#include <gtest/gtest.h>

#include "base/work_area.h"

namespace kormilus::base {
namespace {

TEST(WorkAreaTest, AFrameOutsideTheAreaMovesTheLeastThatBringsItIn) {
    // A 1024 x 768 screen with a 28-pixel panel along the top.
    const QRect area(0, 28, 1024, 740);
    struct Case {
        const char* what;
        QRect frame;
        std::optional<QPoint> placed;
    };
    // The area ends at x 1024 and y 768, so a 400 x 300 frame past both edges lands at 1024 - 400
    // = 624 and 768 - 300 = 468. A frame too large for the area is aligned to its left or top edge
    // and overhangs the opposite one.
    const Case cases[] = {
        {"inside: stays", {100, 100, 400, 300}, std::nullopt},
        {"touching the panel's edge: stays", {0, 28, 400, 300}, std::nullopt},
        {"placed at 0,0 under the panel", {0, 0, 400, 300}, QPoint(0, 28)},
        {"past the right and bottom edges", {800, 600, 400, 300}, QPoint(624, 468)},
        {"left of the screen", {-50, 100, 400, 300}, QPoint(0, 100)},
        {"taller than the area: its title bar stays reachable", {10, 0, 400, 900}, QPoint(10, 28)},
        {"wider than the area", {-30, 40, 1100, 300}, QPoint(0, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placeInside(c.frame, area), c.placed);
    }
}

TEST(WorkAreaTest, NoAreaOrNoFrameMovesNothing) {
    EXPECT_EQ(placeInside(QRect(0, 0, 400, 300), QRect()), std::nullopt);
    EXPECT_EQ(placeInside(QRect(), QRect(0, 28, 1024, 740)), std::nullopt);
}

}  // namespace
}  // namespace kormilus::base
