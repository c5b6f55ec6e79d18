// The receive handler: framing at the end marker, re-entrancy, the bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/protocol.h"
#include "link/byte_store.h"
#include "link/server_receiver.h"
#include "support/link_fakes.h"
#include "support/scripted_boxes.h"

namespace kormilus::link {
namespace {

using testing::FakeSocket;
using testing::Journal;
using testing::ScriptedBoxes;
using testing::spinUntil;
using testing::wire;

const QByteArray kMarker = base::kEndMarkerBytes.toByteArray();

class FramingTest : public ::testing::Test {
protected:
    explicit FramingTest(qsizetype limit = ReceiveBuffer::kMaxPendingBytes)
        : receiver(socket, {boxes, journal, journal}, limit) {}

    void arrive(const QByteArray& bytes) {
        socket.waiting.append(bytes);
        receiver.wC_DataArrival();
        settle();
        // However the data was cut, no complete marker is left behind.
        EXPECT_FALSE(receiver.buffer().pending().contains(base::kEndMarkerBytes));
    }
    // A long dispatch returns to the event loop before the messages behind it.
    void settle() {
        EXPECT_TRUE(testing::spinUntil([&] { return !receiver.dispatchPending(); }));
    }

    QByteArray pending() const { return receiver.buffer().pending().toByteArray(); }

    FakeSocket socket;
    ScriptedBoxes boxes;
    Journal journal;
    ServerReceiver receiver;
};

TEST_F(FramingTest, TwoAndAHalfMessagesInOneArrival) {
    arrive(wire(u"$BB=Основная<Ґ>$Dishes=Борщ<Sc>Щи<Ґ>$HSDish"_qs));
    EXPECT_EQ(journal.entries, QStringList({"bases:Основная", "dishes:Борщ<Sc>Щи"}));
    EXPECT_EQ(pending(), QByteArray("$HSDish"));

    arrive(wire(u"es=1<Sc>2<Str>Борщ<Sc>250<Ґ>"_qs));
    EXPECT_EQ(journal.entries,
              QStringList({"bases:Основная", "dishes:Борщ<Sc>Щи", "log:Получили ХС рецептуры... ",
                           "composition:1<Sc>2<Str>Борщ<Sc>250"}));
    EXPECT_TRUE(receiver.buffer().pending().isEmpty());
}

TEST_F(FramingTest, MarkerSplitAtEveryPlaceOfTheMessage) {
    const QByteArray stream = wire(u"$BB=Кафе<Ґ>"_qs);
    for (qsizetype cut = 1; cut < stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        journal.bases.clear();
        arrive(stream.left(cut));
        EXPECT_TRUE(journal.bases.isEmpty());
        arrive(stream.mid(cut));
        EXPECT_EQ(journal.bases, QStringList({"Кафе"}));
    }
}

TEST_F(FramingTest, ByteByByte) {
    const QByteArray stream = wire(u"$BB=А<Ґ><Ґ>$Dishes=<<Ґ<Ґ>$Mess=Ґ>ok<Ґ>$BB=хвост"_qs);
    for (char byte : stream) {
        arrive(QByteArray(1, byte));
    }
    EXPECT_EQ(journal.entries,
              QStringList({"bases:А", "log:Неизвестная команда сервера: ", "dishes:<<Ґ"}));
    EXPECT_EQ(boxes.texts(), QStringList({"Ґ>ok"}));
    EXPECT_EQ(pending(), wire(u"$BB=хвост"_qs));
}

TEST_F(FramingTest, TwoMarkersInARowDispatchAnEmptyMessage) {
    arrive(kMarker + kMarker);
    EXPECT_EQ(journal.log,
              QStringList({"Неизвестная команда сервера: ", "Неизвестная команда сервера: "}));
}

TEST_F(FramingTest, NestedArrivalWhileABoxIsOpen) {
    // The first message opens a box; while it is open more data arrives and the
    // handler is entered again. It dispatches everything complete, the rest of the
    // outer arrival first; the outer call then finds nothing left to do.
    boxes.whileOpen = [this](const ScriptedBoxes::Shown& box) {
        if (box.text == u"первое"_qs) {
            arrive(wire(u"$Dishes=x<Ґ>$Mess=второе<Ґ>$BB=Б"_qs));
            EXPECT_EQ(journal.entries, QStringList({"bases:А", "dishes:y", "dishes:x"}));
        }
    };
    arrive(wire(u"$Mess=первое<Ґ>$BB=А<Ґ>$Dishes=y<Ґ>"_qs));
    EXPECT_EQ(boxes.texts(), QStringList({"первое", "второе"}));
    EXPECT_EQ(journal.entries, QStringList({"bases:А", "dishes:y", "dishes:x"}));
    EXPECT_EQ(pending(), wire(u"$BB=Б"_qs));
}

// A long reply's bytes are given back before its dispatch builds on its text,
// and what followed it in the same arrival is still framed after the dispatch.
TEST_F(FramingTest, LongReplyLeavesTheBufferBeforeItsDispatch) {
    const QString text(3 * 1024 * 1024, u'ж');
    std::size_t capacityDuringDispatch = 0;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) {
        capacityDuringDispatch = receiver.buffer().capacity();
    };
    arrive(wire(u"$Mess="_qs + text + u"<Ґ>$BB=Кафе<Ґ>$BB=Сто"_qs));
    EXPECT_EQ(boxes.texts(), QStringList({text}));
    EXPECT_LE(capacityDuringDispatch, std::size_t(1024 * 1024));
    EXPECT_EQ(journal.bases, QStringList({"Кафе"}));
    EXPECT_EQ(pending(), wire(u"$BB=Сто"_qs));
}

// A box's nested loop goes on with the replies that came in the same arrival as
// the box's own: they need no further data to be dispatched.
TEST_F(FramingTest, RepliesBehindABoxAreDispatchedWhileItIsOpen) {
    QStringList whileOpen;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown& box) {
        if (box.text == u"первое"_qs) {
            spinUntil([&] { return journal.entries.size() >= 2; }, 3000);
            whileOpen = journal.entries;
        }
    };
    socket.waiting = wire(u"$Mess=первое<Ґ>$BB=А<Ґ>$Mess=второе<Ґ>$Dishes=y<Ґ>$BB=Б"_qs);
    receiver.wC_DataArrival();
    EXPECT_EQ(whileOpen, QStringList({"bases:А", "dishes:y"}));
    EXPECT_EQ(boxes.texts(), QStringList({"первое", "второе"}));
    EXPECT_EQ(pending(), wire(u"$BB=Б"_qs));
}

