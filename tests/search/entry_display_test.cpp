#include "search/entry_display.h"

#include <gtest/gtest.h>

namespace kormilus::search {
namespace {

TEST(EntryDisplayTest, InactiveHighlightStaysApartFromTheActiveOne) {
    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
    const HighlightColours active{{48, 140, 198}, white};
    // A palette whose groups differ plainly keeps its own inactive colours.
    const HighlightColours grey{{145, 141, 126}, white};
    EXPECT_EQ(InactiveHighlight(active, grey, white, black), grey);
    // One colour for both groups, or one barely apart: the active colour let
    // through over the base, with the ordinary text on it.
    const HighlightColours pale{{172, 209, 232}, black};
    EXPECT_EQ(InactiveHighlight(active, active, white, black), pale);
    EXPECT_EQ(InactiveHighlight(active, {{60, 150, 210}, white}, white, black), pale);
    // Over a dark base the mix darkens instead.
    EXPECT_EQ(InactiveHighlight(active, active, black, white),
              (HighlightColours{{19, 56, 79}, white}));
}

TEST(EntryDisplayTest, CutEntryTipHoldsTheWholeTextAndOneThatFitsHasNone) {
    const QString name = QStringLiteral("Котлета рубленая из говядины с гарниром");
    EXPECT_EQ(CutEntryTip(name, 410, 300), name);
    EXPECT_EQ(CutEntryTip(name, 300, 300), std::nullopt) << "exactly as wide as the room fits";
    EXPECT_EQ(CutEntryTip(name, 120, 300), std::nullopt);
    EXPECT_EQ(CutEntryTip(QString(), 0, -10), std::nullopt) << "an empty entry has no tip";
    const QString markup = QStringLiteral("<b>Борщ</b>");
    EXPECT_EQ(CutEntryTip(markup, 90, 40), markup) << "the text as it stands";
}

TEST(EntryDisplayTest, TipOfAHugeEntryKeepsItsBeginningAndNamesItsLength) {
    const QString atBound(kTipCharacters, u'щ');
    EXPECT_EQ(TipText(atBound), atBound);
    const QString huge = QString(kTipCharacters, u'а') + QString(2 * 1024 * 1024, u'б');
    const QString tip = TipText(huge);
    EXPECT_TRUE(tip.startsWith(QString(kTipCharacters, u'а') + u'…')) << qPrintable(tip.right(40));
    EXPECT_TRUE(
        tip.endsWith(QStringLiteral("(показано начало, всего символов: %1)").arg(huge.size())));
    EXPECT_LT(tip.size(), kTipCharacters + 60);
    // Its width is never measured: it is cut whatever the room.
    EXPECT_EQ(CutEntryTip(huge, 0, 100000), tip);
}

}  // namespace
}  // namespace kormilus::search
