// A recipe base of 100 000 dishes in the calorie window, named as a real base
// is: "short" names of about 31 characters, as real bases have them, and the
// sample server's "long" realistic names of about 50. Measured: the reload, from
// the "$Dishes=" reply to the answer of the first typed letter, through a real
// loopback socket (a peer thread sends the reply) and from memory (framing,
// decoding, routing, the fill, the first paint); the first keystroke after a
// reload alone; search keystrokes in that list (the scan, the selection, its
// composition request, the repaint) and the scan alone; one step of the arrow
// keys with a search text.
//
// Beside the client, the floor: a QtCore program doing the least any client
// must do on the same socket, the same reply and the same answer, in three
// kinds ("names": the text decoded, one QString a name in a QStringList, the old
// list freed; "text": the decoded text and where each name starts; "index":
// that and a lower-cased byte index built from the code page's bytes through a
// 256-entry table), each answering the letter by a scan. The table printed at
// the end gives the client's medians over each floor's. Benchmarks of one kind
// run interleaved at random, so that drift of a shared machine does not favour
// either side.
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
#include <emmintrin.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/memory_policy.h"
#include "base/cp1251.h"
#include "base/protocol.h"
#include "calorie/calorie_side.h"
#include "link/qt_socket.h"
#include "link/server_receiver.h"
#include "loopback.h"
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

class Quiet : public base::CommandSender,
              public base::ServerLog,
              public base::Boxes,
              public base::MainWindowControl {
public:
    void SendCommand(const QString& command) override { last = command; }
    void AddToLog(const QString&) override {}
    base::BoxAnswer message(const QString& text, base::BoxIcon, base::BoxButtons,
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
    return base::encodeCp1251(text) + QByteArray(base::kEndMarkerBytes.data(), 3);
}

QStringList dishNames() {
    server::RecipeData data;
    server::addSyntheticBase(data, kDishes, server::SyntheticNames::Realistic);
    QStringList names;
    names.reserve(kDishes);
    for (const server::Dish& dish : data.bases.back().dishes) names << dish.name;
    return names;
}

// Real bases name most dishes in about 31 characters: the generator's names
// cut at a word boundary before that, every 40th one kept whole (a long
// name now and then), and every 25th given an «ё» word as real menus have
// («Салат с копчёной курицей»), so that its slow path is met too.
QStringList shortNames(const QStringList& names) {
    static const QString kYo[] = {QStringLiteral(" с копчёной"), QStringLiteral(" печёный"),
                                  QStringLiteral(" тушёный"), QStringLiteral(" жёлтый")};
    QStringList out;
    out.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = names[i];
        if (i % 40 != 0 && name.size() > 34) {
            const qsizetype space = name.lastIndexOf(u' ', 34);
            if (space > 8) name.truncate(space);
        }
        if (i % 25 == 3)
            name = name.left(name.indexOf(u' ') < 0 ? name.size() : name.indexOf(u' ')) +
                   kYo[(i / 25) % 4];
        out << name;
    }
    return out;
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

// The calorie side, counting the dish lists it is given.
class CountingTarget : public base::ReplyTarget {
public:
    explicit CountingTarget(calorie::CalorieSide& side) : m_side(side) {}
    void form_Bases_Bl(const QString& payload) override { m_side.form_Bases_Bl(payload); }
    void Fill_Dishes(const QString& payload) override {
        m_side.Fill_Dishes(payload);
        ++fills;
    }
    void dishesReplyBegins() override { m_side.dishesReplyBegins(); }
    void receiveComposition(const QString& record) override { m_side.receiveComposition(record); }
    void receiveNorms(const QString& payload) override { m_side.receiveNorms(payload); }
    int fills = 0;

private:
    calorie::CalorieSide& m_side;
};

// The server's side of one loopback connection, in a thread of its own (its
// work is not the client's): it accepts one connection and sends each reply
// it is handed, whole, with blocking writes.
class Peer {
public:
    Peer() {
        const bench::LoopbackListener listener = bench::listenOnLoopback("peer");
        m_listener = listener.socket;
        port = listener.port;
        m_thread = std::thread([this] { run(); });
    }
    ~Peer() {
        send(nullptr);
        m_thread.join();
        ::close(m_listener);
    }
    void send(const QByteArray* bytes) {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(bytes);
        m_wake.notify_one();
    }
    quint16 port = 0;

private:
    void run() {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            const QByteArray* bytes = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            if (bytes == nullptr) break;
            for (qsizetype sent = 0; sent < bytes->size();) {
                const ssize_t n = ::send(connection, bytes->data() + sent,
                                         std::size_t(bytes->size() - sent), MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += n;
            }
        }
        ::close(connection);
    }
    int m_listener = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<const QByteArray*> m_queue;
};

// The program's own socket and receiver over a loopback connection to a peer.
class SocketLink : public link::SocketEvents {
public:
    SocketLink(const link::ReplyServices& services)
        : receiver(socket, services, link::ReceiveBuffer::kMaxPendingBytes,
                   link::ServerReceiver::kBatchTime, app::releaseFreedMemory) {
        socket.setEvents(this);
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.port));
        while (!m_connected) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void onConnect() override { m_connected = true; }
    void onClose() override {}
    void onDataArrival(qint64 bytes) override { receiver.wC_DataArrival(bytes); }
    void onError(qint32, const QString& description) override {
        std::fprintf(stderr, "socket: %s\n", qPrintable(description));
        std::abort();
    }
    Peer peer;
    link::QtSocket socket;
    link::ServerReceiver receiver;

private:
    bool m_connected = false;
};

