// The server log of the main window as it grows, through the real window
// (shown, under the offscreen platform):
//
// 1. What appending one entry costs when the log already holds 100, 100 000
//    and 1 000 000 entries. "burst": 1000 entries appended one after the other,
//    then the event loop runs until it is idle (the box is painted once), as
//    when many replies arrive in one read; the time divided by 1000. "one at a
//    time": each append followed by the event loop running until it is idle
//    (the box is painted after every entry), over 300 appends. Two kinds of
//    entry: the everyday line of an unknown reply, and a line of 100 000
//    characters, which the box shows only the beginning of. Median
//    microseconds per entry with the spread (min-max and the middle half).
// 2. The memory of 1 000 000 everyday lines: the bytes the log holds beside
//    the lines' characters, and the resident memory the burst added against
//    what the characters need (UTF-16), after the burst.
// 3. Unknown replies of 16 MiB sent by a scripted server over loopback to the
//    main window: the resident memory before, at its peak and after, against
//    the log's bound of 64 Mi characters; then 100 000 one-letter unknown
//    replies in one burst. For both, the longest time the event loop stood.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "app/memory_policy.h"
#include "base/cp1251.h"
#include "base/services.h"
#include "link/server_receiver.h"
#include "loopback.h"
#include "main_window/f_feat.h"
#include "process_memory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace kormilus;
using Clock = std::chrono::steady_clock;

class NoReplies : public base::ReplyTarget {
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
QString cell(const Spread& s) {
    return QString::asprintf("%.2f (%.2f-%.2f) [%.2f-%.2f]", s.median, s.min, s.max, s.q1, s.q3);
}

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void releaseFreed() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

const QString kFiller = QStringLiteral("Неизвестная команда сервера: $Filler=Основная база");

std::unique_ptr<main_window::fFeat> shownFeat() {
    main_window::FeatOptions options;
    options.endProgram = [] {};
    options.afterLargeReply = app::releaseFreedMemory;
    auto feat = std::make_unique<main_window::fFeat>(std::move(options));
    feat->show();
    QCoreApplication::processEvents();
    return feat;
}

// Microseconds per entry, appended in bursts of 1000 or one at a time.
std::vector<double> appendTimes(main_window::fFeat& feat, const QString& line, bool burst) {
    std::vector<double> times;
    if (burst) {
        constexpr int kBurst = 1000;
        for (int round = 0; round < 15; ++round) {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kBurst; ++i) feat.AddToLog(line);
            QCoreApplication::processEvents();
            times.push_back(microsecondsSince(start) / kBurst);
        }
    } else {
        for (int i = 0; i < 300; ++i) {
            const Clock::time_point start = Clock::now();
            feat.AddToLog(line);
            QCoreApplication::processEvents();
            times.push_back(microsecondsSince(start));
        }
    }
    return times;
}

