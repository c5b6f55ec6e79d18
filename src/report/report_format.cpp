#include "report/report_format.h"

#include <cmath>
#include <cstdint>

namespace kormilus::report {

namespace {

// A half is judged on the decimal value rather than on the binary one, so that
// 1.15 (stored as 1.1499999999999999) shows as 1,2 and not as 1,1.
double roundHalfAwayFromZero(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    const double noise = 1e-9 * std::max(1.0, std::fabs(value));
    if (std::fabs(fraction - 0.5) <= noise) {
        return value < 0 ? floor : floor + 1;
    }
    return std::round(value);
}

QString formatRounded(double value, int decimals) {
    if (!std::isfinite(value)) {
        return QStringLiteral("-");
    }
    const double scale = decimals == 0 ? 1 : 10;
    const double rounded = roundHalfAwayFromZero(value * scale);
    if (std::fabs(rounded) > 9e15) {
        // Beyond the exact range of whole doubles only the digits matter.
        QString text = QString::number(value, 'f', decimals);
        text.replace(u'.', u',');
        return text;
    }
    const std::int64_t scaled = std::int64_t(rounded);
    const std::int64_t magnitude = scaled < 0 ? -scaled : scaled;
    QString text = scaled < 0 ? QStringLiteral("-") : QString();
    if (decimals == 0) {
        return text + QString::number(magnitude);
    }
    return text + QString::number(magnitude / 10) + u',' + QString::number(magnitude % 10);
}

}  // namespace

QString formatOneDecimal(double value) { return formatRounded(value, 1); }

QString formatWhole(double value) { return formatRounded(value, 0); }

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

double roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5) {
        return floor + 1;
    }
    if (fraction < 0.5) {
        return floor;
    }
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace kormilus::report