struct Client {
    Quiet quiet;
    NoSocket socket;
    calorie::CalorieSide side{{quiet, quiet, quiet, quiet}};
    CountingTarget target{side};
    link::ServerReceiver receiver{socket,
                                  {quiet, quiet, target},
                                  link::ReceiveBuffer::kMaxPendingBytes,
                                  link::ServerReceiver::kBatchTime,
                                  app::releaseFreedMemory};
    SocketLink link{{quiet, quiet, target}};
    const QByteArray* loaded = nullptr;

    Client() {
        receiver.receive(reply(QStringLiteral("$BB=Синтетическая база<EB>Супы")));
        settle();
    }
    // Sends the reply over the socket and runs the program until it has filled
    // the list and painted it.
    void reloadThroughSocket(const QByteArray& dishes) {
        const int before = target.fills;
        link.peer.send(&dishes);
        while (target.fills == before) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        settle();
        loaded = &dishes;
    }
    void reload(const QByteArray& dishes) {
        receiver.receive(dishes);
        settle();
        loaded = &dishes;
    }
    void ensureLoaded(const QByteArray& dishes) {
        if (loaded != &dishes) reload(dishes);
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
QByteArray* g_reply = nullptr;  // the long names

// The letter a user types first; no name of either kind starts with it, and
// the first name that holds it lies a few rows down.
const QString kFirstLetter = QStringLiteral("ш");

struct Names {
    const char* kind;  // "short", "long"
    QByteArray reply;
};

void BM_FillDishesFromReply(benchmark::State& state, const Names* names) {
    for (auto _ : state) {
        g_client->reload(names->reply);  // the view gets the list and paints it
        benchmark::DoNotOptimize(g_client->lDishes().ListCount());
    }
    if (g_client->lDishes().ListCount() != kDishes) state.SkipWithError("the list is not full");
}

// What the user waits for: the reply comes off the socket, the list is filled
// and shown, and the first letter typed is answered (the scan, the selection,
// its composition request, the repaint). The focus goes to the list before the
// reply, as when the user waits for it there.
void BM_ReloadToFirstLetter(benchmark::State& state, const Names* names) {
    for (auto _ : state) {
        state.PauseTiming();
        g_client->focusDishes();
        state.ResumeTiming();
        g_client->reloadThroughSocket(names->reply);
        g_client->type(kFirstLetter);
        Client::settle();
    }
    if (g_client->lDishes().ListIndex() < 0) state.SkipWithError("nothing was found");
}

// The first keystroke after a reload alone: nothing of the list's layout may
// be left to it.
void BM_FirstKeyAfterReload(benchmark::State& state, const Names* names) {
    for (auto _ : state) {
        state.PauseTiming();
        g_client->focusDishes();
        g_client->reloadThroughSocket(names->reply);
        state.ResumeTiming();
        g_client->type(kFirstLetter);
        Client::settle();
    }
    if (g_client->lDishes().ListIndex() < 0) state.SkipWithError("nothing was found");
}

// The least work: its own loopback connection, the same reply, the same answer.
class Floor {
public:
    enum class Kind { Names, Text, Index };

    Floor() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_peer.port);
        if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            std::perror("floor");
            std::abort();
        }
        // The code page's bytes, as characters and lower-cased.
        for (int b = 0; b < 256; ++b) {
            m_character[b] = base::cp1251ToUnicode(uchar(b));
            m_lowerByte[b] = uchar(base::unicodeToCp1251(QChar::toLower(m_character[b])));
        }
    }
    ~Floor() { ::close(m_socket); }

    // The row that answers `letter` after the reply; -1 for none.
    int reloadToFirstLetter(const QByteArray& reply, Kind kind, QChar letter) {
        m_peer.send(&reply);
        // Read straight into the buffer's tail until the end marker; the
        // buffer keeps its memory from one reply to the next.
        m_bytes.resize(0);
        qsizetype end = -1;
        while (end < 0) {
            const qsizetype at = m_bytes.size();
            if (m_bytes.capacity() - at < 65536) m_bytes.reserve(2 * m_bytes.capacity() + 65536);
            m_bytes.resize(m_bytes.capacity());
            const ssize_t n =
                ::recv(m_socket, m_bytes.data() + at, std::size_t(m_bytes.size() - at), 0);
            if (n <= 0) std::abort();
            m_bytes.resize(at + n);
            end = QByteArrayView(m_bytes).indexOf(base::kEndMarkerBytes,
                                                  std::max<qsizetype>(at - 2, 0));
        }
        const QByteArrayView payload = QByteArrayView(m_bytes).first(end).sliced(8);  // "$Dishes="
        switch (kind) {
            case Kind::Names:
                return byNames(payload, letter);
            case Kind::Text:
                return byText(payload, letter);
            case Kind::Index:
                return byIndex(payload, letter);
        }
        return -1;
    }

