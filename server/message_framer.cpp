#include "message_framer.h"

#include "base/protocol.h"

namespace kormilus::server {

bool MessageFramer::append(QByteArrayView bytes, QList<QByteArray>& out) {
    m_buffer.append(bytes);
    qsizetype start = 0;  // front of the first unfinished request
    // A marker may have begun in the last two bytes already searched.
    qsizetype from = std::max<qsizetype>(0, m_searched - (base::kEndMarkerBytes.size() - 1));
    for (;;) {
        const qsizetype at = QByteArrayView(m_buffer).indexOf(base::kEndMarkerBytes, from);
        if (at < 0) {
            break;
        }
        out.append(m_buffer.mid(start, at - start));
        start = at + base::kEndMarkerBytes.size();
        from = start;
    }
    m_buffer.remove(0, start);
    m_searched = m_buffer.size();
    return m_buffer.size() <= m_limit;
}

}  // namespace kormilus::server