// Boxes opened inside one another stop at a fixed depth; the replies behind
// wait in their places and come, in order, as boxes close. A box here stays open
// while the next reply arrives (the server sends it once the box is shown) and
// until that reply has been shown in a box on top or is waiting.
TEST_F(FramingTest, NestedBoxesStopAtTheDepthBoundAndKeepTheOrder) {
    constexpr int kBoxes = 3 * ServerReceiver::kMaxNestedDispatches;
    int open = 0;
    int deepest = 0;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) {
        deepest = std::max(deepest, ++open);
        const std::size_t shown = boxes.shown.size();
        socket.waiting.append(shown < kBoxes ? wire(u"$Mess=%1<Ґ>"_qs.arg(shown + 1))
                                             : wire(u"$BB=после<Ґ>"_qs));
        receiver.wC_DataArrival();
        spinUntil([&] { return boxes.shown.size() > shown || receiver.dispatchPending(); }, 3000);
        --open;
    };
    arrive(wire(u"$Mess=1<Ґ>"_qs));
    ASSERT_TRUE(spinUntil([&] { return !journal.bases.isEmpty(); }));
    ASSERT_EQ(boxes.shown.size(), std::size_t(kBoxes));
    for (int i = 0; i < kBoxes; ++i) {
        ASSERT_EQ(boxes.shown[i].text, QString::number(i + 1));
    }
    EXPECT_EQ(deepest, ServerReceiver::kMaxNestedDispatches);
    EXPECT_EQ(journal.bases, QStringList({"после"}));
    EXPECT_TRUE(receiver.buffer().pending().isEmpty());
}

// Many small replies in one arrival are dispatched in runs that return to the
// event loop between them, in order, each once.
TEST(FramingBatches, ABurstIsDispatchedInRunsInOrder) {
    FakeSocket socket;
    ScriptedBoxes boxes;
    Journal journal;
    ServerReceiver receiver(socket, {boxes, journal, journal}, ReceiveBuffer::kMaxPendingBytes,
                            std::chrono::microseconds(0));
    QByteArray burst;
    for (int i = 0; i < 1000; ++i) burst += wire(u"$BB=%1<Ґ>"_qs.arg(i));
    socket.waiting = burst;
    receiver.wC_DataArrival();
    EXPECT_EQ(journal.bases.size(), 1) << "a run of no time dispatches one message";
    EXPECT_TRUE(receiver.dispatchPending());
    ASSERT_TRUE(spinUntil([&] { return !receiver.dispatchPending(); }));
    ASSERT_EQ(journal.bases.size(), 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(journal.bases[i], QString::number(i));
    }
}

