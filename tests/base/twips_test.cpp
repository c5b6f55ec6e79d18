#include "base/twips.h"

#include <gtest/gtest.h>

#include "support/print_to.h"

namespace kormilus::base {
namespace {

// Each window keeps its own rounding; they part only where a value falls on an
// exact half, or would if the division did not miss it by the last bit.
TEST(TwipsTest, EachWindowRoundsAsItWasMeasured) {
    const struct {
        int twips;
        int dpi;
        int mainWindow;  // pixelsAtDpi
        int report;      // pixelsHalfEven
        int calorie;     // pixelsOnGrid
    } cases[] = {
        {120, 96, 8, 8, 8},     {885, 120, 74, 74, 74},  // 73.75
        {870, 120, 73, 72, 73},                          // 72.5: away from zero, or to the even 72
        {144, 35, 4, 3, 4},  // 3.5, which 144 / (1440 / 35) misses in double precision
        {0, 96, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pixelsAtDpi(c.twips, c.dpi), c.mainWindow) << c.twips << " @ " << c.dpi;
        EXPECT_EQ(pixelsHalfEven(c.twips, twipsPerPixel(c.dpi)), c.report)
            << c.twips << " @ " << c.dpi;
        EXPECT_EQ(pixelsOnGrid(float(c.twips), float(twipsPerPixel(c.dpi))), c.calorie)
            << c.twips << " @ " << c.dpi;
    }
}

TEST(TwipsTest, TwipsPerPixelFallsBackTo96Dpi) {
    EXPECT_EQ(twipsPerPixel(96), 15.0);
    EXPECT_EQ(twipsPerPixel(120), 12.0);
    EXPECT_EQ(twipsPerPixel(0), 15.0);
}

// Left and width follow the horizontal resolution, top and height the vertical.
TEST(TwipsTest, RectanglesConvertEachAxisOnItsOwn) {
    const QRect pixels(96, 192, 48, 96);
    EXPECT_EQ(pixelsAtDpi(TwipsRect{1440, 1440, 720, 720}, 96, 192), pixels);
    EXPECT_EQ(pixelsHalfEven(TwipsRect{1440, 1440, 720, 720}, 15.0, 7.5), pixels);
    const TwipsGrid grid{15.0f, 7.5f};
    EXPECT_EQ(pixelsOnGrid(TwipsRectF{1440, 1440, 720, 720}, grid), pixels);
    EXPECT_EQ(twipsOnGrid(pixels, grid), (TwipsRectF{1440, 1440, 720, 720}));
}

}  // namespace
}  // namespace kormilus::base
