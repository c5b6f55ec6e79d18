#include "link/wire/receive_buffer.h"

#include <algorithm>
#include <cstring>

namespace kormilus::link {
namespace {

// The buffer keeps the memory it grew to up to the bound, so that a run of long
// messages does not have fresh pages faulted in for every one; beyond the bound
// a buffer that has become nearly empty gives its memory back.
constexpr std::size_t kKeptCapacity = std::size_t(ReceiveBuffer::kMaxPendingBytes);

}  // namespace

ReceiveBuffer::ReceiveBuffer(qsizetype maxPendingBytes) : m_maxPending(maxPendingBytes) {}

void ReceiveBuffer::append(QByteArrayView data) {
    if (data.isEmpty()) {
        return;
    }
    if (m_head > 0) {
        // Cut away what was taken. What moves is the unfinished tail, which began in
        // the last arrival; a long message under way stays at the front unmoved.
        const qsizetype rest = size() - m_head;
        if (m_data.capacity() > kKeptCapacity && std::size_t(rest) < m_data.capacity() / 16) {
            std::vector<char> smaller;
            smaller.reserve(std::size_t(rest + data.size()));
            smaller.assign(m_data.begin() + m_head, m_data.end());
            m_data.swap(smaller);
        } else {
            std::memmove(m_data.data(), m_data.data() + m_head, std::size_t(rest));
            m_data.resize(std::size_t(rest));
        }
        m_scanFrom -= m_head;
        m_head = 0;
    }
    m_data.insert(m_data.end(), data.begin(), data.end());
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