// Notes in the journal when a dish reply is announced, and how many bytes the
// buffer still held then.
class AnnouncingJournal : public Journal {
public:
    void dishesReplyBegins() override {
        entries << QStringLiteral("dishes begin");
        if (receiver) heldBytes.push_back(receiver->buffer().capacity());
    }
    const ServerReceiver* receiver = nullptr;
    std::vector<std::size_t> heldBytes;
};

// Every dish reply, short or long, is announced before it is decoded, and no
// other reply is; a long one while its bytes are still in the buffer.
TEST(DishReplyAnnouncement, ComesBeforeTheDecodeOfEveryDishReplyAlone) {
    FakeSocket socket;
    ScriptedBoxes boxes;
    AnnouncingJournal journal;
    ServerReceiver receiver(socket, {boxes, journal, journal});
    journal.receiver = &receiver;

    socket.waiting =
        wire(u"$BB=А<Ґ>$dishes=Щи<Ґ>$HSDishes=x<Ґ>$Dishes=$NO_DISHES<Ґ>$Dishes<Ґ>Dishes=y<Ґ>"_qs);
    receiver.wC_DataArrival();
    ASSERT_TRUE(spinUntil([&] { return !receiver.dispatchPending(); }));
    EXPECT_EQ(journal.entries,
              QStringList({"bases:А", "dishes begin", "dishes:Щи", "log:Получили ХС рецептуры... ",
                           "composition:x", "dishes begin", "dishes:$NO_DISHES",
                           "log:Неизвестная команда сервера: $Dishes",
                           "log:Неизвестная команда сервера: Dishes=y"}));

    journal.entries.clear();
    journal.heldBytes.clear();
    const QString names(3 * 1024 * 1024, u'щ');
    socket.waiting = wire(u"$DISHES="_qs + names + u"<Ґ>"_qs);
    receiver.wC_DataArrival();
    ASSERT_TRUE(spinUntil([&] { return !receiver.dispatchPending(); }));
    EXPECT_EQ(journal.entries, QStringList({"dishes begin", "dishes:" + names}));
    ASSERT_EQ(journal.heldBytes.size(), 1u);
    EXPECT_GE(journal.heldBytes[0], std::size_t(names.size()));
}

// The program's memory policy runs after a long reply has been dispatched, and
// after no short one.
TEST(AfterLargeReply, RunsOnceALongReplyHasBeenDispatched) {
    FakeSocket socket;
    ScriptedBoxes boxes;
    Journal journal;
    QStringList entriesAtRuns;
    ServerReceiver receiver(socket, {boxes, journal, journal}, ReceiveBuffer::kMaxPendingBytes,
                            ServerReceiver::kBatchTime,
                            [&] { entriesAtRuns << journal.entries.join(u' '); });
    const QString names(ServerReceiver::kLargeMessageBytes, u'щ');
    socket.waiting = wire(u"$BB=А<Ґ>$Dishes="_qs + names + u"<Ґ>$BB=Б<Ґ>$Dishes=Щи<Ґ>"_qs);
    receiver.wC_DataArrival();
    ASSERT_TRUE(spinUntil([&] { return !receiver.dispatchPending(); }));
    EXPECT_EQ(journal.entries.size(), 4);
    EXPECT_EQ(entriesAtRuns, QStringList({"bases:А dishes:" + names}));
}

class BoundedFramingTest : public FramingTest {
protected:
    BoundedFramingTest() : FramingTest(16) {}
};

TEST_F(BoundedFramingTest, OverlongMessageIsDroppedOnceAndFramingGoesOn) {
    arrive(wire(u"$BB=ok<Ґ>$BB="_qs) + QByteArray(10, 'a'));
    arrive(QByteArray(10, 'b'));  // past the limit: dropped, one line
    for (int i = 0; i < 50; ++i) {
        arrive(QByteArray(7, 'c'));  // still the same message
    }
    arrive(QByteArray("cc<") + "\xA5" + ">$BB=next" + kMarker + "$BB=");
    EXPECT_EQ(journal.entries,
              QStringList({"bases:ok", "log:" + kOverlongDroppedLine, "bases:next"}));
    EXPECT_EQ(pending(), QByteArray("$BB="));

    // A message that just fits is kept.
    arrive(QByteArray(12, 'z') + kMarker);
    EXPECT_EQ(journal.bases.last(), QString(12, u'z'));
}

