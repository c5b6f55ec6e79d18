// What a misbehaving server costs the real client: every kind of reply, and
// unknown replies, of 1, 16 and 60 MiB in three shapes (one word without
// blanks, words with blanks, many short lines), and a dish list as a server
// sends one (many names between "<BL>"), sent over loopback to the
// program as main() builds it (main window, calorie window, real boxes) under
// the offscreen platform. Each time runs from handing the reply to the sending
// thread until the client's event loop is idle again after handling it: a
// short unknown reply sent behind it has been logged and nothing is left to
// do (a box that the reply opened is then shown, and is closed untimed).
//
// Then the peak resident memory while 100 MB without an end marker arrive, and
// the time until the short reply behind them is handled.
//
// With --bursts: bursts of many small replies (see measureBursts); with
// --unread: a server that never reads what the client sends (measureUnread).
//
// Prints tables: median ms (with the spread, min-max), ms per MiB, and the
// ratio of ms per MiB at 60 MiB to that at 1 MiB. What is shown of a reply is
// bounded, so showing it (a box of 3000 characters, a log line) costs the same
// at every size and weighs most at 1 MiB; the added ms per MiB from 1 to 16
// and from 16 to 60 MiB, and their ratio, tell the cost that grows with the size
// apart from it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/memory_policy.h"
#include "base/cp1251.h"
#include "base/protocol.h"
#include "calorie/calorie_side.h"
#include "link/server_receiver.h"
#include "loopback.h"
#include "main_window/f_feat.h"
#include "process_memory.h"
#include "tray/qt_tray_platform.h"

namespace {

using namespace kormilus;
using Clock = std::chrono::steady_clock;

const QByteArray kMarker("<\xA5>", 3);
const QString kProbe = QStringLiteral("$Probe");
const QString kProbeLine = QStringLiteral("Неизвестная команда сервера: $Probe");

// One client connection on 127.0.0.1: a thread writes what it is given, another
// reads and drops what the client sends (the requests a reply may cause).
class FloodServer {
public:
    // A server that does not read lets what the client sends pile up.
    explicit FloodServer(bool reads = true) : m_reads(reads) {
        const bench::LoopbackListener listener = bench::listenOnLoopback("flood server");
        m_listener = listener.socket;
        m_port = listener.port;
    }
    ~FloodServer() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_client >= 0) ::shutdown(m_client, SHUT_RDWR);
        if (m_writer.joinable()) m_writer.join();
        if (m_reader.joinable()) m_reader.join();
        if (m_client >= 0) ::close(m_client);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

    // Takes the client's connection; the client connects from the event loop.
    void acceptInBackground() {
        m_writer = std::thread([this] {
            m_client = ::accept(m_listener, nullptr, nullptr);
            m_accepted = true;
            if (m_reads)
                m_reader = std::thread([this] {
                    std::vector<char> sink(1 << 20);
                    while (::recv(m_client, sink.data(), sink.size(), 0) > 0) {
                    }
                });
            for (;;) {
                QByteArray bytes;
                {
                    std::unique_lock lock(m_mutex);
                    m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                    if (m_stop) return;
                    bytes = std::move(m_queue.front());
                    m_queue.pop_front();
                }
                for (qsizetype sent = 0; sent < bytes.size();) {
                    const ssize_t n = ::send(m_client, bytes.constData() + sent,
                                             std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
                    if (n <= 0) return;
                    sent += n;
                }
            }
        });
    }
    bool accepted() const { return m_accepted; }
    void send(QByteArray bytes) {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(bytes));
        }
        m_wake.notify_all();
    }

private:
    bool m_reads;
    int m_listener = -1;
    int m_client = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_accepted{false};
    std::thread m_writer;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_queue;
    bool m_stop = false;
};

// The main window as the program has it, counting the probe's log lines.
class ProbedFeat : public main_window::fFeat {
public:
    using main_window::fFeat::fFeat;
    void AddToLog(const QString& line) override {
        main_window::fFeat::AddToLog(line);
        if (line == kProbeLine) ++probes;
    }
    int probes = 0;
};

