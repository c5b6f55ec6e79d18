#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace kormilus::server {

// Cuts one client's byte stream into requests at the end marker 0x3C 0xA5 0x3E.
// The bytes are framed before decoding: in Windows-1251 one byte is one
// character and only 0xA5 stands for "Ґ", so this is the same as framing the
// text. The search resumes where it stopped, so an arrival costs its own
// length, not the length of the buffer.
class MessageFramer {
public:
    // A client that sends this much without a marker is not speaking the
    // protocol (requests are a few hundred bytes).
    static constexpr qsizetype kDefaultLimit = 4 * 1024 * 1024;

    explicit MessageFramer(qsizetype limit = kDefaultLimit) : m_limit(limit) {}

    // Appends an arrival and returns the requests it completed, in order and
    // without their markers (possibly empty ones). Returns false, keeping the
    // completed requests in `out`, once the unfinished rest exceeds the limit;
    // the framer is then of no further use.
    bool append(QByteArrayView bytes, QList<QByteArray>& out);

    qsizetype pending() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    qsizetype m_searched = 0;  // bytes of m_buffer known to hold no whole marker
    qsizetype m_limit;
};

}  // namespace kormilus::server
