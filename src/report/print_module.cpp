#include "report/print_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace kormilus::report {

namespace {

// The module's place relative to the program's folder is the same in the
// build tree (bin/, tests/) as where it is installed.
const PrintModuleFunctions* loadModule() {
    QLibrary library(QDir(QCoreApplication::applicationDirPath())
                         .absoluteFilePath(QStringLiteral(KORMILUS_PRINT_MODULE)));
    if (!library.load()) {
        qWarning("%s", qUtf8Printable(library.errorString()));
        return nullptr;
    }
    const auto entry = reinterpret_cast<PrintModuleEntry>(library.resolve(kPrintModuleEntry));
    const PrintModuleFunctions* functions = entry ? entry() : nullptr;
    if (!functions || functions->layout != kPrintModuleLayout) {
        qWarning("%s: not the print module of this program", qUtf8Printable(library.fileName()));
        return nullptr;
    }
    // Kept loaded: a QLibrary going out of scope does not unload.
    return functions;
}

const PrintModuleFunctions* printModule() {
    static const PrintModuleFunctions* const functions = loadModule();
    return functions;
}

}  // namespace

PrinterList installedPrinters() {
    const PrintModuleFunctions* module = printModule();
    return module ? module->installedPrinters() : PrinterList{};
}

bool printPage(const QPicture& page, const QString& printer, const QString& pdfFile) {
    const PrintModuleFunctions* module = printModule();
    return module && module->printPage(page, printer, pdfFile);
}

QString defaultPdfFileName(const QDate& date) {
    return QStringLiteral("Калорийность ") + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".pdf");
}

}  // namespace kormilus::report
