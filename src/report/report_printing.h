#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QPicture;
class QPrinter;

namespace kormilus::report {

// Prints the page onto the printer as one A4 page in one copy: the picture at its
// own physical size (8.06 × 11.74 inches) with its top-left corner in the
// top-left corner of the printable area. Ending the document sends the page to
// the printer (or writes the PDF file). False when the printer could not start
// or finish the page. The print button of the preview prints with this.
bool printReportPage(const QPicture& page, QPrinter& printer);

// The installed printers, in the order of the system's list, and the current
// printer: the default one, else the first installed, else none (empty).
struct PrinterList {
    QStringList names;
    QString current;
};
PrinterList installedPrinters();

// The file name offered when there is no printer and the page goes to a PDF
// file: "Калорийность 2026-12-21.pdf".
QString defaultPdfFileName(const QDate& date);

}  // namespace kormilus::report
