// A recipe base of 100 000 dishes in the calorie window: filling the dish list
// from the "$Dishes=" reply as it comes off the wire (framing, decoding,
// routing, the fill, the first paint), one search keystroke in that list (the
// scan, the selection, its composition request, the repaint), and one step of
// the arrow keys with a search text. Before the benchmarks it prints the
// memory of the whole process with that base loaded (VmHWM, VmRSS).
// Run with QT_QPA_PLATFORM=offscreen (the default here) or on a display.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <cstdio>

#include "calorie/calorie_side.h"
#include "link/base/cp1251.h"
#include "link/base/protocol.h"
#include "link/wire/server_receiver.h"

namespace {

using namespace kormilus;

constexpr int kDishes = 100'000;

class NoSocket : public link::Socket {
public:
    void Connect(const QString&, const QString&) override {}
    void Close() override {}
    link::SendResult SendData(const QString&) override { return {}; }
    QByteArray GetData() override { return {}; }
    int State() const override { return link::kStateConnected; }
    QString LocalIP() const override { return {}; }
};

class Quiet : public link::CommandSender,
              public link::ServerLog,
              public link::Boxes,
              public link::MainWindowControl {
public:
    void SendCommand(const QString& command) override { last = command; }
    void AddToLog(const QString&) override {}
    link::BoxAnswer message(const QString& text, link::BoxIcon, link::BoxButtons,
                            const QString&) override {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(text));
        std::abort();
    }
    QString input(const QString&, const QString&) override { return {}; }
    void setUnloadQuestion(bool) override {}
    void closeMainWindow() override {}
    QString last;
};

QByteArray reply(const QString& text) {
    return link::encodeCp1251(text) + QByteArray(link::kEndMarkerBytes.data(), 3);
}

// The sample server's synthetic base, as it sends it.
QByteArray dishesReply() {
    QStringList names;
    names.reserve(kDishes);
    for (int i = 1; i <= kDishes; ++i) {
        names << QStringLiteral("Синтетическое блюдо №%1").arg(i);
    }
    return reply(QStringLiteral("$Dishes=") + names.join(QStringLiteral("<BL>")));
}

struct Client {
    Quiet quiet;
    NoSocket socket;
    calorie::CalorieSide side;
    link::ServerReceiver receiver{socket, {quiet, quiet, side}};

    Client() {
        side.attach(quiet, quiet, quiet, quiet);
        receiver.receive(reply(QStringLiteral("$BB=Синтетическая база<EB>Супы")));
        settle();
    }
    search::EntryList& lDishes() { return *side.window()->ui().lDishes; }
    static void settle() { QApplication::processEvents(); }

    void key(QWidget* target, int key, const QString& text = QString()) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    void type(const QString& text) {
        for (const QChar ch : text) key(&lDishes(), 0, QString(ch));
    }
    // Gaining the focus starts the dish list's search text afresh.
    void focusDishes() {
        side.window()->activateWindow();
        side.window()->ui().lBases->setFocus();
        lDishes().setFocus();
        settle();
    }
};

Client* g_client = nullptr;
QByteArray* g_reply = nullptr;

long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ')[0].toLong();
    }
    return -1;
}

void BM_FillDishesFromReply(benchmark::State& state) {
    for (auto _ : state) {
        g_client->receiver.receive(*g_reply);
        Client::settle();  // the batch reaches the view, which paints
        benchmark::DoNotOptimize(g_client->lDishes().ListCount());
    }
    if (g_client->lDishes().ListCount() != kDishes) state.SkipWithError("the list is not full");
}
BENCHMARK(BM_FillDishesFromReply)->Unit(benchmark::kMillisecond);

// The worst keystroke: the text is found only in the last entry, so the scan
// passes all of them; the selection then asks for that dish.
void BM_SearchKeystroke(benchmark::State& state) {
    g_client->focusDishes();
    g_client->type(QStringLiteral("№9999"));
    for (auto _ : state) {
        g_client->type(QStringLiteral("9"));  // "№99999": the last dish
        Client::settle();
        state.PauseTiming();
        g_client->key(&g_client->lDishes(), Qt::Key_Backspace, QStringLiteral("\b"));
        Client::settle();
        state.ResumeTiming();
    }
    if (g_client->lDishes().ListIndex() != 9998 ||
        !g_client->quiet.last.endsWith(QStringLiteral("№9999"))) {
        state.SkipWithError("the search went wrong");
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// A keystroke whose text no entry holds: the whole list is scanned, nothing moves.
void BM_SearchKeystrokeNoMatch(benchmark::State& state) {
    g_client->focusDishes();
    g_client->type(QStringLiteral("№"));
    for (auto _ : state) {
        g_client->type(QStringLiteral("ж"));
        Client::settle();
        state.PauseTiming();
        g_client->key(&g_client->lDishes(), Qt::Key_Backspace, QStringLiteral("\b"));
        Client::settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SearchKeystrokeNoMatch)->Unit(benchmark::kMillisecond);

// Down arrow with "№7" typed: the list moves one entry, the search steps on to
// the next entry holding it (up to 10 000 entries further), each move a
// composition request, then the repaint.
void BM_ArrowDownWithSearchText(benchmark::State& state) {
    g_client->focusDishes();
    g_client->type(QStringLiteral("№7"));
    for (auto _ : state) {
        if (g_client->lDishes().ListIndex() > kDishes - 20'000) {
            state.PauseTiming();
            g_client->type(QStringLiteral("\x1b№7"));
            state.ResumeTiming();
        }
        g_client->key(&g_client->lDishes(), Qt::Key_Down);
        Client::settle();
    }
}
BENCHMARK(BM_ArrowDownWithSearchText)->Unit(benchmark::kMicrosecond);

void BM_ArrowDown(benchmark::State& state) {
    g_client->focusDishes();
    g_client->type(QStringLiteral("\x1b"));
    for (auto _ : state) {
        if (g_client->lDishes().ListIndex() >= kDishes - 1) {
            state.PauseTiming();
            g_client->lDishes().setListIndex(0);
            state.ResumeTiming();
        }
        g_client->key(&g_client->lDishes(), Qt::Key_Down);
        Client::settle();
    }
}
BENCHMARK(BM_ArrowDown)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const long startHwm = statusKb("VmHWM:");
    QByteArray dishes = dishesReply();
    const long wireKb = long(dishes.size() / 1024);
    Client client;
    client.receiver.receive(dishes);
    Client::settle();
    client.focusDishes();
    client.type(QStringLiteral("№99999"));
    Client::settle();
    std::printf(
        "memory with %d dishes loaded: VmHWM %ld kB, VmRSS %ld kB "
        "(at start %ld kB; the reply itself %ld kB)\n",
        kDishes, statusKb("VmHWM:"), statusKb("VmRSS:"), startHwm, wireKb);
    std::fflush(stdout);

    g_client = &client;
    g_reply = &dishes;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
