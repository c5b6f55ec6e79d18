#include "report/report_printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>

namespace kormilus::report {

bool printReportPage(const QPicture& page, QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCopyCount(1);
    printer.setFullPage(false);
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
    return painter.end();
}

PrinterList installedPrinters() {
    PrinterList list;
    list.names = QPrinterInfo::availablePrinterNames();
    if (list.names.isEmpty()) {
        return list;
    }
    const QString preferred = QPrinterInfo::defaultPrinterName();
    list.current = list.names.contains(preferred) ? preferred : list.names.front();
    return list;
}

QString defaultPdfFileName(const QDate& date) {
    return QStringLiteral("Калорийность ") + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".pdf");
}

}  // namespace kormilus::report
