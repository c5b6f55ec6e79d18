/*
 * Lays the calorie report out on a PageSurface from top to bottom. A print call moves the surface
 * to the next line, so the order of the calls is the vertical layout, and y is set by hand where
 * several cells share a row. Form_Kkal reads the figures slot by slot, adds up the nutrients as it
 * goes and works out the total energy from those sums. GetStr wraps the dish names, and shareText
 * serves both the dish rows and the totals.
 */
#include "report/form_kkal.h"

#include <cmath>

#include "base/twips.h"
#include "report/report_format.h"

namespace kormilus::report {

namespace {

const QString kTitle = QStringLiteral("Расчет калорийности");
const QString kRule = QString(96, u'_');
const QString kHeaderLine1 = QStringLiteral(
    "Выход,               Пищевая ценность              Калорийность,   Удовлетворение");
const QString kHeaderLine2 = QStringLiteral(
    "Белки,г    Жиры, г    Углеводы,г          ккал               суточной потребности, %");
const QString kHeaderName =
    QStringLiteral("Изделие (блюдо)                                       г.");
const QString kNote = QStringLiteral(
    "Примечание. Примерное распределение калорийности по приемам: завтрак - 25%, обед - 35%, "
    "полдник - 15%, ужин - 25%.");
const QString kFooter = QStringLiteral("Отчет подготовлен в программе 'Кормилус', в.5.ХХ");

constexpr qint32 kNameIndent = 24;
constexpr int kNameWidth = 30;

// Sets x anew because print leaves it at 0; y stays where the previous print left it, one line
// further down.
void printAt(PageSurface& PI, double x, const QString& text) {
    PI.setCurrentX(x);
    PI.print(text);
}

void printAt(PageSurface& PI, double x, double y, const QString& text) {
    PI.setCurrentX(x);
    PI.setCurrentY(y);
    PI.print(text);
}

// Rows start on whole pixels, so the figures of a row and its name share a line.
double wholePixel(double y) { return base::roundHalfEven(y); }

}  // namespace

// For example, 500 kkal against a requirement of 2000 gives "25%". The finiteness test also
// catches NaN, which would pass the comparison with 0.
QString shareText(double kkal, double fizEnergy) {
    if (fizEnergy == 0 || !std::isfinite(fizEnergy)) {
        return QStringLiteral("-");
    }
    return formatWhole(kkal / fizEnergy * 100) + u'%';
}

// A name of 65 characters becomes 30, then a return, the blanks and 30 more, then a return, the
// blanks and the last 5, and sStr is left holding those 5. The blanks are needed because print
// starts the text after a return at x = 0, not at the name column.
QString GetStr(QString& sStr, qint32 lAbzac) {
    const QString indent(std::max<qint32>(lAbzac, 0), u' ');
    QString result;
    while (sStr.size() >= kNameWidth) {
        if (!result.isEmpty()) {
            result += QChar(13) + indent;
        }
        result += sStr.left(kNameWidth);
        sStr.remove(0, kNameWidth);
    }
    if (result.isEmpty()) {
        return sStr;
    }
    return result + QChar(13) + indent + sStr;
}

void Form_Kkal(PageSurface& PI, const ReportSource& report, const QDate& today) {
    PI.setFontName(kReportFontName);
    PI.setFontSize(14);
    PI.setFontBold(false);
    printAt(PI, 300, 70, kTitle);

    PI.setFontSize(10);
    printAt(PI, 70,
            QStringLiteral("Дата посещения: ") + russianLongDate(today) +
                QStringLiteral("          предприятие: ") + QStringLiteral("Ресторан Тремолин"));
    printAt(PI, 70, QStringLiteral("группа: ") + report.GetFullGroup());
    printAt(PI, 70, kRule);
    printAt(PI, 270, kHeaderLine1);
    // The upper heading line has already moved y down. Both halves of the lower one are printed at
    // this y, so the rule below follows after a single line.
    const double headerY = wholePixel(PI.currentY());
    printAt(PI, 320, headerY, kHeaderLine2);
    printAt(PI, 70, headerY, kHeaderName);
    printAt(PI, 70, kRule);

    if (report.isEmpty()) {
        return;
    }

    double sumProt = 0;
    double sumFat = 0;
    double sumCarbA = 0;
    double sumCarbB = 0;
    const int n = report.slotCount();
    for (int i = 1; i <= n; ++i) {
        // The figures go back to rowY before printing, which cancels the line feed of the cell
        // before. The name comes last because it may take several lines: the y it leaves is where
        // the next row starts, below the whole name.
        const double rowY = wholePixel(PI.currentY());
        const double kkal = report.GetDishKkal(i);
        printAt(PI, 280, rowY, report.GetDishOut(i));
        printAt(PI, 320, rowY, formatOneDecimal(report.GetDishProt(i)));
        printAt(PI, 380, rowY, formatOneDecimal(report.GetDishFat(i)));
        printAt(PI, 450, rowY, formatOneDecimal(report.GetDishCarbA(i) + report.GetDishCarbB(i)));
        printAt(PI, 520, rowY, formatWhole(kkal));
        printAt(PI, 620, rowY, shareText(kkal, report.GetFizEnergy()));
        // GetStr cuts its argument down, so it works on a local copy.
        QString name = report.GetDishName(i);
        printAt(PI, 70, rowY, GetStr(name, kNameIndent));

        // The sums take the unrounded values, so the printed totals can differ slightly from the
        // sum of the printed figures.
        sumProt += report.GetDishProt(i);
        sumFat += report.GetDishFat(i);
        sumCarbA += report.GetDishCarbA(i);
        sumCarbB += report.GetDishCarbB(i);
    }

    printAt(PI, 70, kRule);

    PI.setFontBold(true);
    PI.setCurrentX(70);
    const double totalY = wholePixel(PI.currentY());
    printAt(PI, 70, totalY, QStringLiteral("Итого:"));
    // Energy comes from the nutrient sums, not from adding up the kkal column. The two
    // carbohydrate sums are kept apart because their factors differ: 10 g in all four sums gives
    // 40 + 90 + 38 + 41 = 209 kkal.
    const double total = 4 * sumProt + 9 * sumFat + 3.8 * sumCarbA + 4.1 * sumCarbB;
    printAt(PI, 320, totalY, formatOneDecimal(sumProt));
    printAt(PI, 380, totalY, formatOneDecimal(sumFat));
    printAt(PI, 450, totalY, formatOneDecimal(sumCarbA + sumCarbB));
    printAt(PI, 520, totalY, formatWhole(total));
    printAt(PI, 620, totalY, shareText(total, report.GetFizEnergy()));

    PI.setFontBold(false);
    printAt(PI, 70, kRule);
    printAt(PI, 70, kNote);
    // Leaves a blank line at the 10 point height, before the footer drops to 8 points.
    PI.print(QString());
    PI.setFontSize(PI.fontSize() - 2);
    printAt(PI, 70, kFooter);
}

}  // namespace kormilus::report