private:
    // One table look-up a byte, into the text's own memory of the last reply.
    void decode(QByteArrayView payload) {
        m_text.resize(payload.size());
        char16_t* out = reinterpret_cast<char16_t*>(m_text.data());
        const uchar* in = reinterpret_cast<const uchar*>(payload.data());
        for (qsizetype i = 0; i < payload.size(); ++i) out[i] = m_character[in[i]];
    }
    int byNames(QByteArrayView payload, QChar letter) {
        decode(payload);
        m_names = QStringList();  // the old list goes
        const QStringView view(m_text);
        for (qsizetype from = 0;;) {
            const qsizetype at = view.indexOf(u"<BL>", from);
            m_names << view.mid(from, at < 0 ? -1 : at - from).toString();
            if (at < 0) break;
            from = at + 4;
        }
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (m_names[i].contains(letter, Qt::CaseInsensitive)) return int(i);
        }
        return -1;
    }
    // Where each name starts: every '<' found sixteen bytes at a time, then
    // "BL>" checked after it.
    void cut() {
        m_starts.clear();
        m_starts.push_back(0);
        const char16_t* text = reinterpret_cast<const char16_t*>(m_text.constData());
        const qsizetype size = m_text.size() - 3;
        const __m128i angle = _mm_set1_epi16('<');
        const auto check = [&](qsizetype at) {
            if (text[at + 1] == u'B' && text[at + 2] == u'L' && text[at + 3] == u'>')
                m_starts.push_back(quint32(at + 4));
        };
        qsizetype i = 0;
        for (; i + 8 <= size; i += 8) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chars, angle)));
                 mask != 0; mask &= mask - 1, mask &= mask - 1) {
                check(i + qsizetype(__builtin_ctz(mask)) / 2);
            }
        }
        for (; i < size; ++i) {
            if (text[i] == u'<') check(i);
        }
    }
    int entryAt(qsizetype position) const {
        return int(std::upper_bound(m_starts.begin(), m_starts.end(), quint32(position)) -
                   m_starts.begin()) -
               1;
    }
    int byText(QByteArrayView payload, QChar letter) {
        decode(payload);
        cut();
        const qsizetype at = QStringView(m_text).indexOf(letter, 0, Qt::CaseInsensitive);
        return at < 0 ? -1 : entryAt(at);
    }
    int byIndex(QByteArrayView payload, QChar letter) {
        decode(payload);
        cut();
        m_lower.resize(std::size_t(payload.size()));
        const uchar* in = reinterpret_cast<const uchar*>(payload.data());
        for (qsizetype i = 0; i < payload.size(); ++i) m_lower[std::size_t(i)] = m_lowerByte[in[i]];
        const uchar code = m_lowerByte[uchar(base::unicodeToCp1251(letter.unicode()))];
        const void* hit = std::memchr(m_lower.data(), code, m_lower.size());
        return hit == nullptr ? -1 : entryAt(static_cast<const uchar*>(hit) - m_lower.data());
    }

    Peer m_peer;
    int m_socket = -1;
    QByteArray m_bytes;
    QStringList m_names;
    QString m_text;
    std::vector<quint32> m_starts;
    std::vector<uchar> m_lower;
    std::array<char16_t, 256> m_character{};
    std::array<uchar, 256> m_lowerByte{};
};

Floor* g_floor = nullptr;

void BM_FloorReloadToFirstLetter(benchmark::State& state, const Names* names, Floor::Kind kind) {
    int row = -1;
    for (auto _ : state) {
        row = g_floor->reloadToFirstLetter(names->reply, kind, kFirstLetter.front());
        benchmark::DoNotOptimize(row);
    }
    if (row < 0) state.SkipWithError("nothing was found");
}

