// The receive buffer's store when the system refuses memory, and the memory a
// store of a single huge page keeps. The refusal is injected: this binary's own
// mremap, which the store calls, fails on request when asked to grow.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdarg>
#include <new>
#include <string>

#include "base/protocol.h"
#include "link/byte_store.h"
#include "link/server_receiver.h"
#include "support/link_fakes.h"
#include "support/scripted_boxes.h"

namespace {
bool g_refuseGrowth = false;
}  // namespace

extern "C" void* mremap(void* old, size_t oldSize, size_t newSize, int flags, ...) {
    if (g_refuseGrowth && newSize > oldSize) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    using Real = void* (*)(void*, size_t, size_t, int, ...);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "mremap"));
    if ((flags & MREMAP_FIXED) != 0) {
        va_list rest;
        va_start(rest, flags);
        void* at = va_arg(rest, void*);
        va_end(rest);
        return real(old, oldSize, newSize, flags, at);
    }
    return real(old, oldSize, newSize, flags);
}

namespace kormilus::link {
namespace {

using testing::FakeSocket;
using testing::Journal;
using testing::ScriptedBoxes;
using testing::spinUntil;
using testing::wire;

constexpr std::size_t kMiB = std::size_t(1) << 20;

struct Refusal {
    Refusal() { g_refuseGrowth = true; }
    ~Refusal() { g_refuseGrowth = false; }
};

TEST(ByteStoreMemory, RefusedGrowthLeavesTheStoreAsItWas) {
    ByteStore store;
    const std::string bytes(3 * kMiB, 'q');
    store.append(bytes.data(), bytes.size());
    const std::size_t capacity = store.capacity();
    const std::string more(capacity, 'r');
    {
        const Refusal refusal;
        EXPECT_THROW(store.append(more.data(), more.size()), std::bad_alloc);
    }
    EXPECT_EQ(store.capacity(), capacity);
    EXPECT_EQ(std::string(store.data(), store.size()), bytes);
}

// A message of 512 KiB to 2 MiB leaves the store mapped at one huge page; once
// it is taken, the store goes back to what everyday traffic needs.
TEST(ByteStoreMemory, AStoreOfOneHugePageShrinks) {
    ByteStore store;
    const std::string bytes(1536 * 1024, 'h');
    store.append(bytes.data(), bytes.size());
    ASSERT_EQ(store.capacity(), 2 * kMiB);
    store.eraseFront(bytes.size() - 100);
    store.shrinkTo(256 * 1024);
    EXPECT_EQ(store.capacity(), 256 * 1024u);
    EXPECT_EQ(std::string(store.data(), store.size()), bytes.substr(bytes.size() - 100));

    ReceiveBuffer buffer;
    QByteArrayView message;
    buffer.append(QByteArray(1536 * 1024, 'h') + base::kEndMarkerBytes.toByteArray());
    ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Message);
    buffer.releaseTaken();
    EXPECT_LE(buffer.capacity(), 256 * 1024u);
}

// The memory for a long message is refused while it arrives: it is dropped as
// one past the bound is, with the same log line, the replies in front of it are
// dispatched, and framing goes on after its marker.
TEST(ByteStoreMemory, AMessageRefusedItsMemoryIsDroppedAndFramingGoesOn) {
    FakeSocket socket;
    ScriptedBoxes boxes;
    Journal journal;
    ServerReceiver receiver(socket, {boxes, journal, journal});
    const QByteArray chunk(kMiB, 'x');
    socket.waiting = wire(u"$BB=перед<Ґ>"_qs) + chunk;
    receiver.wC_DataArrival();
    for (int i = 0; i < 3; ++i) {
        socket.waiting = chunk;
        receiver.wC_DataArrival();
    }
    {
        const Refusal refusal;
        for (int i = 0; i < 8; ++i) {
            socket.waiting = chunk;
            receiver.wC_DataArrival();
        }
    }
    socket.waiting =
        QByteArray("xx") + base::kEndMarkerBytes.toByteArray() + wire(u"$BB=после<Ґ>"_qs);
    receiver.wC_DataArrival();
    ASSERT_TRUE(spinUntil([&] { return !receiver.dispatchPending(); }));
    EXPECT_EQ(journal.entries,
              QStringList({"bases:перед", "log:" + kOverlongDroppedLine, "bases:после"}));
    EXPECT_LE(receiver.buffer().capacity(), 2 * kMiB);
}

}  // namespace
}  // namespace kormilus::link
