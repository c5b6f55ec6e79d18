// Arbitrary bytes in arbitrary segments through the receive handler: framing,
// decoding and routing, with boxes that take the next arrival while they are
// open (as a modal box's nested event loop does), and connections that end
// between segments. A segment may repeat its bytes many times, so that short
// inputs make messages of megabytes: the buffer's store becomes a mapping of its
// own, grows, gives pages back and shrinks again. Checked against a plain
// reference that searches its buffer from its first untaken byte every time:
//   - every complete message is dispatched once, in order, to the right place;
//   - an over-long message is dropped as the bound says, with one log line, and
//     one being dropped ends with its connection;
//   - after an arrival returns, the buffer holds no complete marker and no more
//     marker-less data than the bound.
#include <fuzzer/FuzzedDataProvider.h>

#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "link/server_receiver.h"
#include "support/recorders.h"

namespace {

using namespace kormilus::base;
using namespace kormilus::link;
using kormilus::testing::RecordingReplies;

struct Segment {
    std::string bytes;
    bool nestInBox;             // delivered inside the box that comes before it
    bool connectionEndsBefore;  // when delivered from the top
};

const std::string kMarker("<\xA5>", 3);
// Runs of dispatches never return to the event loop here (there is none), so
// every arrival is dispatched to its end, as the reference does.
constexpr std::chrono::microseconds kNoBatchEnd = std::chrono::hours(1);
const QString kNoNorms = QStringLiteral(
    "На сервере нет базы физиологических норм! \r"
    "Обновите программу, чтобы использовать эту функцию.");

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The socket, the boxes, the log and the calorie side in one recorder.
class Harness : public Socket, public Boxes, public ServerLog, public RecordingReplies {
public:
    Harness(const std::vector<Segment>& segments, qsizetype limit)
        : RecordingReplies(actions),
          m_segments(segments),
          m_limit(limit),
          m_receiver(*this, {*this, *this, *this}, limit, kNoBatchEnd) {}

    void run() {
        while (m_next < m_segments.size()) {
            if (m_segments[m_next].connectionEndsBefore) {
                m_receiver.connectionEnded();
            }
            deliverNext();
        }
    }

    QStringList actions;

    // Socket
    void Connect(const QString&, const QString&) override {}
    void Close() override {}
    SendResult SendData(const QString&) override { return {}; }
    QByteArray GetData() override { return std::exchange(m_waiting, QByteArray()); }
    int State() const override { return kStateConnected; }
    QString LocalIP() const override { return QString(); }

    // Boxes: an open box lets the next arrival in.
    BoxAnswer message(const QString& text, BoxIcon, BoxButtons, const QString&) override {
        actions << QStringLiteral("box:") + text;
        if (m_next < m_segments.size() && m_segments[m_next].nestInBox) {
            deliverNext();
        }
        return BoxAnswer::Ok;
    }
    QString input(const QString&, const QString&) override { return QString(); }

    void AddToLog(const QString& line) override { actions << QStringLiteral("log:") + line; }

private:
    void deliverNext() {
        const std::string& segment = m_segments[m_next++].bytes;
        m_waiting.append(segment.data(), qsizetype(segment.size()));
        m_receiver.wC_DataArrival(m_waiting.size());
        if (m_receiver.dispatchPending()) {
            return;  // boxes are open to the depth bound: the messages wait
        }
        const QByteArrayView pending = m_receiver.buffer().pending();
        // The newest bytes, where a marker missed would be: a long message under
        // way is not searched again after every segment.
        check(!pending.last(std::min<qsizetype>(pending.size(), 64 * 1024))
                   .contains(QByteArrayView(kMarker.data(), 3)));
        check(pending.size() - 2 <= m_limit);
    }

    const std::vector<Segment>& m_segments;
    std::size_t m_next = 0;
    qsizetype m_limit;
    QByteArray m_waiting;
    ServerReceiver m_receiver;
};

// What one message must lead to, by the reply table, told with Qt's own
// case-insensitive comparison. True when it shows a box.
bool expectActions(const QString& message, QStringList& actions) {
    const auto starts = [&](const char16_t* prefix) {
        return message.startsWith(QStringView(prefix), Qt::CaseInsensitive);
    };
    if (starts(u"$Mess=")) {
        actions << QStringLiteral("box:") + message.mid(6);
        return true;
    }
    if (starts(u"$BB=")) {
        actions << QStringLiteral("bases:") + message.mid(4);
    } else if (starts(u"$HSDishes=")) {
        actions << QStringLiteral("log:Получили ХС рецептуры... ");
        actions << QStringLiteral("composition:") + message.mid(10);
    } else if (starts(u"$Dishes=")) {
        actions << QStringLiteral("dishes:") + message.mid(8);
    } else if (message.compare(u"$No_Fiz_NormDB", Qt::CaseInsensitive) == 0) {
        actions << QStringLiteral("box:") + kNoNorms;
        return true;
    } else if (starts(u"$Man_Norm=")) {
        actions << QStringLiteral("norms:") + message.mid(10);
    } else if (starts(u"$Girl_Norm=")) {
        actions << QStringLiteral("norms:") + message.mid(11);
    } else {
        actions << QStringLiteral("log:Неизвестная команда сервера: ") + message;
    }
    return false;
}

// The receive handler as plainly as it can be written: the buffer is searched
// from its front every time, an open box lets the next arrival in just as the
// harness does, and boxes nest no deeper than the bound: past it an arrival
// waits in the socket until a box closes.
class Reference {
public:
    Reference(const std::vector<Segment>& segments, qsizetype limit)
        : m_segments(segments), m_limit(limit) {}

