#include <gtest/gtest.h>

#include "report/scroll_rules.h"

namespace kormilus::report {
namespace {

ScrollSizes designSizes() {
    ScrollSizes sizes;
    sizes.pageTop = 360;
    sizes.pageWidth = kPageWidth;
    sizes.pageHeight = kPageHeight;
    sizes.viewportInnerWidth = 6735;
    sizes.viewportInnerHeight = 4815;
    sizes.vsWidth = 255;
    sizes.hsHeight = 255;
    return sizes;
}

TEST(InitScrollTest, DesignSizes) {
    const ScrollRanges ranges = Init_Scroll(designSizes());
    EXPECT_EQ(ranges.hs, (BarRange{-360, 5130, 513, 10000}));
    // 12345 / 10 = 1234.5, rounded to even.
    EXPECT_EQ(ranges.vs, (BarRange{-360, 12345, 1234, 1234}));
}

TEST(InitScrollTest, BothBarsStartAtMinusThePageTop) {
    ScrollSizes sizes = designSizes();
    sizes.pageTop = 500;
    const ScrollRanges ranges = Init_Scroll(sizes);
    EXPECT_EQ(ranges.hs.minimum, -500);
    EXPECT_EQ(ranges.vs.minimum, -500);
}

TEST(InitScrollTest, ViewportLargerThanThePageKeepsUsableBars) {
    ScrollSizes sizes = designSizes();
    sizes.viewportInnerWidth = 20000;
    sizes.viewportInnerHeight = 16890;  // VS maximum 270 → small step 27
    const ScrollRanges ranges = Init_Scroll(sizes);
    EXPECT_EQ(ranges.hs, (BarRange{-360, -360, 1, 10000}));
    EXPECT_EQ(ranges.vs, (BarRange{-360, 270, 27, 27}));
    sizes.viewportInnerHeight = 17140;  // maximum 20: step 2
    EXPECT_EQ(Init_Scroll(sizes).vs.smallStep, 2);
    sizes.viewportInnerHeight = 17156;  // maximum 4: step 0.4, held at 1
    EXPECT_EQ(Init_Scroll(sizes).vs, (BarRange{-360, 4, 1, 1}));
}

TEST(InitScrollTest, LimitsStayInSixteenBits) {
    ScrollSizes sizes = designSizes();
    sizes.pageHeight = 60000;
    EXPECT_EQ(Init_Scroll(sizes).vs.maximum, 32767);
}

TEST(ArrowKeyTest, StepsClampToTheLimits) {
    const BarRange hs{-360, 5130, 513, 10000};
    const struct {
        int value;
        int forward;
        int back;
    } cases[] = {
        {100, 613, -360},    // design value; back would pass the minimum
        {4616, 5129, 4103},  // one short of a step below the maximum
        {4617, 5130, 4104},  // exactly one step below the maximum
        {5000, 5130, 4487},  // closer than a step
        {5130, 5130, 4617},  // at the maximum
        {-360, 153, -360},   // at the minimum
        {153, 666, -360},    // exactly one step above the minimum
        {154, 667, -359},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stepForward(c.value, hs), c.forward) << c.value;
        EXPECT_EQ(stepBack(c.value, hs), c.back) << c.value;
    }
}

TEST(ResizeLayoutTest, MaximizedOnAWideScreen) {
    const PreviewLayout layout = resizeLayout(19200, 12000, 480, 255, 255, 15, 15);
    EXPECT_EQ(layout.piBack, (base::TwipsRect{75, 480, 19050, 11370}));
    EXPECT_EQ(layout.vs, (base::TwipsRect{18765, 0, 255, 10740}));
    EXPECT_EQ(layout.hs, (base::TwipsRect{0, 10755, 18765, 255}));
}

TEST(ResizeLayoutTest, HorizontalPixelForTheBottomMarginVerticalForTheBar) {
    const PreviewLayout layout = resizeLayout(8100, 6075, 480, 255, 255, 15, 12);
    EXPECT_EQ(layout.piBack.height, 6075 - 480 - 150);  // 10 × px, not py
    EXPECT_EQ(layout.vs.height, 5445 - 255 - 375);      // 25 × px
    EXPECT_EQ(layout.hs.top, 5445 - 255 - 288);         // 24 × py
}

TEST(ResizeLayoutTest, TinyWindowGivesNoNegativeSizes) {
    const PreviewLayout layout = resizeLayout(100, 300, 480, 255, 255, 15, 15);
    EXPECT_EQ(layout.piBack.width, 0);
    EXPECT_EQ(layout.piBack.height, 0);
    EXPECT_EQ(layout.vs.left, 0);
    EXPECT_EQ(layout.vs.height, 0);
    EXPECT_EQ(layout.hs.width, 0);
    EXPECT_EQ(layout.vs.width, 255);
    EXPECT_EQ(layout.hs.height, 255);
}

}  // namespace
}  // namespace kormilus::report
