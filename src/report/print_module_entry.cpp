// The one exported symbol of kormilus-print.so.
#include "report/report_printing.h"

// Returns the module's table of functions, a static one, so the pointer stays valid while the
// module is loaded.
extern "C" __attribute__((visibility("default"))) const kormilus::report::PrintModuleFunctions*
kormilus_print_module() {
    using namespace kormilus::report;
    static const PrintModuleFunctions functions{kPrintModuleLayout, systemPrinters, printOnPrinter};
    return &functions;
}