void appendTable() {
    const QString everyday = QStringLiteral("Неизвестная команда сервера: $Unknown=Основная база");
    const QString longLine =
        QStringLiteral("Неизвестная команда сервера: ") + QString(100'000, u'ж');
    std::printf("1. us per appended entry: median (min-max) [middle half]\n");
    std::printf("%-20s %-12s %-10s %40s\n", "entry", "appended", "log holds", "us");
    for (const auto& [name, line] :
         {std::pair{"everyday line", everyday}, std::pair{"100 000 characters", longLine}}) {
        for (const bool burst : {true, false}) {
            auto feat = shownFeat();
            qint64 held = 0;
            for (const qint64 before : {qint64(99), qint64(99'999), qint64(999'999)}) {
                for (; held < before; ++held) feat->AddToLog(kFiller);
                QCoreApplication::processEvents();
                const Spread s = spread(appendTimes(*feat, line, burst));
                std::printf("%-20s %-12s %-10lld %40s\n", name, burst ? "burst" : "one at a time",
                            static_cast<long long>(before + 1), qPrintable(cell(s)));
                held += burst ? 15'000 : 300;
                // Long lines fill the log's bound at once; the table's point is
                // the cost at each size.
                if (line.size() > 1000) break;
            }
        }
    }
}

void memoryTable() {
    constexpr qint64 kLines = 1'000'000;
    releaseFreed();
    const long before = bench::statusKib("VmRSS:");
    auto feat = shownFeat();
    const long shown = bench::statusKib("VmRSS:");
    bench::resetPeak();
    for (qint64 i = 0; i < kLines; ++i) {
        feat->AddToLog(QStringLiteral("Неизвестная команда сервера: $U%1").arg(i));
        if (i % 1000 == 0) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    releaseFreed();
    const long after = bench::statusKib("VmRSS:");
    // What the lines' characters need: the log's text less its header.
    const QString text = feat->lStatusText();
    const double characterBytes = 2.0 * double(text.size() - 2 * kLines);
    const double added = (after - shown) * 1024.0;
    std::printf("\n2. %lld everyday lines (%.1f characters a line on average)\n",
                static_cast<long long>(kLines), characterBytes / 2 / kLines);
    std::printf("   resident before the window %ld KiB, with the window %ld KiB, after %ld KiB\n",
                before, shown, after);
    std::printf("   characters need %.1f MiB; resident added %.1f MiB: %.1f %% of them\n",
                characterBytes / 1048576, added / 1048576, 100.0 * added / characterBytes);
    std::printf("   overhead beside the characters: %.1f bytes a line (resident)\n",
                (added - characterBytes) / kLines);
}

// The main window, telling when the last reply's line has been logged.
class WatchedFeat : public main_window::fFeat {
public:
    using main_window::fFeat::fFeat;
    void AddToLog(const QString& line) override {
        main_window::fFeat::AddToLog(line);
        if (line == QStringLiteral("Неизвестная команда сервера: $Last")) done = true;
    }
    bool done = false;
};

// A scripted server on 127.0.0.1: sends `count` unknown replies of `bytes`
// each, one after the other, and drops what the client sends.
void floodTable(int count, qsizetype bytes) {
    const bench::LoopbackListener loopback = bench::listenOnLoopback("flood server");
    const int listener = loopback.socket;
    QByteArray reply = base::encodeCp1251(u"$Huge=") + QByteArray(bytes, 'j');
    reply += QByteArray("<\xA5>", 3);
    const QByteArray last = base::encodeCp1251(u"$Last<Ґ>");
    std::thread server([&] {
        const int client = ::accept(listener, nullptr, nullptr);
        std::thread reader([client] {
            char sink[65536];
            while (::recv(client, sink, sizeof sink, 0) > 0) {
            }
        });
        for (int i = 0; i <= count; ++i) {
            const QByteArray& out = i < count ? reply : last;
            for (qsizetype sent = 0; sent < out.size();) {
                const ssize_t n = ::send(client, out.constData() + sent,
                                         std::size_t(out.size() - sent), MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += n;
            }
        }
        reader.join();
        ::close(client);
    });
    releaseFreed();
    NoReplies replies;
    main_window::FeatOptions options;
    options.endProgram = [] {};
    options.afterLargeReply = app::releaseFreedMemory;
    options.server =
        base::ServerAddress{QStringLiteral("127.0.0.1"), QString::number(loopback.port)};
    auto feat = std::make_unique<WatchedFeat>(std::move(options));
    feat->show();
    QCoreApplication::processEvents();
    const long before = bench::statusKib("VmRSS:");
    bench::resetPeak();
    feat->Form_Load(replies);
    const Clock::time_point start = Clock::now();
    // How long input waits at most: the longest time between two turns of the
    // event loop, as a timer that wants to run every millisecond sees it.
    double longestTurn = 0;
    Clock::time_point lastTick = Clock::now();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longestTurn = std::max(longestTurn, microsecondsSince(lastTick) / 1000);
        lastTick = Clock::now();
    });
    ticks.start(1);
    while (!feat->done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ticks.stop();
    const double seconds = microsecondsSince(start) / 1e6;
    releaseFreed();
    const long peak = bench::statusKib("VmHWM:");
    const long after = bench::statusKib("VmRSS:");
    const qsizetype kept = feat->lStatusText().size();
    std::printf(
        "\n3. %d unknown replies of %lld bytes over loopback (%.1f s; the event loop stood at "
        "most %.0f ms)\n"
        "   resident before %.1f MiB, peak %.1f MiB, after %.1f MiB; the log keeps %.1f MiB "
        "of text\n",
        count, static_cast<long long>(bytes), seconds, longestTurn, before / 1024.0, peak / 1024.0,
        after / 1024.0, 2.0 * double(kept) / 1048576);
    feat.reset();
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    server.join();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    app::keepLargeBlocksApart();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList parts = app.arguments().mid(1);
    if (parts.isEmpty() || parts.contains(QStringLiteral("append"))) appendTable();
    if (parts.isEmpty() || parts.contains(QStringLiteral("memory"))) memoryTable();
    if (parts.isEmpty() || parts.contains(QStringLiteral("flood"))) floodTable(20, 16 << 20);
    if (parts.isEmpty() || parts.contains(QStringLiteral("burst"))) floodTable(100'000, 1);
    return 0;
}
