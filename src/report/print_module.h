#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class QPicture;

namespace kormilus::report {

// Printing is done by a module of its own, kormilus-print.so in the program's
// library folder, loaded on the first call of either function below. Linked
// into the program, QtPrintSupport would be loaded and relocated on every start
// of a program that lives in the tray and seldom prints.

// The installed printers, in the order of the system's list, and the current
// printer: the default one, else the first installed, else none (empty). None
// when the module cannot be loaded.
struct PrinterList {
    QStringList names;
    QString current;
};
PrinterList installedPrinters();

// Prints the page as one A4 page in one copy on the named printer or, with no
// printer named, into the PDF file. False when the page could not be printed,
// or the module could not be loaded.
bool printPage(const QPicture& page, const QString& printer, const QString& pdfFile);

// The file name offered when there is no printer and the page goes to a PDF
// file: "Калорийность 2026-12-21.pdf".
QString defaultPdfFileName(const QDate& date);

// What the module offers: its one exported function, kPrintModuleEntry,
// returns these. The layout number changes with the table.
struct PrintModuleFunctions {
    int layout;
    PrinterList (*installedPrinters)();
    bool (*printPage)(const QPicture& page, const QString& printer, const QString& pdfFile);
};
inline constexpr int kPrintModuleLayout = 1;
inline constexpr char kPrintModuleEntry[] = "kormilus_print_module";
using PrintModuleEntry = const PrintModuleFunctions* (*)();

}  // namespace kormilus::report
