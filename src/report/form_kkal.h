#pragma once

#include <QDate>
#include <QString>

#include "report/page_surface.h"
#include "report/report_source.h"

namespace kormilus::report {

// The font of the whole report; where it is not installed the system's
// metric-compatible serif stands in for it.
inline const QString kReportFontName = QStringLiteral("Times New Roman");

// Draws the calorie report onto PI: the heading, one row per dish, the bold
// totals, the note and the footer. An empty report list gives the heading alone.
// today is the visit date of the heading line.
void Form_Kkal(PageSurface& PI, const ReportSource& report, const QDate& today);

// Cuts a dish name into lines of 30 characters for the name column: every line
// after the first starts with lAbzac blanks; lines end with a lone carriage
// return. A text of 30 characters or more always ends with a last, possibly blank,
// line. The pieces are cut from the front of sStr.
QString GetStr(QString& sStr, qint32 lAbzac);

// The share column of a row or of the totals: energy / daily requirement × 100
// with the pattern "0" and "%". With no daily requirement (0, no norms or no
// group matched) the share cannot be worked out and shows "-".
QString shareText(double kkal, double fizEnergy);

}  // namespace kormilus::report
