// A recipe base of 100 000 dishes in the calorie window, named as a real base
// is (the sample server's generator with realistic names): filling the dish
// list from the "$Dishes=" reply as it comes off the wire (framing, decoding,
// routing, the fill, the first paint), search keystrokes in that list (the
// scan, the selection, its composition request, the repaint) and the scan
// alone, and one step of the arrow keys with a search text.
//
// The search needles are the worst of their length for these names: of one,
// two and three letters, the one whose first match is furthest down the list
// ("last"), and for two and three letters also the one made of the commonest
// letters that no name holds ("none"), which is a full scan in which nearly
// every place looks like a start.
//
// Before the benchmarks it prints the memory of the whole process: the peak
// (VmHWM) during the first load of that base and during each of six reloads,
// and the resident size (VmRSS) after each.
// Run with QT_QPA_PLATFORM=offscreen (the default here) or on a display.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

#include "calorie/calorie_side.h"
#include "link/base/cp1251.h"
#include "link/base/protocol.h"
#include "link/wire/server_receiver.h"
#include "process_memory.h"
#include "recipe_data.h"
#include "search/lower_case_index.h"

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

QStringList dishNames() {
    server::RecipeData data;
    server::addSyntheticBase(data, kDishes, server::SyntheticNames::Realistic);
    QStringList names;
    names.reserve(kDishes);
    for (const server::Dish& dish : data.bases.back().dishes) names << dish.name;
    return names;
}

// The reply the sample server sends for that base.
QByteArray dishesReply(const QStringList& names) {
    return reply(QStringLiteral("$Dishes=") + names.join(QStringLiteral("<BL>")));
}

struct Needle {
    QString name;  // "2 end", "3 none"
    QString text;
    int expected;  // the entry it selects, -1 for none
};

// Pieces of one to three characters, packed into one number each.
quint64 pieceKey(QStringView piece) {
    quint64 k = 0;
    for (const QChar ch : piece) k = k << 16 | ch.unicode();
    return k;
}

// The entry in which each piece of `length` characters first occurs.
std::unordered_map<quint64, int> firstEntries(const QStringList& lower, int length, int count) {
    std::unordered_map<quint64, int> first;
    for (int i = 0; i < count; ++i) {
        for (qsizetype at = 0; at + length <= lower[i].size(); ++at) {
            first.try_emplace(pieceKey(QStringView(lower[i]).mid(at, length)), i);
        }
    }
    return first;
}

// The worst needles of one, two and three letters for these names:
//   "last" - the piece whose first match is furthest down the list;
//   "end"  - a piece of common letters that only one of the last three
//            entries holds (a letter: any that only it holds): they
//            are replaced by real dish names that the generator does not make
//            ("Какао с молоком"), so the scan passes every other name first;
//   "none" - the piece of the commonest letters that no name holds.
std::vector<Needle> worstNeedles(QStringList& names) {
    static const QStringList kUnusual = {
        QStringLiteral("Какао с молоком"),
        QStringLiteral("Кофе с молоком"),
        QStringLiteral("Морс клюквенный"),
        QStringLiteral("Компот из сухофруктов"),
        QStringLiteral("Оливье"),
        QStringLiteral("Винегрет"),
        QStringLiteral("Хачапури по-аджарски"),
        QStringLiteral("Чизкейк"),
        QStringLiteral("Эклер заварной"),
        QStringLiteral("Шаурма"),
        QStringLiteral("Кисель ягодный"),
        QStringLiteral("Сок томатный"),
    };
    const int count = int(names.size());
    QStringList lower;
    std::map<char16_t, qint64> frequency;
    for (const QString& name : names) {
        lower << search::lowerCased(name);
        for (const QChar ch : lower.back()) ++frequency[ch.unicode()];
    }
    const auto weight = [&frequency](QStringView piece) {
        double w = 1;
        for (const QChar ch : piece) w *= double(frequency[ch.unicode()]);
        return w;
    };
    std::vector<Needle> needles;
    for (int length = 1; length <= 3; ++length) {
        // The last three entries are spared: they are replaced below.
        const std::unordered_map<quint64, int> first = firstEntries(lower, length, count - 3);
        int latestEntry = -1;
        QString latest;
        for (int i = 0; i < count - 3; ++i) {
            for (qsizetype at = 0; at + length <= lower[i].size(); ++at) {
                const QStringView piece = QStringView(lower[i]).mid(at, length);
                if (first.at(pieceKey(piece)) == i && i > latestEntry) {
                    latestEntry = i;
                    latest = piece.toString();
                }
            }
        }
        needles.push_back({QStringLiteral("%1 last").arg(length), latest, latestEntry});

        const int endEntry = count - length;
        double best = -1;
        QString end;
        QString endName;
        for (const QString& name : kUnusual) {
            if (names.contains(name)) continue;  // names stay unique
            const QString text = search::lowerCased(name);
            for (qsizetype at = 0; at + length <= text.size(); ++at) {
                const QStringView piece = QStringView(text).mid(at, length);
                if (piece.contains(u' ') || first.count(pieceKey(piece)) != 0) continue;
                if (weight(piece) > best) {
                    best = weight(piece);
                    end = piece.toString();
                    endName = name;
                }
            }
        }
        names[endEntry] = endName;
        lower[endEntry] = search::lowerCased(endName);
        needles.push_back({QStringLiteral("%1 end").arg(length), end, endEntry});
        if (length == 1) continue;  // a letter first found at the end is a full scan too

        QString alphabet = QStringLiteral("ё");
        for (char16_t ch = u'а'; ch <= u'я'; ++ch) alphabet += QChar(ch);
        const std::unordered_map<quint64, int> all = firstEntries(lower, length, count);
        double worst = -1;
        QString none;
        std::vector<qsizetype> digits(std::size_t(length), 0);
        for (;;) {
            QString piece;
            for (const qsizetype d : digits) piece += alphabet[d];
            if (all.count(pieceKey(piece)) == 0 && weight(piece) > worst) {
                worst = weight(piece);
                none = piece;
            }
            std::size_t digit = 0;
            while (digit < digits.size() && ++digits[digit] == alphabet.size()) digits[digit++] = 0;
            if (digit == digits.size()) break;
        }
        needles.push_back({QStringLiteral("%1 none").arg(length), none, -1});
    }
    // What each selects, by the plain rule.
    for (Needle& needle : needles) {
        const auto holds = [&needle](const QString& text) { return text.contains(needle.text); };
        const auto match = std::find_if(lower.begin(), lower.end(), holds);
        needle.expected = match == lower.end() ? -1 : int(match - lower.begin());
    }
    return needles;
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

void BM_FillDishesFromReply(benchmark::State& state) {
    for (auto _ : state) {
        g_client->receiver.receive(*g_reply);
        Client::settle();  // the batch reaches the view, which paints
        benchmark::DoNotOptimize(g_client->lDishes().ListCount());
    }
    if (g_client->lDishes().ListCount() != kDishes) state.SkipWithError("the list is not full");
}
BENCHMARK(BM_FillDishesFromReply)->Unit(benchmark::kMillisecond);

// One keystroke that completes the needle: the scan, the selection (and so the
// composition request) and the repaint. Between keystrokes, untimed, Backspace
// takes the last letter back.
void BM_SearchKeystroke(benchmark::State& state, const Needle& needle) {
    g_client->focusDishes();
    g_client->type(needle.text.chopped(1));
    const QString last = needle.text.right(1);
    int selected = -2;
    for (auto _ : state) {
        g_client->type(last);
        Client::settle();
        state.PauseTiming();
        selected = g_client->lDishes().ListIndex();
        g_client->key(&g_client->lDishes(), Qt::Key_Backspace, QStringLiteral("\b"));
        Client::settle();
        state.ResumeTiming();
    }
    if (needle.expected >= 0 && selected != needle.expected) {
        state.SkipWithError("the search went wrong");
    }
}

// The scan alone, over the lower-cased text the list keeps.
void BM_SearchScan(benchmark::State& state, const Needle& needle) {
    const search::EntryList& list = g_client->lDishes();
    int found = -2;
    for (auto _ : state) {
        found = list.findEntry(needle.text, 0, +1);
        benchmark::DoNotOptimize(found);
    }
    if (found != needle.expected) state.SkipWithError("the scan went wrong");
}

// The same needle searched upwards from the last entry, as the up arrow does.
void BM_SearchScanUpwards(benchmark::State& state, const Needle& needle) {
    const search::EntryList& list = g_client->lDishes();
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.findEntry(needle.text, kDishes - 1, -1));
    }
}

