#include "link/wire/server_receiver.h"

#include <algorithm>

#include "link/base/cp1251.h"
#include "link/wire/reply_routing.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kormilus::link {
namespace {

// A reply this long (a dish list of thousands of names) is followed by handing
// the memory freed on its way back to the system.
constexpr qsizetype kLargeMessageBytes = qsizetype(1) << 20;
// A long reply is decoded in pieces of this size, each given back after.
constexpr qsizetype kDecodedPieceBytes = qsizetype(256) << 10;

// glibc keeps freed heap memory for later allocations, so the resident size
// would stay at the peak that a large reply reached (the text, the old and the
// new list) for the rest of the session.
void releaseFreedMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

}  // namespace

void keepLargeBlocksApart() {
#ifdef __GLIBC__
    ::mallopt(M_MMAP_THRESHOLD, int(kLargeMessageBytes));
#endif
}

void ProcessServerCommand(const ReplyServices& services, QString message) {
    RoutedReply reply = RouteServerReply(std::move(message));
    switch (reply.kind) {
        case ReplyKind::Message:
            services.boxes.message(reply.payload, BoxIcon::Information, BoxButtons::Ok,
                                   kApplicationTitle);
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
                BoxIcon::None, BoxButtons::Ok, kApplicationTitle);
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
                               qsizetype maxPendingBytes)
    : m_socket(socket), m_services(services), m_buffer(maxPendingBytes) {}

void ServerReceiver::wC_DataArrival(qint64 /*bytesTotal*/) {
    // The socket's copy of the bytes is gone before anything is dispatched, so
    // that a reply of megabytes is held once, in the buffer.
    m_buffer.append(m_socket.GetData());
    dispatchComplete();
}

void ServerReceiver::receive(QByteArrayView data) {
    m_buffer.append(data);
    dispatchComplete();
}

void ServerReceiver::dispatchComplete() {
    QByteArrayView bytes;
    for (;;) {
        switch (m_buffer.takeFrame(bytes)) {
            case ReceiveBuffer::Frame::Incomplete:
                return;
            case ReceiveBuffer::Frame::Overlong:
                m_services.log.AddToLog(kOverlongDroppedLine);
                break;
            case ReceiveBuffer::Frame::Message: {
                // Decoded before the dispatch: a nested arrival may move the buffer.
                const bool large = bytes.size() >= kLargeMessageBytes;
                // The old dish list goes before the new one's text is decoded;
                // for a long reply its memory goes back to the system too, so
                // that where the new list lands in the heap does not matter.
                const QString head =
                    decodeCp1251(bytes.first(std::min(bytes.size(), kReplyKindHeadChars)));
                if (ReplyKindOf(head) == ReplyKind::Dishes) {
                    m_services.target.dishesReplyBegins();
                    if (large) releaseFreedMemory();
                }
                QString message;
                if (large) {
                    // A long reply's bytes go back piece by piece as they are
                    // decoded, so that they and the text (twice their size) do not
                    // both live in full; the dispatch then builds lists of
                    // megabytes on the text alone.
                    message = decodeCp1251(bytes, kDecodedPieceBytes, [this](QByteArrayView piece) {
                        m_buffer.discardTaken(piece);
                    });
                    m_buffer.releaseTaken();
                } else {
                    message = decodeCp1251(bytes);
                }
                ProcessServerCommand(m_services, std::move(message));
                if (large) {
                    releaseFreedMemory();
                }
                break;
            }
        }
    }
}

}  // namespace kormilus::link
