/*
 * Keeps a contiguous run of bytes in a heap block while small and, on Linux, in an anonymous
 * mapping once the capacity reaches kMapFrom. The flag m_mapped records which kind m_data is, and
 * so whether free or munmap must release it. Appending and shrinking change the capacity through
 * reallocate, while eraseFront only lowers the size and keeps the room for later appends.
 */
#include "link/byte_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace kormilus::link {
namespace {

// From this capacity on the store is a mapping of its own.
constexpr std::size_t kMapFrom = std::size_t(1) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// A multiple of step stays as it is; 3 MiB with a step of 2 MiB gives 4 MiB.
std::size_t roundUp(std::size_t value, std::size_t step) {
    return (value + step - 1) / step * step;
}

#ifdef __linux__
char* mapBytes(std::size_t capacity) {
    void* at =
        ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Fewer, larger page faults for a reply of megabytes; the system may refuse.
    ::madvise(at, capacity, MADV_HUGEPAGE);
    return static_cast<char*>(at);
}
#endif

}  // namespace

ByteStore::~ByteStore() {
#ifdef __linux__
    if (m_mapped) {
        ::munmap(m_data, m_capacity);
        return;
    }
#endif
    std::free(m_data);
}

// The capacity must be at least m_size, as both callers ensure. Members change only after the new
// memory is secured, so a throw leaves the store intact.
void ByteStore::reallocate(std::size_t capacity) {
#ifdef __linux__
    if (capacity >= kMapFrom) {
        capacity = roundUp(capacity, kHugePage);
        char* moved = nullptr;
        if (m_mapped) {
            // The contents are kept whether the mapping grows or shrinks, but the address may
            // change, so pointers from data() become stale.
            void* at = ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE);
            if (at == MAP_FAILED) {
                throw std::bad_alloc();
            }
            moved = static_cast<char*>(at);
            if (capacity > m_capacity) {
                ::madvise(moved, capacity, MADV_HUGEPAGE);
            }
        } else {
            moved = mapBytes(capacity);
            // An empty store may have a null m_data, which memcpy must not be given even for zero
            // bytes.
            if (m_size > 0) {
                std::memcpy(moved, m_data, m_size);
            }
            std::free(m_data);
        }
        m_data = moved;
        m_capacity = capacity;
        m_mapped = true;
        return;
    }
    if (m_mapped) {
        // At least one byte is requested because malloc(0) may return null, which would look like
        // a failure.
        char* smaller = static_cast<char*>(std::malloc(std::max<std::size_t>(capacity, 1)));
        if (smaller == nullptr) {
            throw std::bad_alloc();
        }
        if (m_size > 0) {
            std::memcpy(smaller, m_data, m_size);
        }
        ::munmap(m_data, m_capacity);
        m_data = smaller;
        m_capacity = capacity;
        m_mapped = false;
        return;
    }
#endif
    // With a null m_data this acts as malloc; on failure the old block stays valid.
    void* at = std::realloc(m_data, std::max<std::size_t>(capacity, 1));
    if (at == nullptr) {
        throw std::bad_alloc();
    }
    m_data = static_cast<char*>(at);
    m_capacity = capacity;
}

void ByteStore::append(const char* bytes, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (m_size + count > m_capacity) {
        // Capacity starts at 4096 and doubles for small appends. Doubling 512 KiB reaches
        // kMapFrom, so reallocate moves the bytes into a 2 MiB mapping.
        reallocate(std::max({m_size + count, 2 * m_capacity, std::size_t(4096)}));
    }
    std::memcpy(m_data + m_size, bytes, count);
    m_size += count;
}

void ByteStore::eraseFront(std::size_t count) {
    count = std::min(count, m_size);
    if (count == 0) {
        return;
    }
    m_size -= count;
    if (m_size > 0) {
        // Source and target may overlap, which memcpy does not allow.
        std::memmove(m_data, m_data + count, m_size);
    }
}

void ByteStore::shrinkTo(std::size_t keep) {
    const std::size_t target = std::max(m_size, keep);
    if (target >= m_capacity) {
        return;
    }
    // A mapping's capacity is rounded up to whole huge pages, so a smaller
    // mapping helps only when it saves one; below kMapFrom the store goes back to
    // the heap, even from a single huge page.
    if (m_mapped && target >= kMapFrom && roundUp(target, kHugePage) >= m_capacity) {
        return;
    }
    // A 6 MiB mapping with a target of 3 MiB shrinks to 4 MiB; a target of 5 MiB would have
    // returned above.
    reallocate(target);
}

void ByteStore::discard(std::size_t offset, std::size_t count) {
#ifdef __linux__
    constexpr std::size_t kPage = 4096;
    if (!m_mapped || offset >= m_size) {
        return;
    }
    // Rounding inwards spares bytes that share a page with the range. Offset 100 and count 10000
    // in a larger store release only bytes 4096 to 8191; size and capacity stay unchanged.
    const std::size_t first = roundUp(offset, kPage);
    const std::size_t end = std::min(offset + count, m_size) / kPage * kPage;
    if (end > first) {
        ::madvise(m_data + first, end - first, MADV_DONTNEED);
    }
#else
    (void)offset;
    (void)count;
#endif
}

}  // namespace kormilus::link