// Down arrow with a rare text typed (about 30 names hold it): the list moves
// one entry, the search steps on to the next entry holding it (thousands of
// entries further), each move a composition request, then the repaint.
const QString kRareText = QStringLiteral("по-флотски");

void BM_ArrowDownWithSearchText(benchmark::State& state) {
    g_client->focusDishes();
    g_client->type(kRareText);
    for (auto _ : state) {
        if (g_client->lDishes().ListIndex() > kDishes - 20'000) {
            state.PauseTiming();
            g_client->type(QStringLiteral("\x1b") + kRareText);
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
    link::keepLargeBlocksApart();  // as the program does
    QApplication app(argc, argv);

    std::vector<Needle> needles;
    QByteArray dishes;
    {
        QStringList names = dishNames();
        needles = worstNeedles(names);
        dishes = dishesReply(names);
    }
    Client client;
    // From here on the peak is that of the loads alone: what making the names
    // and the needles took goes back, and the kernel's peak counter starts anew
    // for each load.
    ::malloc_trim(0);
    std::printf("memory (kB) with %d dishes (the reply %ld kB); before the first load VmRSS %ld\n",
                kDishes, long(dishes.size() / 1024), bench::statusKib("VmRSS:"));
    std::printf("%-10s %12s %12s\n", "load", "peak VmHWM", "then VmRSS");
    for (int load = 1; load <= 7; ++load) {
        bench::resetPeak();
        client.receiver.receive(dishes);
        Client::settle();
        std::printf("%-10s %12ld %12ld\n", load == 1 ? "first" : qPrintable(QString::number(load)),
                    bench::statusKib("VmHWM:"), bench::statusKib("VmRSS:"));
        std::fflush(stdout);
    }
    std::printf("needles (the entry each selects, -1 none):");
    for (const Needle& needle : needles) {
        std::printf("  %s «%s» %d", qPrintable(needle.name), qPrintable(needle.text),
                    needle.expected);
    }
    std::printf("\n");
    std::fflush(stdout);

    g_client = &client;
    g_reply = &dishes;
    for (const Needle& needle : needles) {
        benchmark::RegisterBenchmark(qPrintable("BM_SearchKeystroke/" + needle.name),
                                     BM_SearchKeystroke, needle)
            ->Unit(benchmark::kMillisecond);
    }
    for (const Needle& needle : needles) {
        benchmark::RegisterBenchmark(qPrintable("BM_SearchScan/" + needle.name), BM_SearchScan,
                                     needle)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(qPrintable("BM_SearchScanUpwards/" + needle.name),
                                     BM_SearchScanUpwards, needle)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
