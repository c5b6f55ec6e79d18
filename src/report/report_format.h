#pragma once

#include <QDate>
#include <QString>

namespace kormilus::report {

// The display pattern "0.0": one decimal after a decimal comma, halves away from
// zero (judged on 15 significant digits), no digit grouping, "-" before a
// negative value ("12,5", "-0,3"). A value that is no number shows "-".
QString formatOneDecimal(double value);
// The display pattern "0": a whole number, halves away from zero ("161", "9").
QString formatWhole(double value);

// The long date of a Russian document, without the weekday: "21 декабря 2026 г.".
QString russianLongDate(const QDate& date);

}  // namespace kormilus::report
