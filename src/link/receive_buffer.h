#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "link/byte_store.h"

namespace kormilus::link {

// What the server has sent and no end marker has closed yet, kept as the bytes
// came: one Windows-1251 byte is one character and only the byte 0xA5 stands for
// "Ґ", so cutting the bytes at 0x3C 0xA5 0x3E cuts the text at "<Ґ>" exactly,
// and each complete message is decoded once.
//
// The search is linear: it resumes where the previous one stopped (less the two
// bytes that may begin a marker), and consumed messages are not moved out of the
// buffer one by one; the front is cut away only when the next arrival comes.
//
// It is bounded: marker-less data beyond kMaxPendingBytes is dropped together with
// everything up to the next marker, and framing goes on after that marker. A
// message for which the system refuses the memory goes the same way, whatever
// its length. Nothing else is ever dropped.
//
// The buffer belongs to the main window, not to the socket: what a lost
// connection left in it is joined to the first data of the next connection.
class ReceiveBuffer {
public:
    // A message of up to this many bytes (without its marker) is always kept.
    static constexpr qsizetype kMaxPendingBytes = qsizetype(64) * 1024 * 1024;

    enum class Frame {
        Incomplete,  // no complete message is waiting
        Message,     // a message was taken off the front
        Overlong,    // marker-less data passed the limit and is being dropped
    };

    explicit ReceiveBuffer(qsizetype maxPendingBytes = kMaxPendingBytes);

    void append(QByteArrayView data);

    // The connection that sent the bytes so far has ended. A message being
    // dropped ends with it, and so does an unfinished one that has passed the
    // bound; an unfinished message within the bound stays and is joined to the
    // next connection's data. True when that cut off a message that passed the
    // bound unnoticed so far (it deserves the log line of a dropped message).
    bool endConnection();

    // Takes the next complete message, without its marker, off the front. The view
    // is valid until the next append(); a caller that may be re-entered (a modal
    // box inside the dispatch) decodes or copies it before dispatching it.
    // Overlong is returned once for each dropped message, when the limit is passed.
    Frame takeFrame(QByteArrayView& message);

    // The bytes not yet taken. After takeFrame() has returned Incomplete they hold
    // no complete marker.
    QByteArrayView pending() const {
        return QByteArrayView(m_data.data() + m_head, size() - m_head);
    }
    bool isDroppingOverlong() const { return m_dropping; }

    // Cuts away what was taken and gives back the memory of a long message
    // beyond what everyday traffic needs. Views that takeFrame() gave are
    // invalid afterwards. append() does the same by itself.
    void releaseTaken();
    // The bytes of a view that takeFrame() gave, once decoded, are not read
    // again: their memory may go back before the whole message is done with.
    // The view must not be read afterwards.
    void discardTaken(QByteArrayView taken);
    // The memory held, for the benchmarks and the tests.
    std::size_t capacity() const { return m_data.capacity(); }

private:
    qsizetype size() const { return qsizetype(m_data.size()); }
    // The position of the first marker at or after m_scanFrom, or -1.
    qsizetype findMarker() const;
    // Drops the pending bytes but the last two, which may begin a marker.
    void dropPendingButTail();
    // The end of the last marker among the pending bytes, or -1.
    qsizetype endOfLastMarker() const;

    ByteStore m_data;
    qsizetype m_head = 0;      // start of the bytes not yet taken
    qsizetype m_scanFrom = 0;  // no marker starts in [m_head, m_scanFrom)
    qsizetype m_maxPending;
    bool m_dropping = false;  // discarding up to the next marker
    // The start of a message given up for want of memory, until takeFrame()
    // reaches it; -1 when there is none.
    qsizetype m_refusedAt = -1;
};

}  // namespace kormilus::link
