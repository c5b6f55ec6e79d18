#pragma once

#include <QString>

#include "link/base/boxes.h"
#include "link/base/services.h"
#include "link/wire/receive_buffer.h"
#include "link/wire/socket.h"

namespace kormilus::link {

// The log line written when marker-less data passes the buffer's limit.
inline const QString kOverlongDroppedLine =
    QStringLiteral("Отброшено слишком длинное сообщение сервера");

// What the dispatcher acts on.
struct ReplyServices {
    Boxes& boxes;
    ServerLog& log;
    ReplyTarget& target;
};

// Called once at the start of the program (and of the benchmarks that stand
// for it): every heap block of a MiB or more gets a mapping of its own, so that
// freeing a long reply's text or a large list's search text gives its memory
// back at once. Otherwise glibc raises that bound as it frees such blocks and
// later ones come from the heap, where they stay at the peak of a reload.
void keepLargeBlocksApart();

// Dispatches one complete message, given without its end marker: routes it by its
// prefix and carries out the action (a box, a log line, or the calorie side).
void ProcessServerCommand(const ReplyServices& services, QString message);

// The receive handler of the main window: it owns ReceiveBuffer, which outlives
// every connection of the socket.
//
// Re-entrant: a message leaves the buffer before it is dispatched, so a call made
// while a box of an earlier dispatch is open (its nested event loop delivers the
// next arrival) appends its data and dispatches what is complete, and the outer
// call then goes on with what the buffer holds. No message is dispatched twice or
// skipped, and messages are taken up in the order of arrival.
class ServerReceiver {
public:
    ServerReceiver(Socket& socket, const ReplyServices& services,
                   qsizetype maxPendingBytes = ReceiveBuffer::kMaxPendingBytes);

    // The data-arrival handler of wC; the byte count is not used.
    void wC_DataArrival(qint64 bytesTotal = 0);

    // Appends received bytes and dispatches every complete message.
    void receive(QByteArrayView data);

    const ReceiveBuffer& buffer() const { return m_buffer; }

private:
    void dispatchComplete();

    Socket& m_socket;
    ReplyServices m_services;
    ReceiveBuffer m_buffer;
};

}  // namespace kormilus::link
