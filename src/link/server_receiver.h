#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

#include "base/boxes.h"
#include "base/services.h"
#include "link/receive_buffer.h"
#include "link/reply_routing.h"
#include "link/socket.h"

namespace kormilus::link {

// The log line written when marker-less data passes the buffer's limit.
inline const QString kOverlongDroppedLine =
    QStringLiteral("Отброшено слишком длинное сообщение сервера");

// What the dispatcher acts on.
struct ReplyServices {
    base::Boxes& boxes;
    base::ServerLog& log;
    base::ReplyTarget& target;
};

// Dispatches one complete message, given without its end marker: routes it by its
// prefix and carries out the action (a box, a log line, or the calorie side).
void ProcessServerCommand(const ReplyServices& services, QString message);
// The same for a message already told by its head.
void ProcessServerCommand(const ReplyServices& services, RoutedReply reply);

// The receive handler of the main window: it owns ReceiveBuffer, which outlives
// every connection of the socket.
//
// Re-entrant: a message leaves the buffer before it is dispatched, so a call made
// while a box of an earlier dispatch is open (its nested event loop delivers the
// next arrival) appends its data and dispatches what is complete, and the outer
// call then goes on with what the buffer holds. No message is dispatched twice or
// skipped, and messages are taken up in the order of arrival.
//
// A box's nested loop goes on with what is already in the buffer, not only with
// new arrivals: before each dispatch a call that resumes the dispatch is queued,
// and the loop of a box that the dispatch opens runs it. Without it, the replies
// that came in the same read as a box-opening reply would wait for the box to be
// closed.
//
// Three bounds keep a hostile server from the stack, the window and the memory:
//   - at most kMaxNestedDispatches dispatches run inside one another; past that
//     depth the next reply waits, in its place, until a box closes;
//   - one run of dispatches lasts about batchTime, then it returns to the event
//     loop (input, painting) and the queued call goes on with the next message;
//   - new bytes are taken from the socket only when the buffer holds no complete
//     message, so while messages wait the socket's own bound holds the server
//     back, and the buffer keeps at most one unfinished message besides a read.
class ServerReceiver {
public:
    // Each level costs the stack of a modal box's event loop (a few KiB, more
    // under the sanitizers); 64 of them stay far below the main thread's 8 MiB.
    static constexpr int kMaxNestedDispatches = 64;
    // Short beside what a person notices as a stall of input (about 100 ms).
    static constexpr std::chrono::microseconds kBatchTime{8000};
    // A reply this long (a dish list of thousands of names) is decoded piece by
    // piece, and afterLargeReply runs once it has been dispatched.
    static constexpr qsizetype kLargeMessageBytes = qsizetype(1) << 20;

    // afterLargeReply: where the program gives the memory a long reply freed
    // back to the system; empty, nothing runs.
    ServerReceiver(Socket& socket, const ReplyServices& services,
                   qsizetype maxPendingBytes = ReceiveBuffer::kMaxPendingBytes,
                   std::chrono::microseconds batchTime = kBatchTime,
                   std::function<void()> afterLargeReply = {});

    // The data-arrival handler of wC; the byte count is not used.
    void wC_DataArrival(qint64 bytesTotal = 0);

    // Appends received bytes and dispatches the complete messages.
    void receive(QByteArrayView data);

    // The connection the bytes came over has ended (closed, lost, abandoned).
    // What it sent is taken from the socket first. A message being dropped
    // because it passed the bound ends here, so the first reply of the next
    // connection is framed on its own; an unfinished message that is kept
    // joins the first data of the next connection, as always.
    void connectionEnded();

    // True while complete messages wait for their turn: a run of dispatches
    // returned to the event loop, or boxes are open to the depth bound.
    bool dispatchPending() const { return m_pending; }

    const ReceiveBuffer& buffer() const { return m_buffer; }

private:
    void dispatchComplete();
    void dispatchMessage(QByteArrayView bytes);
    void queueResume();

    Socket& m_socket;
    ReplyServices m_services;
    ReceiveBuffer m_buffer;
    std::chrono::microseconds m_batchTime;
    std::function<void()> m_afterLargeReply;
    QObject m_resumeContext;  // queued resumes die with the receiver
    int m_depth = 0;          // dispatches under way, one inside another
    bool m_resumeQueued = false;
    bool m_pending = false;
};

}  // namespace kormilus::link