// One keystroke that completes the needle: the scan, the selection (and so the
// composition request) and the repaint. Between keystrokes, untimed, Backspace
// takes the last letter back.
void BM_SearchKeystroke(benchmark::State& state, const Needle& needle) {
    g_client->ensureLoaded(*g_reply);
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
    g_client->ensureLoaded(*g_reply);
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
    g_client->ensureLoaded(*g_reply);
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
    g_client->ensureLoaded(*g_reply);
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
    g_client->ensureLoaded(*g_reply);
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

// Collects the medians of the repeated benchmarks for the table of ratios.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                std::string name = run.run_name.str();
                name = name.substr(0, name.find("/repeats:"));
                medians[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

// The heap in use, mapped blocks included, in bytes.
long heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return long(info.uordblks + info.hblkhd);
}

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app::keepLargeBlocksApart();  // as the program does
    QApplication app(argc, argv);

    std::vector<Needle> needles;
    Names shortSet{"short", {}};
    Names longSet{"long", {}};
    {
        QStringList names = dishNames();
        needles = worstNeedles(names);
        longSet.reply = dishesReply(names);
        shortSet.reply = dishesReply(shortNames(names));
    }
    Client client;
    Floor floor;
    // From here on the peak is that of the loads alone: what making the names
    // and the needles took goes back, and the kernel's peak counter starts anew
    // for each load.
    ::malloc_trim(0);
    for (const Names* names : {&shortSet, &longSet}) {
        client.lDishes().clear();
        Client::settle();
        ::malloc_trim(0);
        const long emptyHeap = heapInUse();
        std::printf(
            "memory (kB) with %d %s names of %.1f characters on average (the reply %ld kB); "
            "before the first load VmRSS %ld\n",
            kDishes, names->kind, double(names->reply.size() - 11) / kDishes - 4,
            long(names->reply.size() / 1024), bench::statusKib("VmRSS:"));
        std::printf("%-10s %12s %12s\n", "load", "peak VmHWM", "then VmRSS");
        for (int load = 1; load <= 7; ++load) {
            bench::resetPeak();
            client.reload(names->reply);
            std::printf("%-10s %12ld %12ld\n",
                        load == 1 ? "first" : qPrintable(QString::number(load)),
                        bench::statusKib("VmHWM:"), bench::statusKib("VmRSS:"));
            std::fflush(stdout);
        }
        std::printf("heap per dish: %.1f bytes\n",
                    double(heapInUse() - emptyHeap) / double(kDishes));
    }
    std::printf("needles (the entry each selects, -1 none):");
    for (const Needle& needle : needles) {
        std::printf("  %s «%s» %d", qPrintable(needle.name), qPrintable(needle.text),
                    needle.expected);
    }
    std::printf("\n");
    std::fflush(stdout);

    g_client = &client;
    g_floor = &floor;
    g_reply = &longSet.reply;
    const std::pair<const char*, Floor::Kind> floors[] = {
        {"names", Floor::Kind::Names}, {"text", Floor::Kind::Text}, {"index", Floor::Kind::Index}};
    for (const Names* names : {&shortSet, &longSet}) {
        const std::string kind = names->kind;
        benchmark::RegisterBenchmark(("BM_ReloadToFirstLetter/client/" + kind).c_str(),
                                     BM_ReloadToFirstLetter, names)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly();
        for (const auto& [name, floorKind] : floors) {
            benchmark::RegisterBenchmark(
                ("BM_ReloadToFirstLetter/floor_" + std::string(name) + "/" + kind).c_str(),
                BM_FloorReloadToFirstLetter, names, floorKind)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(9)
                ->ReportAggregatesOnly();
        }
        benchmark::RegisterBenchmark(("BM_FirstKeyAfterReload/" + kind).c_str(),
                                     BM_FirstKeyAfterReload, names)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly();
        benchmark::RegisterBenchmark(("BM_FillDishesFromReply/" + kind).c_str(),
                                     BM_FillDishesFromReply, names)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly();
    }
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
    // The repetitions of the client and the floors are interleaved at random
    // unless told otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nreload to the first letter, CPU medians (ms), the client over each floor\n");
    std::printf("%-6s %9s %9s %9s %9s %8s %8s %8s\n", "names", "client", "f.names", "f.text",
                "f.index", "/names", "/text", "/index");
    for (const Names* names : {&shortSet, &longSet}) {
        const std::string kind = names->kind;
        const auto median = [&reporter, &kind](const std::string& who) {
            const auto it = reporter.medians.find("BM_ReloadToFirstLetter/" + who + "/" + kind);
            return it == reporter.medians.end() ? 0.0 : it->second;
        };
        const double c = median("client");
        const double n = median("floor_names");
        const double t = median("floor_text");
        const double i = median("floor_index");
        if (c == 0) continue;
        std::printf("%-6s %9.2f %9.2f %9.2f %9.2f %8.2f %8.2f %8.2f\n", names->kind, c, n, t, i,
                    n > 0 ? c / n : 0, t > 0 ? c / t : 0, i > 0 ? c / i : 0);
    }
    return 0;
}
