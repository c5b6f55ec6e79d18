// The calorie report with a full list of 25 dishes: drawing the page picture,
// printing it to a PDF file, and both together (what one preview and one click
// of its print button cost). Each is repeated ten times, the repetitions of the
// three interleaved at random, so that the machine's drift falls on all three
// alike; the medians and their spread are printed.
#include <benchmark/benchmark.h>

#if __has_include(<QApplication>)
#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <vector>

#include "report/form_kkal.h"
#include "report/picture_surface.h"
#include "report/report_printing.h"

namespace {

using namespace kormilus::report;

ListReportSource fullReport() {
    ListReportSource report;
    report.fullGroup = QStringLiteral("Мужчины Первая группа (1,4), 18-29 лет (2800 ккал)");
    report.fizEnergy = 2800;
    for (int k = 1; k <= 25; ++k) {
        ReportDish dish;
        dish.name = QStringLiteral("Блюдо номер %1 с длинным названием из нескольких слов").arg(k);
        dish.out = QStringLiteral("150/50");
        dish.prot = 10.25 + k;
        dish.fat = 5.5 + k / 4.0;
        dish.carbA = 20.1;
        dish.carbB = k / 3.0;
        dish.kkal = std::round(4 * dish.prot + 9 * dish.fat + 3.8 * dish.carbA + 4.1 * dish.carbB);
        report.dishes.push_back(dish);
    }
    return report;
}

QPicture drawPage(const ListReportSource& report) {
    PictureSurface surface;
    Form_Kkal(surface, report, QDate(2026, 12, 21));
    return surface.finish();
}

void printPage(const QPicture& page, const QString& fileName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    if (!printReportPage(page, printer)) {
        std::abort();
    }
}

void BM_DrawReport(benchmark::State& state) {
    const ListReportSource report = fullReport();
    for (auto _ : state) {
        QPicture page = drawPage(report);
        benchmark::DoNotOptimize(page.size());
    }
}
BENCHMARK(BM_DrawReport)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();

void BM_PrintReportToPdf(benchmark::State& state) {
    QTemporaryDir folder;
    const QPicture page = drawPage(fullReport());
    const QString fileName = folder.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        printPage(page, fileName);
    }
}
BENCHMARK(BM_PrintReportToPdf)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly();

void BM_DrawAndPrintReport(benchmark::State& state) {
    QTemporaryDir folder;
    const ListReportSource report = fullReport();
    const QString fileName = folder.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        printPage(drawPage(report), fileName);
    }
}
BENCHMARK(BM_DrawAndPrintReport)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Interleaved unless told otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#else
// Built without the Qt adapters (KORMILUS_GUI=OFF): there is no page to print.
int main() { return 0; }
#endif
