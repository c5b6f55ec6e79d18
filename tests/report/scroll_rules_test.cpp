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

// The page's lines as the report lays them out: 16 px (240 twips) apart from
// 1000 twips down, each 225 twips tall; the bar of the design sizes.
std::vector<LineSpan> reportLines(int count) {
    std::vector<LineSpan> lines;
    for (int i = 0; i < count; ++i) lines.push_back({1000 + 240 * i, 1225 + 240 * i});
    return lines;
}
const BarRange kVs{-360, 12345, 1234, 1234};

TEST(ReadingStepTest, EachKeyFromAPlace) {
    const std::vector<LineSpan> lines = reportLines(14);  // the last one 4120..4345
    const struct {
        const char* what;
        PageKey key;
        int value;
        int height;
        int caret;
        ReadingPlace after;
    } cases[] = {
        // Down: the bar's step from the top, then one line a key once the
        // caret's line is at the view's top; the last line holds the page.
        {"down from the top", PageKey::LineDown, -360, 3000, 0, {874, 1}},
        {"down at the view's top", PageKey::LineDown, 1480, 3000, 2, {1720, 3}},
        {"down on the last line", PageKey::LineDown, 3000, 3000, 13, {4120, 13}},
        {"down, small view", PageKey::LineDown, 1000, 600, 1, {1480, 2}},
        // A caret the bar left behind goes on from the lines in view.
        {"down, caret above the view", PageKey::LineDown, 2000, 3000, 0, {2200, 5}},
        {"down, no line in view", PageKey::LineDown, 9000, 3000, 13, {4120, 13}},
        {"up", PageKey::LineUp, 1720, 3000, 3, {486, 2}},
        {"up, small view", PageKey::LineUp, 1720, 300, 3, {1405, 2}},
        {"up on the first line", PageKey::LineUp, 486, 3000, 0, {-360, 0}},
        {"up, caret below the view", PageKey::LineUp, 0, 1800, 13, {-95, 2}},
        // Page Down: the line cut at the view's bottom starts the view.
        {"page down", PageKey::ScreenDown, 1000, 1000, 0, {1960, 4}},
        {"page down, the rest in view", PageKey::ScreenDown, 1000, 9000, 0, {4120, 13}},
        {"page up", PageKey::ScreenUp, 2200, 1000, 5, {1200, 1}},
        {"page up near the top", PageKey::ScreenUp, 874, 3000, 2, {-360, 0}},
        {"home", PageKey::Top, 3000, 3000, 9, {-360, 0}},
        // End: the page's end, unless the last line would leave the view.
        {"end", PageKey::Bottom, 0, 3000, 0, {4120, 13}},
        {"end, small view", PageKey::Bottom, 0, 100, 0, {4120, 13}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readingStep(c.key, c.value, kVs, c.height, lines, c.caret), c.after) << c.what;
    }
    // A line taller than the view shows its top.
    EXPECT_EQ(readingStep(PageKey::LineDown, 0, kVs, 100, {{0, 200}, {300, 500}}, 0),
              (ReadingPlace{300, 1}));
}

TEST(ReadingStepTest, WithoutLinesTheKeysOnlyScroll) {
    const struct {
        PageKey key;
        int value;
        int after;
    } cases[] = {
        {PageKey::LineDown, 0, 1234},        {PageKey::LineUp, 0, -360},
        {PageKey::ScreenDown, 12000, 12345}, {PageKey::ScreenUp, 3000, 0},
        {PageKey::Top, 3000, -360},          {PageKey::Bottom, 0, 12345},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readingStep(c.key, c.value, kVs, 3000, {}, 0), (ReadingPlace{c.after, 0}))
            << int(c.key);
    }
}

// Down from the top reads every line in turn and Up every line back, whatever
// the view's size against the bar's step and the lines; the line read is
// always in view, and the page moves on every key until it cannot.
TEST(ReadingStepTest, DownAndUpVisitEveryLineInOrderWithTheLineInView) {
    for (const int count : {1, 14, 40}) {
        for (const int height : {300, 1000, 3000, 20000}) {
            const std::vector<LineSpan> lines = reportLines(count);
            ReadingPlace place{kVs.minimum, 0};
            const auto visible = [&](const ReadingPlace& p) {
                return lines[size_t(p.line)].top >= p.value &&
                       lines[size_t(p.line)].bottom <= p.value + height;
            };
            for (int expected = 1; expected < count; ++expected) {
                const ReadingPlace next =
                    readingStep(PageKey::LineDown, place.value, kVs, height, lines, place.line);
                ASSERT_EQ(next.line, expected) << count << " lines, view " << height;
                ASSERT_TRUE(visible(next)) << count << " lines, view " << height;
                ASSERT_GE(next.value, place.value);
                place = next;
            }
            for (int expected = count - 2; expected >= 0; --expected) {
                const ReadingPlace next =
                    readingStep(PageKey::LineUp, place.value, kVs, height, lines, place.line);
                ASSERT_EQ(next.line, expected) << count << " lines, view " << height;
                ASSERT_TRUE(visible(next)) << count << " lines, view " << height;
                ASSERT_LE(next.value, place.value);
                place = next;
            }
        }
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
