#include "link/receive_buffer.h"

#include <string.h>  // memrchr
#include <algorithm>
#include <cstring>
#include <new>

namespace kormilus::link {
namespace {

// The buffer keeps up to this much memory between messages, which holds the
// everyday replies; what a long message needed beyond it goes back once that
// message is taken.
constexpr std::size_t kKeptCapacity = std::size_t(256) << 10;

}  // namespace

ReceiveBuffer::ReceiveBuffer(qsizetype maxPendingBytes) : m_maxPending(maxPendingBytes) {}

void ReceiveBuffer::releaseTaken() {
    if (m_head > 0) {
        // What moves is the unfinished tail, which began in the last arrival; a
        // long message under way stays at the front unmoved.
        m_data.eraseFront(std::size_t(m_head));
        m_scanFrom -= m_head;
        if (m_refusedAt >= 0) m_refusedAt -= m_head;
        m_head = 0;
    }
    if (m_data.capacity() > kKeptCapacity && m_data.size() < m_data.capacity() / 16) {
        m_data.shrinkTo(kKeptCapacity);
    }
}

void ReceiveBuffer::discardTaken(QByteArrayView taken) {
    const char* base = m_data.data();
    if (taken.isEmpty() || taken.data() < base || taken.data() + taken.size() > base + m_head) {
        return;  // not bytes this buffer has handed out and left behind
    }
    m_data.discard(std::size_t(taken.data() - base), std::size_t(taken.size()));
}

void ReceiveBuffer::append(QByteArrayView data) {
    if (data.isEmpty()) {
        return;
    }
    if (m_head > 0) {
        releaseTaken();
    }
    try {
        m_data.append(data.data(), std::size_t(data.size()));
        return;
    } catch (const std::bad_alloc&) {
    }
    // No memory for the unfinished message: it is dropped as one past the bound
    // is, and the complete messages in front of it stay.
    const qsizetype tail = std::max(endOfLastMarker(), m_head);
    m_data.truncate(std::size_t(tail));
    m_scanFrom = std::min(m_scanFrom, tail);
    if (!m_dropping && m_refusedAt < 0) {
        m_refusedAt = tail;
    }
    try {
        m_data.shrinkTo(kKeptCapacity);
        // What came continues the dropped message up to its marker.
        m_data.append(data.data(), std::size_t(data.size()));
    } catch (const std::bad_alloc&) {
        // Not even that fits: it goes too.
    }
}

qsizetype ReceiveBuffer::findMarker() const {
    // Look for the middle byte: '<' begins every field separator of the payloads,
    // while 0xA5 ("Ґ") hardly occurs outside the marker.
    const char* base = m_data.data();
    const qsizetype end = size();
    qsizetype from = m_scanFrom + 1;
    while (from + 1 < end) {
        const void* hit = std::memchr(base + from, 0xA5, std::size_t(end - 1 - from));
        if (hit == nullptr) {
            return -1;
        }
        const qsizetype at = static_cast<const char*>(hit) - base;
        if (base[at - 1] == '<' && base[at + 1] == '>') {
            return at - 1;
        }
        from = at + 1;
    }
    return -1;
}

qsizetype ReceiveBuffer::endOfLastMarker() const {
    const char* base = m_data.data();
    // No marker starts before m_scanFrom.
    const qsizetype first = m_scanFrom;
    for (qsizetype end = size(); end - first >= 3;) {
        const void* hit = ::memrchr(base + first + 1, 0xA5, std::size_t(end - 1 - (first + 1)));
        if (hit == nullptr) {
            return -1;
        }
        const qsizetype at = static_cast<const char*>(hit) - base;
        if (base[at - 1] == '<' && base[at + 1] == '>') {
            return at + 2;
        }
        end = at + 1;
    }
    return -1;
}

bool ReceiveBuffer::endConnection() {
    const qsizetype tail = std::max(endOfLastMarker(), m_head);
    // A message refused its memory and not closed yet is at the tail.
    const bool refused = m_refusedAt >= 0 && m_refusedAt >= tail;
    if (refused) {
        m_refusedAt = -1;
    }
    const bool dropping = tail == m_head && m_dropping;
    const bool passed = !dropping && (refused || size() - tail > m_maxPending);
    if (dropping || passed) {
        m_data.truncate(std::size_t(tail));
        m_scanFrom = std::min(m_scanFrom, tail);
        if (tail == m_head) {
            m_dropping = false;
        }
    }
    return passed;
}

void ReceiveBuffer::dropPendingButTail() {
    m_head = std::max(m_head, size() - 2);
    m_scanFrom = m_head;
}

ReceiveBuffer::Frame ReceiveBuffer::takeFrame(QByteArrayView& message) {
    for (;;) {
        if (m_refusedAt >= 0 && m_head >= m_refusedAt) {
            // The messages in front are taken; the refused one is dropped now.
            m_refusedAt = -1;
            m_dropping = true;
            m_scanFrom = std::max(m_scanFrom, m_head);
            return Frame::Overlong;
        }
        const qsizetype at = findMarker();
        if (at < 0) {
            // No marker starts before the last two bytes; the next search begins there.
            m_scanFrom = std::max(m_head, size() - 2);
            if (m_dropping) {
                dropPendingButTail();
                return Frame::Incomplete;
            }
            if (m_scanFrom - m_head > m_maxPending) {
                m_dropping = true;
                dropPendingButTail();
                return Frame::Overlong;
            }
            return Frame::Incomplete;
        }
        const qsizetype start = m_head;
        m_head = at + 3;
        m_scanFrom = m_head;
        if (m_dropping) {
            // The marker closes the message whose front was dropped.
            m_dropping = false;
            continue;
        }
        message = QByteArrayView(m_data.data() + start, at - start);
        return Frame::Message;
    }
}

}  // namespace kormilus::link
