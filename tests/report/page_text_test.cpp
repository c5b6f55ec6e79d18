#include "report/page_text.h"

#include <gtest/gtest.h>

namespace kormilus::report {
namespace {

// Pieces as the report draws them: a row's figures first, its name last at
// the left, the continuation of a wrapped name a line lower.
TEST(PageTextTest, PiecesOfOneLineJoinFromTheLeftAndLinesGoDown) {
    PageText page;
    page.add(300, 70, QStringLiteral("Расчет калорийности"));
    page.add(280, 120, QStringLiteral("250"));
    page.add(320, 120, QStringLiteral("10,0"));
    page.add(620, 120, QStringLiteral("6%"));
    page.add(70, 120, QStringLiteral("Котлета рубленая из говядины "));
    page.add(0, 135.5, QStringLiteral("                        с гарниром"));
    page.add(70, 151, QStringLiteral("Итого:"));
    EXPECT_EQ(page.lines(), (QStringList{
                                QStringLiteral("Расчет калорийности"),
                                QStringLiteral("Котлета рубленая из говядины  250 10,0 6%"),
                                QStringLiteral("                        с гарниром"),
                                QStringLiteral("Итого:"),
                            }));
    EXPECT_EQ(PageText().lines(), QStringList());
}

// Where the characters lie, for a reader's review and a magnifier: each piece's
// own edges, the blank that joins two pieces over the gap between them, and
// nothing past a character whose place is not known.
TEST(PageTextTest, EveryCharacterHasItsBoxUpToTheFirstUnknownOne) {
    PageText page;
    page.add(100, 50, QStringLiteral("10,0"), 15, {6, 9, 15, 21});
    page.add(10, 50, QStringLiteral("Щи"), 16, {12, 20});
    page.add(10, 70, QStringLiteral("Итого"), 15, {8, 16});  // cut at the page's edge
    page.add(200, 70, QStringLiteral("5"), 15, {6});
    const std::vector<PageLine> lines = page.layout();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("Щи 10,0"));
    EXPECT_EQ(lines[0].top, 50);
    EXPECT_EQ(lines[0].height, 16) << "the line is as high as its highest piece";
    const std::vector<CharacterBox> first = {
        {10, 50, 12, 16}, {22, 50, 8, 16},                                       // Щи
        {30, 50, 70, 15},                                                        // the blank
        {100, 50, 6, 15}, {106, 50, 3, 15}, {109, 50, 6, 15}, {115, 50, 6, 15},  // 10,0
    };
    EXPECT_EQ(lines[0].boxes, first);
    EXPECT_EQ(lines[1].text, QStringLiteral("Итого 5"));
    EXPECT_EQ(lines[1].boxes, (std::vector<CharacterBox>{{10, 70, 8, 15}, {18, 70, 8, 15}}));
}

}  // namespace
}  // namespace kormilus::report
