#include "link/server_receiver.h"

#include <algorithm>

#include "base/cp1251.h"

namespace kormilus::link {
namespace {

// A long reply is decoded in pieces of this size, each given back after.
constexpr qsizetype kDecodedPieceBytes = qsizetype(256) << 10;

}  // namespace

void ProcessServerCommand(const ReplyServices& services, QString message) {
    ProcessServerCommand(services, RouteServerReply(std::move(message)));
}

void ProcessServerCommand(const ReplyServices& services, RoutedReply reply) {
    switch (reply.kind) {
        case ReplyKind::Message:
            services.boxes.message(reply.payload, base::BoxIcon::Information, base::BoxButtons::Ok,
                                   base::kApplicationTitle);
            break;
        case ReplyKind::Bases:
            services.target.form_Bases_Bl(reply.payload);
            break;
        case ReplyKind::Composition:
            // The line comes first, even when the record is empty.
            services.log.AddToLog(QStringLiteral("Получили ХС рецептуры... "));
            services.target.receiveComposition(reply.payload);
            break;
        case ReplyKind::Dishes:
            services.target.Fill_Dishes(reply.payload);
            break;
        case ReplyKind::NoNormsDatabase:
            services.boxes.message(
                QStringLiteral("На сервере нет базы физиологических норм! \r"
                               "Обновите программу, чтобы использовать эту функцию."),
                base::BoxIcon::None, base::BoxButtons::Ok, base::kApplicationTitle);
            break;
        case ReplyKind::ManNorms:
        case ReplyKind::GirlNorms:
            // Which sex the table belongs to is not kept: the calorie window goes by
            // its own check boxes.
            services.target.receiveNorms(reply.payload);
            break;
        case ReplyKind::Unknown:
            services.log.AddToLog(QStringLiteral("Неизвестная команда сервера: ") + reply.payload);
            break;
    }
}

ServerReceiver::ServerReceiver(Socket& socket, const ReplyServices& services,
                               qsizetype maxPendingBytes, std::chrono::microseconds batchTime,
                               std::function<void()> afterLargeReply)
    : m_socket(socket),
      m_services(services),
      m_buffer(maxPendingBytes),
      m_batchTime(batchTime),
      m_afterLargeReply(std::move(afterLargeReply)) {}

void ServerReceiver::wC_DataArrival(qint64 /*bytesTotal*/) {
    // The bytes are taken from the socket once the buffer holds no complete
    // message, so that a reply of megabytes is held once, in the buffer.
    dispatchComplete();
}

void ServerReceiver::receive(QByteArrayView data) {
    m_buffer.append(data);
    dispatchComplete();
}

void ServerReceiver::connectionEnded() {
    for (QByteArray data = m_socket.GetData(); !data.isEmpty(); data = m_socket.GetData()) {
        m_buffer.append(data);
    }
    if (m_buffer.endConnection()) {
        m_services.log.AddToLog(kOverlongDroppedLine);
    }
    queueResume();
}

void ServerReceiver::queueResume() {
    if (m_resumeQueued) {
        return;
    }
    m_resumeQueued = true;
    QMetaObject::invokeMethod(
        &m_resumeContext,
        [this] {
            m_resumeQueued = false;
            dispatchComplete();
        },
        Qt::QueuedConnection);
}

void ServerReceiver::dispatchComplete() {
    if (m_depth >= kMaxNestedDispatches) {
        // The next reply waits in the buffer; the dispatch that returns when a
        // box closes goes on with it.
        m_pending = true;
        return;
    }
    const auto until = std::chrono::steady_clock::now() + m_batchTime;
    QByteArrayView bytes;
    for (;;) {
        switch (m_buffer.takeFrame(bytes)) {
            case ReceiveBuffer::Frame::Incomplete: {
                const QByteArray data = m_socket.GetData();
                if (data.isEmpty()) {
                    m_pending = false;
                    return;
                }
                m_buffer.append(data);
                break;
            }
            case ReceiveBuffer::Frame::Overlong:
                m_services.log.AddToLog(kOverlongDroppedLine);
                break;
            case ReceiveBuffer::Frame::Message:
                dispatchMessage(bytes);
                if (std::chrono::steady_clock::now() >= until) {
                    m_pending = true;
                    queueResume();
                    return;
                }
                break;
        }
    }
}

void ServerReceiver::dispatchMessage(QByteArrayView bytes) {
    // Decoded before the dispatch: a nested arrival may move the buffer.
    const bool large = bytes.size() >= kLargeMessageBytes;
    // The kind is told once, from the head. The old dish list goes before the
    // new one's text is decoded, which takes its place.
    const ReplyHead head =
        ClassifyReply(base::decodeCp1251(bytes.first(std::min(bytes.size(), kReplyKindHeadChars))));
    if (head.kind == ReplyKind::Dishes) m_services.target.dishesReplyBegins();
    QString message;
    if (large) {
        // A long reply's bytes go back piece by piece as they are decoded, so
        // that they and the text (twice their size) do not both live in full;
        // the dispatch then builds lists of megabytes on the text alone.
        message = base::decodeCp1251(bytes, kDecodedPieceBytes, [this](QByteArrayView piece) {
            m_buffer.discardTaken(piece);
        });
        m_buffer.releaseTaken();
    } else {
        message = base::decodeCp1251(bytes);
    }
    // If the dispatch opens a box, its event loop runs this call and goes on
    // with the messages behind this one.
    queueResume();
    struct Level {
        int& depth;
        explicit Level(int& d) : depth(++d) {}
        ~Level() { --depth; }
    } level(m_depth);
    ProcessServerCommand(m_services, RoutedAs(head, std::move(message)));
    if (large && m_afterLargeReply) {
        m_afterLargeReply();
    }
}

}  // namespace kormilus::link