// The client as main() builds it, connected to a fresh FloodServer.
class Client {
public:
    explicit Client(bool serverReads = true) : m_server(serverReads) {
        m_server.acceptInBackground();
        m_feat->Form_Load(m_side);
        spinUntil([&] { return m_server.accepted() && m_feat->socket().State() == 7; });
        // The calorie window, loaded and shown as by the first list of bases.
        handle(QStringLiteral("$BB=Основная база<TB>1"));
        handle(QStringLiteral("$Dishes=Борщ<BL>Суп"));
    }
    ~Client() {
        m_feat->setUnloadQuestion(false);
        if (calorie::fEnergy* window = m_side.window()) window->setProgramEnding();
    }

    // Sends the reply and the probe; returns the ms until the loop was idle with
    // the probe handled. A box the reply opened is closed afterwards.
    double handle(const QString& reply) {
        QByteArray bytes = base::encodeCp1251(reply) + kMarker;
        bytes += base::encodeCp1251(kProbe) + kMarker;
        const int target = m_feat->probes + 1;
        double elapsed = -1;
        const Clock::time_point start = Clock::now();
        const QMetaObject::Connection idle = QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (elapsed < 0 && (box != nullptr || m_feat->probes >= target)) {
                    elapsed =
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                }
                // A box that the reply opened holds back the probe until it closes.
                if (box != nullptr && elapsed >= 0) {
                    QMetaObject::invokeMethod(
                        box, [box] { box->done(0); }, Qt::QueuedConnection);
                }
            });
        m_server.send(std::move(bytes));
        spinUntil([&] {
            return elapsed >= 0 && m_feat->probes >= target &&
                   QApplication::activeModalWidget() == nullptr;
        });
        QObject::disconnect(idle);
        QCoreApplication::processEvents();
        return elapsed;
    }
    FloodServer& server() { return m_server; }
    ProbedFeat& feat() { return *m_feat; }

    // Runs the event loop until done; it blocks between events, so that
    // aboutToBlock tells when the client is idle.
    static void spinUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        QTimer guard;
        guard.start(100);
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (timer.elapsed() > 600'000) {
                std::fprintf(stderr, "gave up waiting after 10 minutes\n");
                std::exit(1);
            }
        }
    }

private:
    std::unique_ptr<ProbedFeat> makeFeat() {
        main_window::FeatOptions options;
        options.endProgram = [] {};
        options.afterLargeReply = app::releaseFreedMemory;
        options.server =
            base::ServerAddress{QStringLiteral("127.0.0.1"), QString::number(m_server.port())};
        return std::make_unique<ProbedFeat>(std::move(options));
    }

    FloodServer m_server;
    std::unique_ptr<ProbedFeat> m_feat = makeFeat();
    calorie::CalorieSide m_side{{m_feat->sender(), *m_feat, m_feat->boxes(), *m_feat}};
};

enum class Shape { Word, Words, Lines, Names };
const char* shapeName(Shape shape) {
    switch (shape) {
        case Shape::Word:
            return "one word";
        case Shape::Words:
            return "words";
        case Shape::Lines:
            return "short lines";
        case Shape::Names:
            return "dish names";
    }
    return "";
}

// About `size` characters of text of the shape.
QString shapedText(Shape shape, qsizetype size) {
    const QString unit = shape == Shape::Word ? QStringLiteral("Борщукраинскийсоветский")
                         : shape == Shape::Words ? QStringLiteral("борщ со сметаной и хлебом ")
                         : shape == Shape::Names ? QStringLiteral("Котлета по-киевски с пюре<BL>")
                                                 : QStringLiteral("строка 17\r\n");
    QString text;
    text.reserve(size + unit.size());
    while (text.size() < size) text += unit;
    text.truncate(size);
    return text;
}