// A message being dropped, or one past the bound when the connection ends, ends
// with its connection: the next connection's first reply is framed on its own.
// An unfinished message within the bound still joins the next connection.
TEST_F(BoundedFramingTest, ADroppedMessageEndsWithItsConnection) {
    struct Case {
        const char* name;
        QByteArray before;  // what the ended connection sent
        QStringList entries;
    };
    const Case cases[] = {
        {"dropping", QByteArray(40, 'a'), {"log:" + kOverlongDroppedLine, "bases:next"}},
        {"dropping after a reply",
         wire(u"$BB=ok<Ґ>"_qs) + QByteArray(40, 'a'),
         {"bases:ok", "log:" + kOverlongDroppedLine, "bases:next"}},
        {"within the bound", QByteArray("$BB=x"), {"bases:x$BB=next"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal.entries.clear();
        arrive(c.before);
        receiver.connectionEnded();
        settle();
        arrive(wire(u"$BB=next<Ґ>"_qs));
        EXPECT_EQ(journal.entries, c.entries);
    }
    // Bytes the socket still held when the connection ended are counted too.
    journal.entries.clear();
    socket.waiting = QByteArray(20, 'b');
    receiver.connectionEnded();
    settle();
    arrive(wire(u"$BB=next<Ґ>"_qs));
    EXPECT_EQ(journal.entries, QStringList({"log:" + kOverlongDroppedLine, "bases:next"}));
}

TEST(ReceiveBufferBound, KeepsSixtyFourMebibytesWithoutAMarker) {
    const qsizetype limit = ReceiveBuffer::kMaxPendingBytes;
    ASSERT_GE(limit, 64 * 1024 * 1024);
    ReceiveBuffer buffer;
    QByteArrayView message;
    const QByteArray chunk(1024 * 1024, 'x');
    for (qsizetype i = 0; i < limit / chunk.size(); ++i) {
        buffer.append(chunk);
        ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Incomplete);
    }
    buffer.append("<\xA5");
    ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Incomplete);
    buffer.append(">");
    ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Message);
    EXPECT_EQ(message.size(), limit);

    for (qsizetype i = 0; i < limit / chunk.size(); ++i) {
        buffer.append(chunk);
        ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Incomplete);
    }
    // The last two bytes may begin a marker and are not counted yet.
    buffer.append("yy");
    ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Incomplete);
    buffer.append("y");
    EXPECT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Overlong);
    EXPECT_LE(buffer.pending().size(), 2);
}

// A long message in segments grows the store past the size where it becomes a
// mapping of its own; nothing may be lost or reordered on the way, nor when the
// store shrinks back to a heap block.
TEST(ByteStoreTest, KeepsTheBytesAcrossGrowthAndShrinking) {
    ByteStore store;
    std::string expected;
    for (int i = 0; expected.size() < 3u * 1024 * 1024; ++i) {
        const std::string segment(1460, char('a' + i % 26));
        store.append(segment.data(), segment.size());
        expected += segment;
    }
    ASSERT_EQ(std::string(store.data(), store.size()), expected);

    const std::size_t cut = expected.size() - 5000;
    store.eraseFront(cut);
    store.shrinkTo(4096);
    EXPECT_EQ(std::string(store.data(), store.size()), expected.substr(cut));
    EXPECT_LT(store.capacity(), std::size_t(1024 * 1024));

    store.append("xyz", 3);
    EXPECT_EQ(std::string(store.data(), store.size()), expected.substr(cut) + "xyz");
}

// After a long reply the buffer holds no more than everyday traffic needs, and a
// message begun in the same arrival survives the release.
TEST(ReceiveBufferMemory, GivesBackWhatALongMessageNeeded) {
    ReceiveBuffer buffer;
    QByteArrayView message;
    const QByteArray chunk(1460, 'x');
    for (int i = 0; i < 8 * 1024 * 1024 / 1460; ++i) {
        buffer.append(chunk);
        ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Incomplete);
    }
    buffer.append(kMarker + "$BB=");
    ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Message);
    ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Incomplete);
    EXPECT_GE(buffer.capacity(), std::size_t(8 * 1024 * 1024));

    buffer.releaseTaken();
    EXPECT_LE(buffer.capacity(), std::size_t(1024 * 1024));
    buffer.append(QByteArray("Кафе") + kMarker);
    ASSERT_EQ(buffer.takeFrame(message), ReceiveBuffer::Frame::Message);
    EXPECT_EQ(message, QByteArrayView("$BB=Кафе"));
}

}  // namespace
}  // namespace kormilus::link
