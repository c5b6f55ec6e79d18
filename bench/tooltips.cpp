// The tooltip of a dish name cut at the edge of the dish list: the mouse rests
// on the entry, the list measures it and shows the plain-text tooltip. Names of
// 40 characters up to 16 MiB; the tooltip is bounded, so its cost must stop
// growing at the bound. For comparison the same tooltip given the whole name
// (what an unbounded tip would cost), up to 32 Ki characters.
// Run with QT_QPA_PLATFORM=offscreen (the default here) or on a display.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>

#include "search/cut_entry_tips.h"
#include "search/entry_list.h"

namespace {

using namespace kormilus;

QString dishName(qsizetype length) {
    const QString word = QStringLiteral("Котлета рубленая из говядины ");
    QString name;
    name.reserve(length);
    while (name.size() < length) name += word;
    name.truncate(length);
    return name;
}

struct Window {
    QWidget window;
    search::EntryList* list = new search::EntryList(&window);
    Window() {
        // Narrow enough that even the shortest name is cut.
        window.resize(120, 200);
        list->setGeometry(0, 0, 120, 200);
        window.show();
        QApplication::processEvents();
    }
    QPoint entryCentre() const { return list->visualRect(list->model()->index(0, 0)).center(); }
};

Window* g_window = nullptr;

// The tooltip is laid out and shown within the event; what the event loop does
// next (the list repainting its own entry) is not counted.
// Gone at once, as the toolkit does when the mouse leaves the entry: the next
// tooltip is a fresh one, not an update of this one. (hideText fades it out
// over a while.)
void hideTip() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QStringLiteral("qtooltip_label") && window->isVisible()) {
            window->close();
            window->deleteLater();
        }
    }
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_CutEntryTip(benchmark::State& state) {
    g_window->list->setEntries({dishName(state.range(0))});
    QApplication::processEvents();
    const QPoint at = g_window->entryCentre();
    for (auto _ : state) {
        QHelpEvent event(QEvent::ToolTip, at, g_window->list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g_window->list->viewport(), &event);
        state.PauseTiming();
        if (!QToolTip::isVisible()) {
            state.SkipWithError("no tooltip");
            break;
        }
        hideTip();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CutEntryTip)
    ->Arg(40)
    ->Arg(3000)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_WholeNameTip(benchmark::State& state) {
    const QString name = dishName(state.range(0));
    const QPoint at = g_window->list->viewport()->mapToGlobal(g_window->entryCentre());
    for (auto _ : state) {
        search::ShowPlainToolTip(at, name, g_window->list->viewport());
        state.PauseTiming();
        hideTip();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholeNameTip)
    ->Arg(40)
    ->Arg(3000)
    ->Arg(8 << 10)
    ->Arg(32 << 10)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Window window;
    g_window = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