    QStringList run() {
        while (m_next < m_segments.size()) {
            if (m_segments[m_next].connectionEndsBefore) {
                endConnection();
            }
            deliverNext();
        }
        return m_actions;
    }

private:
    // The unfinished message at the end goes when it is being dropped or has
    // passed the bound; complete ones in front wait for their dispatch.
    void endConnection() {
        m_buffer.erase(0, m_front);
        m_front = 0;
        m_buffer += m_socket;
        m_socket.clear();
        const std::size_t last = m_buffer.rfind(kMarker);
        const std::size_t tail = last == std::string::npos ? 0 : last + kMarker.size();
        const bool dropping = last == std::string::npos && m_dropping;
        if (!dropping && qsizetype(m_buffer.size() - tail) > m_limit) {
            m_actions << QStringLiteral("log:") + kOverlongDroppedLine;
        } else if (!dropping) {
            return;
        }
        m_buffer.erase(tail);
        if (last == std::string::npos) m_dropping = false;
    }

    void deliverNext() {
        m_socket += m_segments[m_next++].bytes;
        if (m_depth < ServerReceiver::kMaxNestedDispatches) {
            dispatch();
        }
    }

    void dispatch() {
        for (;;) {
            const std::size_t at = m_buffer.find(kMarker, m_front);
            if (at == std::string::npos) {
                // Taken messages leave the front only here, so that a long run of
                // them is not moved once for each.
                m_buffer.erase(0, m_front);
                m_front = 0;
                // The last two bytes may begin a marker and are never counted or dropped.
                const qsizetype counted = qsizetype(m_buffer.size()) - 2;
                if (!m_dropping && counted > m_limit) {
                    m_actions << QStringLiteral("log:") + kOverlongDroppedLine;
                    m_dropping = true;
                }
                if (m_dropping && counted > 0) {
                    m_buffer.erase(0, std::size_t(counted));
                }
                if (m_socket.empty()) {
                    return;
                }
                m_buffer += m_socket;
                m_socket.clear();
                continue;
            }
            const bool dropped = m_dropping;
            m_dropping = false;
            const std::string message = m_buffer.substr(m_front, at - m_front);
            m_front = at + kMarker.size();
            if (!dropped &&
                expectActions(
                    decodeCp1251(QByteArrayView(message.data(), qsizetype(message.size()))),
                    m_actions) &&
                m_next < m_segments.size() && m_segments[m_next].nestInBox) {
                ++m_depth;
                deliverNext();
                --m_depth;
            }
        }
    }

    const std::vector<Segment>& m_segments;
    qsizetype m_limit;
    std::size_t m_next = 0;
    int m_depth = 0;
    std::string m_socket;  // arrived, not yet taken
    std::string m_buffer;
    std::size_t m_front = 0;  // the messages before it are taken
    bool m_dropping = false;
    QStringList m_actions;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const qsizetype limit =
        input.ConsumeBool() ? input.ConsumeIntegralInRange<qsizetype>(0, 80) : 64 * 1024 * 1024;
    // One input in four may build long messages: they cost far more to check.
    const bool longMessages = input.ConsumeIntegralInRange<int>(0, 3) == 0;
    std::vector<Segment> segments;
    std::size_t total = 0;
    while (input.remaining_bytes() > 0 && segments.size() < 4096) {
        const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 96);
        const bool nestInBox = input.ConsumeBool();
        const bool connectionEndsBefore = input.ConsumeBool() && input.ConsumeBool();
        // Now and then a piece repeated into a megabyte or more (at most 1.25 MiB in
        // all: enough for the long-message path, and the memory of checking stays
        // well inside the fuzzer's limit).
        const std::size_t repeat =
            longMessages && input.ConsumeIntegralInRange<int>(0, 15) == 0
                ? input.ConsumeIntegralInRange<std::size_t>(1, std::size_t(1) << 18)
                : 1;
        const std::string piece = input.ConsumeBytesAsString(length);
        std::string bytes;
        for (std::size_t i = 0; i < repeat && total + bytes.size() + piece.size() <= (5u << 18);
             ++i) {
            bytes += piece;
        }
        total += bytes.size();
        segments.push_back({std::move(bytes), nestInBox, connectionEndsBefore});
    }
    Harness harness(segments, limit);
    harness.run();
    check(harness.actions == Reference(segments, limit).run());
    return 0;
}
