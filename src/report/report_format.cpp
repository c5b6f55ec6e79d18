#include "report/report_format.h"

#include <cmath>

#include "recipes/numbers.h"

namespace kormilus::report {

// The same patterns as the figures of the calorie window, so that screen and
// paper agree to the last digit.
QString formatOneDecimal(double value) {
    return std::isfinite(value)
               ? recipes::formatDisplay(value, recipes::DisplayPattern::kOneDecimal)
               : QStringLiteral("-");
}

QString formatWhole(double value) {
    return std::isfinite(value) ? recipes::formatDisplay(value, recipes::DisplayPattern::kWhole)
                                : QStringLiteral("-");
}

QString russianLongDate(const QDate& date) {
    static const char16_t* const kMonths[12] = {u"января",   u"февраля", u"марта",  u"апреля",
                                                u"мая",      u"июня",    u"июля",   u"августа",
                                                u"сентября", u"октября", u"ноября", u"декабря"};
    if (!date.isValid()) {
        return QString();
    }
    return QString::number(date.day()) + u' ' + QString::fromUtf16(kMonths[date.month() - 1]) +
           u' ' + QString::number(date.year()) + QStringLiteral(" г.");
}

}  // namespace kormilus::report
