#include "app/memory_policy.h"

#include <cstddef>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kormilus::app {
namespace {

// The size from which a block is a mapping of its own: a long reply's text
// and a large list's text and index are.
constexpr int kMappedBlockBytes = 1 << 20;

// Blocks of a MiB or more (a long reply's text, a dish list's text and index)
// are mappings of their own and go back to the system when freed. glibc keeps
// the smaller freed blocks for later allocations; a reload of the same base
// frees and takes back the same ones, so giving them back after every reply
// would only have them faulted in again, thousands of pages a reload. They go
// back only when a reply has left more than this free.
constexpr std::size_t kFreeHeapKept = std::size_t(16) << 20;

}  // namespace

void keepLargeBlocksApart() {
#ifdef __GLIBC__
    ::mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
#endif
}

void releaseFreedMemory() {
#ifdef __GLIBC__
    if (::mallinfo2().fordblks > kFreeHeapKept) ::malloc_trim(0);
#endif
}

}  // namespace kormilus::app
