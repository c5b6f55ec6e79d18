/*
 * Paints a recorded picture onto a PDF file or a named printer through one shared routine, and
 * lists the system's printers together with a current one.
 */
#include "report/report_printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>

namespace kormilus::report {

bool printReportPage(const QPicture& page, QPrinter& printer) {
    // These settings come before painter.begin, since QPrinter does not take most of them once
    // painting has started.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCopyCount(1);
    printer.setFullPage(false);
    // A document name the caller has already set is kept.
    if (printer.docName().isEmpty()) {
        printer.setDocName(QStringLiteral("Расчет калорийности"));
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    // drawPicture converts the picture's screen resolution to the printer's by
    // itself: the painter must not be scaled as well.
    painter.drawPicture(0, 0, page);
    // The result of end() is returned because a job can still fail after a good start.
    return painter.end();
}

PrinterList systemPrinters() {
    PrinterList list;
    list.names = QPrinterInfo::availablePrinterNames();
    if (list.names.isEmpty()) {
        return list;
    }
    const QString preferred = QPrinterInfo::defaultPrinterName();
    // The system may have no default printer, or name one that is not in the list.
    list.current = list.names.contains(preferred) ? preferred : list.names.front();
    return list;
}

bool printOnPrinter(const QPicture& page, const QString& printer, const QString& pdfFile) {
    if (printer.isEmpty()) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(pdfFile);
        return printReportPage(page, pdf);
    }
    QPrinter named(QPrinterInfo::printerInfo(printer), QPrinter::HighResolution);
    return printReportPage(page, named);
}

}  // namespace kormilus::report
