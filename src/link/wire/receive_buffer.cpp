#include "link/wire/receive_buffer.h"

#include <string.h>  // memrchr
#include <algorithm>
#include <cstring>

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
    m_data.append(data.data(), std::size_t(data.size()));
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
    const qsizetype tail = endOfLastMarker();
    if (tail < 0) {
        // The whole of the pending bytes is one unfinished message.
        const bool passed = !m_dropping && size() - m_head > m_maxPending;
        if (m_dropping || passed) {
            m_head = size();
            m_scanFrom = m_head;
            m_dropping = false;
        }
        return passed;
    }
    // Complete messages wait in front; the bytes behind the last marker are the
    // unfinished one.
    if (size() - tail > m_maxPending) {
        m_data.truncate(std::size_t(tail));
        return true;
    }
    return false;
}

void ReceiveBuffer::dropPendingButTail() {
    m_head = std::max(m_head, size() - 2);
    m_scanFrom = m_head;
}

ReceiveBuffer::Frame ReceiveBuffer::takeFrame(QByteArrayView& message) {
    for (;;) {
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
