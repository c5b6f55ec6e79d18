#include "calorie/window_layout.h"

#include <gtest/gtest.h>

#include "support/print_to.h"

namespace kormilus::calorie {

namespace {

TEST(WindowLayoutTest, DesignSizeGivesTheDesignedArrangement) {
    const CalorieLayout c =
        LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, kDesignLayout);
    // The base list a third of 11400, the dish list 100 to its right and twice
    // as wide less 300; both 4000 less than the outer height below their top.
    EXPECT_EQ(c.lBases, (base::TwipsRectF{0, 840, 3800, 2855}));
    EXPECT_EQ(c.lDishes, (base::TwipsRectF{3900, 840, 7300, 2855}));
    EXPECT_EQ(c.lFindBB, (base::TwipsRectF{0, 3745, 2340, 435}));
    EXPECT_EQ(c.lFindD, (base::TwipsRectF{3900, 3745, 2340, 435}));
    // Top row: lKFA, a 30-twip gap, then cKFA, lVozr, cVozr without gaps.
    EXPECT_EQ(c.cKFA, (base::TwipsRectF{3075, 120, 2895, 675}));
    EXPECT_EQ(c.lVozr, (base::TwipsRectF{5970, 240, 1800, 555}));
    EXPECT_EQ(c.cVozr, (base::TwipsRectF{7770, 120, 2895, 675}));
    // The report buttons stacked upwards from 200 / 700 off the lower right.
    EXPECT_EQ(c.cPrint, (base::TwipsRectF{7705, 6260, 3495, 735}));
    EXPECT_EQ(c.cClearall, (base::TwipsRectF{7705, 5525, 3495, 735}));
    EXPECT_EQ(c.cAdd, (base::TwipsRectF{7705, 4790, 3495, 735}));
    // The portion row under the echo, the composition under it; lHS measures
    // its width from its design left (120) at this first resize.
    EXPECT_EQ(c.lOut, (base::TwipsRectF{0, 4280, 1365, 555}));
    EXPECT_EQ(c.tOut, (base::TwipsRectF{1365, 4280, 1815, 615}));
    EXPECT_EQ(c.cClear, (base::TwipsRectF{3180, 4290, 495, 615}));
    EXPECT_EQ(c.lHS, (base::TwipsRectF{0, 4915, 7485, 2000}));
    // Nothing moves what no rule names.
    EXPECT_EQ(c.lKFA, kDesignLayout.lKFA);
    EXPECT_EQ(c.cMan, kDesignLayout.cMan);
    EXPECT_EQ(c.cGirl, kDesignLayout.cGirl);

    // From then on lHS measures from the left it was given.
    const CalorieLayout again = LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, c);
    EXPECT_EQ(again.lHS.width, 7605);
    EXPECT_EQ(LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, again), again);
}

TEST(WindowLayoutTest, PixelGridRoundsEverySetValueBeforeTheNextRuleReadsIt) {
    // 15 twips per pixel (96 dpi): 3800 is no whole pixel, 3795 is.
    const CalorieLayout c =
        LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, kDesignLayout, {15, 15});
    EXPECT_EQ(c.lBases.width, 3795);
    EXPECT_EQ(c.lDishes.left, 3900);   // 3795 + 100 = 3895, on the grid 3900
    EXPECT_EQ(c.lDishes.width, 7290);  // 2 × 3795 − 300
    EXPECT_NEAR(c.lDishes.width, 7300, 15);
}

TEST(WindowLayoutTest, TallerWindowGrowsListsAndMovesRowsBelowThem) {
    const CalorieLayout design =
        LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, kDesignLayout);
    const CalorieLayout tall =
        LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight + 1000, kDesignLayout);
    EXPECT_EQ(tall.lBases.height - design.lBases.height, 1000);
    EXPECT_EQ(tall.lDishes.height - design.lDishes.height, 1000);
    for (auto member : {&CalorieLayout::lFindBB, &CalorieLayout::lFindD, &CalorieLayout::lOut,
                        &CalorieLayout::tOut, &CalorieLayout::cClear, &CalorieLayout::lHS,
                        &CalorieLayout::cPrint, &CalorieLayout::cClearall, &CalorieLayout::cAdd}) {
        EXPECT_EQ((tall.*member).top - (design.*member).top, 1000);
    }
    EXPECT_EQ(tall.lHS.height, design.lHS.height) << "the extra height goes to the lists";
    EXPECT_EQ(tall.cKFA, design.cKFA);
}

TEST(WindowLayoutTest, WiderCaptionsPushTheirBoxesRight) {
    CalorieLayout bigFont = kDesignLayout;
    bigFont.lKFA.width += 400;
    bigFont.lVozr.width += 600;
    bigFont.lOut.width += 500;
    const CalorieLayout design =
        LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, kDesignLayout);
    const CalorieLayout c = LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, bigFont);
    EXPECT_EQ(c.cKFA.left - design.cKFA.left, 400);
    EXPECT_EQ(c.lVozr.left - design.lVozr.left, 400);
    EXPECT_EQ(c.cVozr.left - design.cVozr.left, 1000);
    EXPECT_EQ(c.tOut.left - design.tOut.left, 500);
    EXPECT_EQ(c.cClear.left - design.cClear.left, 500);
    EXPECT_EQ(c.lHS, design.lHS);
}

TEST(WindowLayoutTest, MinimizedSkipsNegativeStepsAndRestoreLaysOutAgain) {
    const CalorieLayout shown =
        LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, kDesignLayout);
    const CalorieLayout minimized = LayOutCalorieWindow(2400, 500, shown);
    // H − 840 − 4000 < 0: the base list keeps its place and size, and the dish
    // list is sized from it as it stands.
    EXPECT_EQ(minimized.lBases, shown.lBases);
    EXPECT_EQ(minimized.lDishes, shown.lDishes);
    // lHS: negative width and height, skipped whole (its top is not moved either).
    EXPECT_EQ(minimized.lHS, shown.lHS);
    // Steps after a skipped one still run: the buttons follow the small frame.
    EXPECT_EQ(minimized.cPrint.left, 2400 - 3495 - 200);
    EXPECT_EQ(minimized.cPrint.top, 500 - 735 - 700);

    const CalorieLayout restored =
        LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, minimized);
    EXPECT_EQ(restored, LayOutCalorieWindow(kDesignWindowWidth, kDesignWindowHeight, shown));
}

}  // namespace
}  // namespace kormilus::calorie
