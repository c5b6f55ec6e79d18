#pragma once

#include <cstddef>

namespace kormilus::link {

// A growable run of bytes for ReceiveBuffer. A reply of many megabytes arrives
// in segments of a kilobyte or so; a vector that doubles would copy what it
// holds at every step and have fresh pages faulted in for each new block. Here
// a large store lives in a mapping of its own, which the system enlarges by
// moving page tables rather than bytes, and whose pages go back to the system
// as soon as the store shrinks. Small stores are ordinary heap blocks.
class ByteStore {
public:
    ByteStore() = default;
    ByteStore(const ByteStore&) = delete;
    ByteStore& operator=(const ByteStore&) = delete;
    ~ByteStore();

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }

    // Throws std::bad_alloc when the system refuses the memory; the store is
    // then as it was.
    void append(const char* bytes, std::size_t count);
    // Drops the bytes from `size` on.
    void truncate(std::size_t size) {
        if (size < m_size) m_size = size;
    }
    // Drops the first `count` bytes; the rest moves to the front.
    void eraseFront(std::size_t count);
    // Gives back the room beyond max(size(), keep).
    void shrinkTo(std::size_t keep);
    // The bytes in [offset, offset + count) will not be read again: the whole
    // pages among them go back to the system now (they read as zeros after).
    // Only a store that is a mapping of its own does so.
    void discard(std::size_t offset, std::size_t count);

private:
    void reallocate(std::size_t capacity);

    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false;
};

}  // namespace kormilus::link
