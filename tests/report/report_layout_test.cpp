/*
 * Draws the calorie report through Form_Kkal onto a RecordingSurface and compares the recorded
 * lines with expected positions, fonts and texts. Input built by reportOf goes through draw, and
 * the recorded list is then checked either whole by expectSequence, where drawing order counts, or
 * at single places through find. The remaining tests call the name wrapper GetStr, the number and
 * date formatters and the rounding function directly. The expected y values depend on
 * RecordingSurface's line height factor, so changing that factor shifts nearly every coordinate
 * here.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "base/twips.h"
#include "recording_surface.h"
#include "report/form_kkal.h"
#include "report/report_format.h"

namespace kormilus::report {
namespace {

using testing::RecordingSurface;

// Passed to Form_Kkal as the report date, so the date line in heading() does not depend on the day
// the tests run.
const QDate kToday(2026, 12, 21);
const QString kGroup = QStringLiteral("Мужчины Первая группа (1,4), 18-29 лет (2500 ккал)");
const QString kRule(96, u'_');
const QString kHeader1 = QStringLiteral(
    "Выход,               Пищевая ценность              Калорийность,   Удовлетворение");
const QString kHeader2 = QStringLiteral(
    "Белки,г    Жиры, г    Углеводы,г          ккал               суточной потребности, %");
const QString kHeaderName =
    QStringLiteral("Изделие (блюдо)                                       г.");
const QString kNote = QStringLiteral(
    "Примечание. Примерное распределение калорийности по приемам: завтрак - 25%, обед - 35%, "
    "полдник - 15%, ужин - 25%.");
const QString kFooter = QStringLiteral("Отчет подготовлен в программе 'Кормилус', в.5.ХХ");

const PageFont kTitleFont{QStringLiteral("Times New Roman"), 14, false};
const PageFont kText{QStringLiteral("Times New Roman"), 10, false};
const PageFont kBold{QStringLiteral("Times New Roman"), 10, true};
const PageFont kSmall{QStringLiteral("Times New Roman"), 8, false};

const double kLine = RecordingSurface::heightOf(10);  // 15.7

// The surface is local, so the recorded lines are returned as a copy that outlives it.
std::vector<RecordingSurface::Drawn> draw(const ListReportSource& report) {
    RecordingSurface page;
    Form_Kkal(page, report, kToday);
    return page.drawn;
}

// Compares index by index: the same lines drawn in another order fail.
void expectSequence(const std::vector<RecordingSurface::Drawn>& actual,
                    const std::vector<RecordingSurface::Drawn>& expected) {
    // A fatal failure leaves only this helper, before the loop could index past the end of a
    // shorter list; the calling test carries on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(::testing::Message()
                     << "line " << k << ": " << expected[k].text.toStdString());
        // Coordinates are sums of fractional line heights, which binary doubles do not hold
        // exactly, hence the tolerance instead of equality.
        EXPECT_NEAR(actual[k].x, expected[k].x, 1e-9);
        EXPECT_NEAR(actual[k].y, expected[k].y, 1e-9);
        EXPECT_EQ(actual[k].font, expected[k].font);
        EXPECT_EQ(actual[k].text, expected[k].text);
    }
}

// The heading: title at 14 points, then 10 points. The second header line and
// the name header share one line at the rounded y (154.78 → 155).
std::vector<RecordingSurface::Drawn> heading() {
    // 70 + 14 × 1.57 = 91.98. Four more lines of 15.7 lead to 154.78, the value rounded to 155 for
    // the shared header line; the rule below it stays unrounded at 170.7.
    const double dateY = 70 + RecordingSurface::heightOf(14);  // 91.98
    return {
        {300, 70, kTitleFont, QStringLiteral("Расчет калорийности")},
        {70, dateY, kText,
         QStringLiteral(
             "Дата посещения: 21 декабря 2026 г.          предприятие: Ресторан Тремолин")},
        {70, dateY + kLine, kText, QStringLiteral("группа: ") + kGroup},
        {70, dateY + 2 * kLine, kText, kRule},
        {270, dateY + 3 * kLine, kText, kHeader1},
        {320, 155, kText, kHeader2},
        {70, 155, kText, kHeaderName},
        {70, 155 + kLine, kText, kRule},
    };
}

ListReportSource reportOf(std::vector<ReportDish> dishes, double fizEnergy = 2500) {
    ListReportSource report;
    report.dishes = std::move(dishes);
    report.fullGroup = kGroup;
    report.fizEnergy = fizEnergy;
    return report;
}

// With no dishes the totals, the note and the footer are left out as well, not just the rows.
TEST(FormKkalTest, EmptyListDrawsTheHeadingAlone) { expectSequence(draw(reportOf({})), heading()); }

// Pins the drawing order too: a row's figures come before its name. The share is 161 / 2500 =
// 6.44%, shown as 6%.
TEST(FormKkalTest, OneDishRowTotalsNoteAndFooter) {
    const auto drawn =
        draw(reportOf({{QStringLiteral("Борщ"), QStringLiteral("250"), 10, 5, 20, 0, 161}}));
    auto expected = heading();
    const double rowY = 186;    // 170.7 + 15.7 = 186.4, rounded
    const double totalY = 217;  // 186 + 2 lines = 217.4, rounded
    // Below the totals nothing is rounded any more: the rule is at 232.7, the note at 248.4 and
    // the footer at 279.8.
    const double afterTotals = totalY + kLine;
    const std::vector<RecordingSurface::Drawn> rest = {
        {280, rowY, kText, QStringLiteral("250")},
        {320, rowY, kText, QStringLiteral("10,0")},
        {380, rowY, kText, QStringLiteral("5,0")},
        {450, rowY, kText, QStringLiteral("20,0")},
        {520, rowY, kText, QStringLiteral("161")},
        {620, rowY, kText, QStringLiteral("6%")},
        {70, rowY, kText, QStringLiteral("Борщ")},
        {70, rowY + kLine, kText, kRule},
        {70, totalY, kBold, QStringLiteral("Итого:")},
        {320, totalY, kBold, QStringLiteral("10,0")},
        {380, totalY, kBold, QStringLiteral("5,0")},
        {450, totalY, kBold, QStringLiteral("20,0")},
        {520, totalY, kBold, QStringLiteral("161")},
        {620, totalY, kBold, QStringLiteral("6%")},
        {70, afterTotals, kText, kRule},
        {70, afterTotals + kLine, kText, kNote},
        // one empty line, then the footer two points smaller
        {70, afterTotals + 3 * kLine, kSmall, kFooter},
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    expectSequence(drawn, expected);
}

// Returns the first line drawn at the place, or null if there is none. The pointer refers into the
// given vector, so it is valid only as long as that vector lives unchanged.
const RecordingSurface::Drawn* find(const std::vector<RecordingSurface::Drawn>& drawn, double x,
                                    double y) {
    for (const auto& line : drawn) {
        if (std::abs(line.x - x) < 1e-9 && std::abs(line.y - y) < 1e-9) return &line;
    }
    return nullptr;
}

// The totals come from unrounded sums. Adding the three displayed 5s would give 15, and adding the
// displayed shares 0%, while the expected totals are 14 and 1% (13.68 / 2500 = 0.55%).
TEST(FormKkalTest, RowsAndTotalsAreRoundedEachOnItsOwn) {
    const ReportDish dish{QStringLiteral("Каша"), QStringLiteral("100"), 0, 0, 1.2, 0, 5};
    const auto drawn = draw(reportOf({dish, dish, dish}));
    std::vector<double> rowYs;
    for (const auto& line : drawn) {
        // Each dish puts one figure at x 520; leaving out bold drops the totals' figure in the
        // same column.
        if (line.x == 520 && !line.font.bold) rowYs.push_back(line.y);
    }
    ASSERT_EQ(rowYs.size(), 3u);
    EXPECT_EQ(rowYs, (std::vector<double>{186, 202, 218}));  // 201.7 → 202, 217.7 → 218
    for (double y : rowYs) {
        EXPECT_EQ(find(drawn, 450, y)->text, QStringLiteral("1,2"));
        EXPECT_EQ(find(drawn, 520, y)->text, QStringLiteral("5"));
        EXPECT_EQ(find(drawn, 620, y)->text, QStringLiteral("0%"));
    }
    // The totals row is located by its label, and its y then serves to look up the other figures.
    const auto& total = *std::find_if(drawn.begin(), drawn.end(), [](const auto& line) {
        return line.text == QStringLiteral("Итого:");
    });
    EXPECT_TRUE(total.font.bold);
    EXPECT_EQ(find(drawn, 450, total.y)->text, QStringLiteral("3,6"));
    EXPECT_EQ(find(drawn, 520, total.y)->text, QStringLiteral("14"));  // 3.6 × 3.8 = 13.68
    EXPECT_EQ(find(drawn, 620, total.y)->text, QStringLiteral("1%"));
    // The rules around the totals are not bold.
    for (const auto& line : drawn) {
        if (line.text == kRule) {
            EXPECT_FALSE(line.font.bold);
        }
    }
}

// Names of 29, 30, 60 and 61 characters take 1, 2, 3 and 3 lines, because a full 30 characters
// always opens another line, even one holding only the indent. The row starts follow: 186 + 15.7 →
// 202, 202 + 31.4 → 233, 233 + 47.1 → 280. Continuation lines are drawn from x 0 and get their
// offset from 24 spaces.
TEST(FormKkalTest, WrappedNamesMakeTallerRowsWithFiguresOnTheFirstLine) {
    const QString a29(29, u'а'), b30(30, u'б'), c60(60, u'в'), d61 = QString(60, u'г') + u'д';
    const QString indent(24, u' ');
    const auto drawn = draw(reportOf({{a29, "1", 1, 0, 0, 0, 4},
                                      {b30, "2", 1, 0, 0, 0, 4},
                                      {c60, "3", 1, 0, 0, 0, 4},
                                      {d61, "4", 1, 0, 0, 0, 4}}));
    const double l = kLine;
    // Each row starts on the rounded y below the last line of the previous name.
    const std::vector<RecordingSurface::Drawn> names = {
        {70, 186, kText, a29},
        {70, 202, kText, b30},
        {0, 202 + l, kText, indent},
        {70, 233, kText, c60.left(30)},
        {0, 233 + l, kText, indent + c60.mid(30)},
        {0, 233 + 2 * l, kText, indent},
        {70, 280, kText, d61.left(30)},
        {0, 280 + l, kText, indent + d61.mid(30, 30)},
        {0, 280 + 2 * l, kText, indent + u'д'},
    };
    std::vector<RecordingSurface::Drawn> actual;
    for (const auto& line : drawn) {
        // Keeps the name column and the continuation lines at x 0. The y limits cut off the
        // heading above and everything from 327.1 down; the last name line is at 311.4.
        if (line.x <= 70 && line.y >= 186 && line.text != kRule && !line.font.bold &&
            line.font.points == 10 && line.y < 327)
            actual.push_back(line);
    }
    expectSequence(actual, names);
    for (double rowY : {186.0, 202.0, 233.0, 280.0}) {
        ASSERT_NE(find(drawn, 320, rowY), nullptr) << rowY;
        EXPECT_EQ(find(drawn, 520, rowY)->text, QStringLiteral("4"));
    }
    EXPECT_NE(find(drawn, 70, 280 + 3 * l), nullptr);  // the rule under the last name
}

// A requirement of 0 leaves nothing to divide by, so both the row and the totals show a dash,
// while the energy itself is still printed.
TEST(FormKkalTest, NoDailyRequirementShowsADashForTheShares) {
    const auto drawn = draw(reportOf({{QStringLiteral("Борщ"), "250", 10, 5, 20, 0, 161}}, 0));
    EXPECT_EQ(find(drawn, 620, 186)->text, QStringLiteral("-"));
    EXPECT_EQ(find(drawn, 620, 217)->text, QStringLiteral("-"));
    EXPECT_EQ(find(drawn, 520, 217)->text, QStringLiteral("161"));
}

// The header columns are aligned by runs of spaces, so a space lost while editing the constants
// shows up here. The last check counts the characters strictly between the bracket and "г.".
TEST(FormKkalTest, HeaderTextsHaveTheirWidths) {
    EXPECT_EQ(kHeader1.size(), 81);
    EXPECT_EQ(kHeader2.size(), 84);
    EXPECT_EQ(kHeaderName.indexOf(QStringLiteral("г.")) - kHeaderName.indexOf(u')') - 1, 39);
}

// The cut goes by count alone and may split a word, as in "смет" / "аной". An exact multiple of 30
// ends with a break and an indent followed by nothing.
TEST(GetStrTest, CutsEveryThirtiethCharacter) {
    const QString indent(24, u' ');
    const QString x30(30, u'x'), y30(30, u'y');
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString(), QString()},
        {QString(29, u'x'), QString(29, u'x')},
        {x30, x30 + QChar(13) + indent},
        {x30 + y30, x30 + QChar(13) + indent + y30 + QChar(13) + indent},
        {x30 + y30 + u'z', x30 + QChar(13) + indent + y30 + QChar(13) + indent + u'z'},
        {QStringLiteral("Салат из свежих овощей со сметаной"),
         QStringLiteral("Салат из свежих овощей со смет") + QChar(13) + indent +
             QStringLiteral("аной")},
    };
    for (const auto& c : cases) {
        // GetStr shortens the string it is given, so each case works on a copy. What stays behind
        // is the last piece: 61 characters leave 1, and 60 leave none.
        QString text = c.in;
        EXPECT_EQ(GetStr(text, 24), c.out) << c.in.toStdString();
        // The pieces are cut from the caller's text.
        EXPECT_EQ(text.size(), c.in.size() < 30 ? c.in.size() : c.in.size() % 30);
    }
    // With an indent of 0 the break character remains and no spaces follow it.
    QString text = x30;
    EXPECT_EQ(GetStr(text, 0), x30 + QChar(13));
}

// Halves round away from zero by the decimal value: 1.15 gives 1,2 although its double lies
// slightly below, and -8.5 gives -9. Rounding happens once, so 0.449 gives 0,4 and not 0,5. A
// result of zero loses its minus sign, and thousands are not separated.
TEST(ReportFormatTest, DisplayPatterns) {
    const struct {
        double value;
        const char* oneDecimal;
        const char* whole;
    } cases[] = {
        {10, "10,0", "10"},    {0.05, "0,1", "0"},          {1.15, "1,2", "1"},
        {2.25, "2,3", "2"},    {8.5, "8,5", "9"},           {4.56, "4,6", "5"},
        {13.68, "13,7", "14"}, {-0.05, "-0,1", "0"},        {-8.5, "-8,5", "-9"},
        {-0.04, "0,0", "0"},   {1234.56, "1234,6", "1235"}, {2.5, "2,5", "3"},
        {0.449, "0,4", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatOneDecimal(c.value), QString::fromUtf8(c.oneDecimal)) << c.value;
        EXPECT_EQ(formatWhole(c.value), QString::fromUtf8(c.whole)) << c.value;
    }
}

// The month is in the genitive case and the day has no leading zero.
TEST(ReportFormatTest, RussianLongDateWithoutWeekday) {
    EXPECT_EQ(russianLongDate(QDate(2026, 12, 21)), QStringLiteral("21 декабря 2026 г."));
    EXPECT_EQ(russianLongDate(QDate(2025, 1, 1)), QStringLiteral("1 января 2025 г."));
    EXPECT_EQ(russianLongDate(QDate(2024, 5, 9)), QStringLiteral("9 мая 2024 г."));
}

// Ties go to the even neighbour, so 1234.5 gives 1234 and 1235.5 gives 1236. This differs from
// formatWhole, which turns 2.5 into 3, so the two are not interchangeable.
TEST(ReportFormatTest, RoundHalfEven) {
    const double cases[][2] = {{1234.5, 1234}, {1235.5, 1236}, {-1.5, -2},   {-2.5, -2},
                               {2.4, 2},       {2.6, 3},       {154.78, 155}};
    for (const auto& c : cases) EXPECT_EQ(base::roundHalfEven(c[0]), c[1]) << c[0];
}

}  // namespace
}  // namespace kormilus::report
