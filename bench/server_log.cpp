// The server log of the main window as it grows: the cost of appending one
// entry when the log already holds about 100 entries and when it holds about
// 100 000, through the real window (shown, under the offscreen platform), each
// append followed by the event loop running until it is idle (the box is laid
// out and painted). Two kinds of entry: the everyday line of an unknown reply,
// and a line of 100 000 characters, which the box shows only the beginning of.
// Prints the median microseconds per entry with the spread (min-max and the
// middle half), over 300 appends at each point.
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "link/base/services.h"
#include "link/main_window/f_feat.h"

namespace {

using namespace kormilus;
using Clock = std::chrono::steady_clock;

class NoReplies : public link::ReplyTarget {
public:
    void form_Bases_Bl(const QString&) override {}
    void Fill_Dishes(const QString&) override {}
    void receiveComposition(const QString&) override {}
    void receiveNorms(const QString&) override {}
};

struct Spread {
    double median, min, max, q1, q3;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::size_t(q * double(v.size() - 1))]; };
    return {at(0.5), v.front(), v.back(), at(0.25), at(0.75)};
}

// Microseconds for each of `count` appends after the log holds `before` lines.
std::vector<double> appendTimes(const QString& line, int before, int count) {
    NoReplies replies;
    link::FeatOptions options;
    options.endProgram = [] {};
    link::fFeat feat(replies, std::move(options));
    feat.show();
    QCoreApplication::processEvents();
    const QString filler = QStringLiteral("Неизвестная команда сервера: $Filler=Основная база");
    for (int i = 0; i < before; ++i) feat.AddToLog(filler);
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const Clock::time_point start = Clock::now();
        feat.AddToLog(line);
        QCoreApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return times;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const QString everyday = QStringLiteral("Неизвестная команда сервера: $Unknown=Основная база");
    const QString longLine =
        QStringLiteral("Неизвестная команда сервера: ") + QString(100'000, u'ж');
    constexpr int kAppends = 300;
    std::printf("us per appended entry: median (min-max) [middle half], %d appends\n", kAppends);
    std::printf("%-22s %-10s %34s\n", "entry", "log holds", "us");
    for (const auto& [name, line] :
         {std::pair{"everyday line", everyday}, std::pair{"100 000 characters", longLine}}) {
        for (const int before : {99, 99'999}) {
            const Spread s = spread(appendTimes(line, before, kAppends));
            char cell[80];
            std::snprintf(cell, sizeof cell, "%.1f (%.1f-%.1f) [%.1f-%.1f]", s.median, s.min, s.max,
                          s.q1, s.q3);
            std::printf("%-22s %-10d %34s\n", name, before + 1, cell);
        }
    }
    return 0;
}
