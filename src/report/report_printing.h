#pragma once

#include "report/print_module.h"

class QPicture;
class QPrinter;

// The print module's side (kormilus-print.so), the only code that uses
// QtPrintSupport; the program reaches it through print_module.h.
namespace kormilus::report {

// Prints the page onto the printer as one A4 page in one copy: the picture at its
// own physical size (8.06 × 11.74 inches) with its top-left corner in the
// top-left corner of the printable area. Ending the document sends the page to
// the printer (or writes the PDF file). False when the printer could not start
// or finish the page.
bool printReportPage(const QPicture& page, QPrinter& printer);

// installedPrinters and printPage of print_module.h, as the module does them.
PrinterList systemPrinters();
bool printOnPrinter(const QPicture& page, const QString& printer, const QString& pdfFile);

}  // namespace kormilus::report