struct Kind {
    const char* name;
    QString (*reply)(const QString& text);
};
const Kind kKinds[] = {
    {"$Mess=", [](const QString& t) { return QStringLiteral("$Mess=") + t; }},
    {"$BB=", [](const QString& t) { return QStringLiteral("$BB=") + t; }},
    // The portion weight is the field of the record that the window shows.
    {"$HSDishes=",
     [](const QString& t) {
         return QStringLiteral("$HSDishes=10<Sc>5<Sc>20<Sc>10<Str>Борщ<Sc>") + t;
     }},
    {"$Dishes=", [](const QString& t) { return QStringLiteral("$Dishes=") + t; }},
    // Only the whole message is that reply: anything longer is unknown.
    {"$No_Fiz_NormDB..", [](const QString& t) { return QStringLiteral("$No_Fiz_NormDB") + t; }},
    {"$Man_Norm=",
     [](const QString& t) {
         return QStringLiteral("$Man_Norm=1<Sc>I группа<Sc>") + t +
                QStringLiteral("<Sc>18-29<Sc>2450");
     }},
    {"$Girl_Norm=",
     [](const QString& t) {
         return QStringLiteral("$Girl_Norm=1<Sc>I группа<Sc>") + t +
                QStringLiteral("<Sc>18-29<Sc>2000");
     }},
    {"unknown", [](const QString& t) { return t; }},
};

struct Stats {
    double median, min, max;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void measureFlood(int runs) {
    std::printf("\n100 MB without an end marker, then a short unknown reply (%d runs)\n", runs);
    std::printf("%-8s %12s %12s %14s %10s\n", "run", "RSS before", "peak", "peak - before", "ms");
    for (int run = 1; run <= runs; ++run) {
        Client client;
        QCoreApplication::processEvents();
        const long before = bench::statusKib("VmRSS:");
        bench::resetPeak();
        // Marker-less bytes (no "<" among them), sent in pieces as a server would.
        const QByteArray piece(1 << 20, 'x');
        const int target = client.feat().probes + 1;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 100; ++i) client.server().send(piece);
        client.server().send(kMarker + base::encodeCp1251(kProbe) + kMarker);
        Client::spinUntil([&] { return client.feat().probes >= target; });
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const long peak = bench::statusKib("VmHWM:");
        std::printf("%-8d %8.1f MiB %8.1f MiB %10.1f MiB %10.1f\n", run, before / 1024.0,
                    peak / 1024.0, (peak - before) / 1024.0, ms);
    }
}

// Bursts of many small complete replies. While one is handled, a timer that
// fires every millisecond notes the longest time the event loop did not come
// round to it: input and painting wait as long. Memory: resident before the
// burst, the peak while it is handled, and after it (once the window is idle),
// beside what the characters the log gained need as UTF-16.
struct Burst {
    const char* name;
    // The replies are sent in `pieces` parts, `spacingMs` apart.
    QByteArray piece;
    int pieces;
    int spacingMs;
};

