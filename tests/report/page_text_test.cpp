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

}  // namespace
}  // namespace kormilus::report