void measureBursts(int runs, int scale) {
    QByteArray empties;
    for (int i = 0; i < (1 << 20) / 3 / scale; ++i) empties += kMarker;
    QByteArray letters;
    for (int i = 0; i < 100000 / scale; ++i) letters += "a" + kMarker;
    QByteArray manyBases;
    for (int i = 0; i < 100000 / scale; ++i)
        manyBases += base::encodeCp1251(QStringLiteral("$BB=База %1").arg(i)) + kMarker;
    QByteArray bases;
    QByteArray unknowns;
    for (int i = 0; i < 200; ++i) {
        bases += base::encodeCp1251(QStringLiteral("$BB=База %1").arg(i)) + kMarker;
        unknowns += base::encodeCp1251(QStringLiteral("$Что-то %1").arg(i)) + kMarker;
    }
    const Burst bursts[] = {
        {"1 MiB of empty messages", empties, 1, 0},
        {"100 000 one-letter unknown", letters, 1, 0},
        // Each fills the base list and asks for the first base's dishes.
        {"100 000 $BB= at once", manyBases, 1, 0},
        {"20 000 $BB=/s for 10 s", bases, 1000 / scale, 10},
        {"20 000 unknown/s for 10 s", unknowns, 1000 / scale, 10},
    };
    std::printf(
        "\nBursts of small replies%s; the longest stall of the event loop (a 1 ms timer), the "
        "time until the probe behind is handled, resident memory; median (min-max) of %d runs\n",
        scale > 1 ? qPrintable(QStringLiteral(", 1/%1 of the size").arg(scale)) : "", runs);
    std::printf("%-28s %22s %22s %20s %20s %20s %14s\n", "burst", "longest stall ms",
                "handled in ms", "peak - before MiB", "after - before MiB", "log needs MiB",
                "stalls >100ms");
    for (const Burst& burst : bursts) {
        std::vector<double> stall, total, peak, after, need, over;
        for (int run = 0; run < runs; ++run) {
            Client client;
            QCoreApplication::processEvents();
            const qsizetype logBefore = client.feat().lStatusText().size();
            const long before = bench::statusKib("VmRSS:");
            bench::resetPeak();
            const int target = client.feat().probes + 1;
            double longest = 0;
            int stalls = 0;
            Clock::time_point last = Clock::now();
            QTimer beat;
            beat.setTimerType(Qt::PreciseTimer);
            QObject::connect(&beat, &QTimer::timeout, [&] {
                const Clock::time_point now = Clock::now();
                const double gap = std::chrono::duration<double, std::milli>(now - last).count();
                longest = std::max(longest, gap);
                if (gap > 100) ++stalls;
                last = now;
            });
            const Clock::time_point start = Clock::now();
            std::thread pacer([&] {
                for (int i = 0; i < burst.pieces; ++i) {
                    client.server().send(burst.piece);
                    if (burst.spacingMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(burst.spacingMs));
                }
                client.server().send(base::encodeCp1251(kProbe) + kMarker);
            });
            last = Clock::now();
            beat.start(1);
            Client::spinUntil([&] { return client.feat().probes >= target; });
            beat.stop();
            pacer.join();
            total.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            const long peakKib = bench::statusKib("VmHWM:");
            // Idle for a while, as a person would look at the window afterwards.
            QElapsedTimer idle;
            idle.start();
            while (idle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            const long afterKib = bench::statusKib("VmRSS:");
            stall.push_back(longest);
            over.push_back(stalls);
            peak.push_back((peakKib - before) / 1024.0);
            after.push_back((afterKib - before) / 1024.0);
            need.push_back(double(client.feat().lStatusText().size() - logBefore) * 2 /
                           (1024.0 * 1024.0));
        }
        const auto cell = [](const std::vector<double>& v, const char* format) {
            const Stats st = stats(v);
            static char text[8][64];
            static int at = 0;
            char* out = text[at++ % 8];
            std::snprintf(out, 64, format, st.median, st.min, st.max);
            return out;
        };
        std::printf("%-28s %22s %22s %20s %20s %20s %14s\n", burst.name,
                    cell(stall, "%.1f (%.1f-%.1f)"), cell(total, "%.0f (%.0f-%.0f)"),
                    cell(peak, "%.1f (%.1f-%.1f)"), cell(after, "%.1f (%.1f-%.1f)"),
                    cell(need, "%.1f (%.1f-%.1f)"), cell(over, "%.0f (%.0f-%.0f)"));
    }
}

// A server that never reads what the client sends: 40 lists of one base with a
// name of 8 MiB, each answered by the client with a request for that base's
// dishes (8 MiB too). The peak of resident memory, and how it ended.
void measureUnread(int runs) {
    std::printf("\n40 $BB= of 8 MiB names to a server that never reads (%d runs)\n", runs);
    std::printf("%-8s %12s %12s %14s %10s  %s\n", "run", "RSS before", "peak", "peak - before",
                "ms", "end");
    const QString lost = QStringLiteral("Соединение разорвано");
    for (int run = 1; run <= runs; ++run) {
        Client client(false);
        QCoreApplication::processEvents();
        const long before = bench::statusKib("VmRSS:");
        bench::resetPeak();
        const QByteArray reply =
            base::encodeCp1251(QStringLiteral("$BB=") + QString(8 << 20, u'и')) + kMarker;
        const int target = client.feat().probes + 1;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < 40; ++i) client.server().send(reply);
        client.server().send(base::encodeCp1251(kProbe) + kMarker);
        // The question after a lost connection is answered No.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->done(QMessageBox::No);
        });
        closer.start(10);
        Client::spinUntil([&] {
            return client.feat().probes >= target || client.feat().lStatusText().contains(lost);
        });
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const long peak = bench::statusKib("VmHWM:");
        std::printf("%-8d %8.1f MiB %8.1f MiB %10.1f MiB %10.1f  %s\n", run, before / 1024.0,
                    peak / 1024.0, (peak - before) / 1024.0, ms,
                    client.feat().probes >= target ? "all handled" : "connection given up");
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // The heap set up as the program's main() sets it: without it glibc's own
    // threshold rises after the first large block is freed, and the blocks of a
    // 1 MiB reply come warm from the heap while those of 16 and 60 MiB are fresh.
    app::keepLargeBlocksApart();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = app.arguments();
    // --flood-only: the memory figure alone; --kind NAME: that reply kind only
    // (for a profiler); --no-flood: the replies only.
    const bool floodOnly = args.contains(QStringLiteral("--flood-only"));
    const qsizetype kindAt = args.indexOf(QStringLiteral("--kind"));
    const QString onlyKind = kindAt > 0 && kindAt + 1 < args.size() ? args[kindAt + 1] : QString();
    const int runs = 5;
    // --bursts [--scale N]: the bursts of small replies alone, N times smaller.
    // --unread: a server that does not read what the client sends.
    if (args.contains(QStringLiteral("--unread"))) {
        measureUnread(3);
        return 0;
    }
    if (args.contains(QStringLiteral("--bursts"))) {
        const qsizetype scaleAt = args.indexOf(QStringLiteral("--scale"));
        const int scale = scaleAt > 0 && scaleAt + 1 < args.size() ? args[scaleAt + 1].toInt() : 1;
        measureBursts(3, std::max(scale, 1));
        return 0;
    }

    if (!args.contains(QStringLiteral("--no-flood"))) measureFlood(3);
    if (floodOnly) return 0;

    const qsizetype kMiB = 1024 * 1024;
    const qsizetype sizes[] = {1 * kMiB, 16 * kMiB, 60 * kMiB};
    std::printf(
        "\nms from sending the reply until the window is idle again; median (min-max) of "
        "%d runs\n",
        runs);
    std::printf("%-17s %-12s %24s %24s %24s %9s %9s %9s %7s %9s %9s %7s\n", "reply", "shape",
                "1 MiB", "16 MiB", "60 MiB", "ms/MiB 1", "ms/MiB16", "ms/MiB60", "60/1",
                "+/MiB1-16", "+/MiB16-60", "ratio");
    for (const Kind& kind : kKinds) {
        if (!onlyKind.isEmpty() && onlyKind != QLatin1String(kind.name)) continue;
        for (const Shape shape : {Shape::Word, Shape::Words, Shape::Lines, Shape::Names}) {
            // Names between "<BL>" mean something to the dish list alone.
            if (shape == Shape::Names && QLatin1String(kind.name) != QLatin1String("$Dishes="))
                continue;
            double perMiB[3] = {};
            double medians[3] = {};
            std::printf("%-17s %-12s", kind.name, shapeName(shape));
            std::fflush(stdout);
            for (int s = 0; s < 3; ++s) {
                const QString reply = kind.reply(shapedText(shape, sizes[s]));
                // A fresh client for each size: the log keeps every unknown reply.
                Client client;
                std::vector<double> times;
                for (int run = 0; run < runs; ++run) times.push_back(client.handle(reply));
                const Stats st = stats(times);
                medians[s] = st.median;
                perMiB[s] = st.median / double(sizes[s] / kMiB);
                char cell[64];
                std::snprintf(cell, sizeof cell, "%.1f (%.1f-%.1f)", st.median, st.min, st.max);
                std::printf(" %24s", cell);
                std::fflush(stdout);
            }
            const double added[2] = {
                (medians[1] - medians[0]) / double((sizes[1] - sizes[0]) / kMiB),
                (medians[2] - medians[1]) / double((sizes[2] - sizes[1]) / kMiB)};
            std::printf(" %9.2f %9.2f %9.2f %7.2f %9.2f %9.2f %7.2f\n", perMiB[0], perMiB[1],
                        perMiB[2], perMiB[2] / perMiB[0], added[0], added[1], added[1] / added[0]);
        }
    }
    return 0;
}
