// The socket wC and the connection lifecycle against a real server on 127.0.0.1.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <algorithm>

#include "link/command_sender.h"
#include "link/connection_controller.h"
#include "link/qt_socket.h"
#include "support/link_fakes.h"
#include "support/network/loopback_server.h"
#include "support/scripted_boxes.h"

namespace kormilus::link {
namespace {

using namespace std::chrono_literals;
using testing::Journal;
using testing::LoopbackServer;
using testing::ScriptedBoxes;
using testing::spinFor;
using testing::spinUntil;
using testing::wire;

// Every event the socket raises, in order.
class RecordingEvents : public SocketEvents {
public:
    void onConnect() override { events << u"connect"_qs; }
    void onClose() override { events << u"close"_qs; }
    void onDataArrival(qint64) override { events << u"data"_qs; }
    void onError(qint32 number, const QString& description) override {
        // Only the number goes into the ordered list, so a test compares short strings such as
        // "error 10061" and does not depend on the wording of the description.
        events << u"error %1"_qs.arg(number);
        descriptions << description;
    }
    QStringList events;
    QStringList descriptions;
};

// A whole client wired to a loopback server. Members are built in the order they are declared, so
// the controller comes last, after everything it is given, and is destroyed first. The one journal
// stands in for the log, the fields and the buttons, which lets a test read the outcome in one
// place.
class LoopbackLink : public ::testing::Test {
protected:
    LoopbackLink() {
        EXPECT_TRUE(server.listening());
        // The port is known only once the server listens. It is read from the journal at the
        // click, so a test may still replace it before calling cCon_Click().
        journal.port = server.port();
    }

    // Runs the event loop until the line has been logged at least the given number of times. The
    // count covers the whole log, so after a reconnect a test must ask for 2: with 1 the line of
    // the first connection would satisfy it at once.
    bool logHas(const QString& line, int times = 1) {
        return spinUntil([&] { return journal.log.count(line) >= times; });
    }

    LoopbackServer server;
    QtSocket socket;
    ScriptedBoxes boxes;
    Journal journal;
    SocketCommandSender sender{socket, boxes};
    ServerReceiver receiver{socket, {boxes, journal, journal}};
    ConnectionController controller{{socket, journal, journal, journal, boxes, sender, receiver}};
};

const QString kConnected = u"Подключислись к серверу!"_qs;

// A listening socket on a loopback port the kernel picks, made by the plain
// calls: unlike QTcpServer, it accepts only when told to, and its queue of
// pending connections has the length asked for.
struct RawListener {
    int fd = -1;
    quint16 port = 0;
};

// Returns the socket through a parameter because the ASSERT macros can only leave a function that
// returns void; callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well. The descriptor
// belongs to the caller, who closes it.
void listenOnLoopback(int backlog, RawListener& listener) {
    listener.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener.fd, 0);
    // The zeroed address leaves the port at 0, which makes bind() pick a free one; getsockname()
    // then tells which, in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.fd, backlog), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length);
    listener.port = ntohs(address.sin_port);
}

TEST_F(LoopbackLink, RefusedYesRepeatsAndNoLeavesBothButtonsEnabled) {
    journal.port = testing::closedPort();
    // Answers are used up in order: Yes to the first box starts a second attempt, No to the second
    // ends the matter.
    boxes.answers = {base::BoxAnswer::Yes, base::BoxAnswer::No};
    controller.cCon_Click();
    ASSERT_TRUE(spinUntil([&] { return boxes.shown.size() >= 2; }));
    // Keeps the event loop running a little longer, so that a third box, had No started another
    // attempt, would show up in the count below.
    spinFor(100);
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const ScriptedBoxes::Shown& box : boxes.shown) {
        EXPECT_TRUE(box.text.startsWith(u"Соединение не установлено!\r"_qs));
        EXPECT_EQ(int(box.buttons), int(base::BoxButtons::YesNo));
    }
    const QString attempt = u"Подключаемся к серверу: 127.0.0.1 через порт "_qs + journal.port;
    EXPECT_EQ(journal.log, QStringList({attempt, attempt}));
    EXPECT_EQ(journal.controls(), u"1111"_qs);
    EXPECT_EQ(socket.State(), kStateClosed);
}

TEST_F(LoopbackLink, ServerClosingYesReconnectsNoCloses) {
    controller.cCon_Click();
    ASSERT_TRUE(logHas(kConnected));
    // The request for the dish tables is sent by the controller itself on connecting. The exact
    // comparison that follows also shows that nothing else was sent with it.
    ASSERT_TRUE(server.waitForBytes(wire(u"$GetDishTables<Ґ>"_qs)));
    EXPECT_EQ(server.received(), wire(u"$GetDishTables<Ґ>"_qs));
    EXPECT_EQ(journal.controls(), u"0101"_qs);
    EXPECT_EQ(socket.State(), kStateConnected);

    // The buttons are noted while the question is open, since a Yes changes them again: they must
    // already show the lost connection before the person has answered.
    QStringList controlsWhileAsked;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) {
        controlsWhileAsked << journal.controls();
    };
    boxes.answers = {base::BoxAnswer::Yes, base::BoxAnswer::No};
    server.closeClient();
    ASSERT_TRUE(server.waitForClients(2));
    ASSERT_TRUE(logHas(kConnected, 2));
    EXPECT_EQ(journal.controls(), u"0101"_qs);

    server.closeClient();
    ASSERT_TRUE(spinUntil([&] { return boxes.shown.size() >= 2; }));
    // Time for a third connection to be made if No were taken for Yes; the server's count of
    // clients must stay at 2.
    spinFor(100);
    EXPECT_EQ(controlsWhileAsked, QStringList({"1010", "1010"}));
    EXPECT_EQ(server.clients(), 2u);
    EXPECT_EQ(socket.State(), kStateClosed);
    EXPECT_EQ(journal.controls(), u"1010"_qs);
    const QString attempt = u"Подключаемся к серверу: 127.0.0.1 через порт "_qs + journal.port;
    EXPECT_EQ(journal.log, QStringList({attempt, kConnected, attempt, kConnected}));
}

TEST_F(LoopbackLink, LeftoverOfALostConnectionJoinsTheNextOne) {
    controller.cCon_Click();
    ASSERT_TRUE(logHas(kConnected));
    boxes.answers = {base::BoxAnswer::Yes};
    // The message is cut in the middle of its text and has no end marker, so it stays in the
    // receive buffer when the connection goes. The buffer is not emptied on reconnecting:
    // "$BB=Осн" and "овная<Ґ>" make one reply.
    server.send(wire(u"$BB=Осн"_qs));
    server.closeClient();
    ASSERT_TRUE(server.waitForClients(2));
    // The rest has to travel over the second connection, so both ends must have seen it open
    // before the server sends.
    ASSERT_TRUE(logHas(kConnected, 2));
    server.send(wire(u"овная<Ґ>"_qs));
    ASSERT_TRUE(spinUntil([&] { return !journal.bases.isEmpty(); }));
    EXPECT_EQ(journal.bases, QStringList({"Основная"}));
}

TEST_F(LoopbackLink, DataThatArrivesWhileABoxIsOpenIsDispatchedWithoutMoreBytes) {
    controller.cCon_Click();
    ASSERT_TRUE(logHas(kConnected));
    bool dispatchedInsideTheBox = false;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown& box) {
        if (box.text != u"Первое"_qs) {
            return;
        }
        // The box is open (its nested event loop runs) when the next reply comes.
        server.send(wire(u"$BB=Основная<BL>Диета<Ґ>"_qs));
        // The result is kept because the check after the box would also pass if the reply were
        // dispatched only once the box had closed. Should it not come, the wait ends after three
        // seconds and leaves false.
        dispatchedInsideTheBox = spinUntil([&] { return !journal.bases.isEmpty(); }, 3000);
    };
    server.send(wire(u"$Mess=Первое<Ґ>"_qs));
    ASSERT_TRUE(spinUntil([&] { return !boxes.shown.empty(); }));
    // The server sends nothing more.
    EXPECT_TRUE(spinUntil([&] { return !journal.bases.isEmpty(); }, 3000));
    EXPECT_EQ(journal.bases, QStringList({"Основная<BL>Диета"}));
    EXPECT_TRUE(dispatchedInsideTheBox);
}

// However long the box's own reply, the reply behind it is dispatched while the
// box is open, without the server sending more.
TEST_F(LoopbackLink, ReplyBehindALongBoxReplyIsDispatchedWhileTheBoxIsOpen) {
    controller.cCon_Click();
    ASSERT_TRUE(logHas(kConnected));
    for (const int mebibytes : {1, 2, 16}) {
        SCOPED_TRACE(mebibytes);
        // What the previous size left behind would end the waits below at once.
        journal.bases.clear();
        boxes.shown.clear();
        QStringList basesWhileOpen;
        boxes.whileOpen = [&](const ScriptedBoxes::Shown&) {
            // The wait plays the box's nested event loop. The server has already sent all it will,
            // so the second reply can come only from what was received along with, or right after,
            // the box's own.
            spinUntil([&] { return !journal.bases.isEmpty(); }, 3000);
            basesWhileOpen = journal.bases;
        };
        // A Cyrillic letter is one byte on the wire, so the text is 1, 2 or 16 MiB long there.
        const QString text(mebibytes * 1024 * 1024, u'д');
        server.send(wire(u"$Mess="_qs + text + u"<Ґ>$BB=Вторая<Ґ>"_qs));
        ASSERT_TRUE(spinUntil([&] { return !journal.bases.isEmpty(); }, 20000));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text.size(), text.size());
        EXPECT_EQ(basesWhileOpen, QStringList({"Вторая"}));
    }
}

// A server that sends each box reply once the client has shown the one before
// (a paced flood of boxes): the boxes nest to a fixed depth, and past it the
// next one waits until the top box is closed. The person here closes the top box
// as soon as the next reply has come: shown on top, or waiting behind the bound.
TEST_F(LoopbackLink, TenThousandPacedBoxesAreShownInOrderAtABoundedDepth) {
    controller.cCon_Click();
    ASSERT_TRUE(logHas(kConnected));
    constexpr std::size_t kBoxes = 10000;
    int open = 0;
    int deepest = 0;
    bool stalled = false;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) {
        // Boxes open inside one another through the event loop below, so this handler is entered
        // again before it returns; open counts the calls now on the stack.
        deepest = std::max(deepest, ++open);
        // The count includes this box, so the box with text "1" asks for "2". The last box asks
        // for no further box but for a bases reply and an unknown command, whose log line marks
        // the end of the run.
        const std::size_t shown = boxes.shown.size();
        server.send(shown < kBoxes ? wire(u"$Mess=%1<Ґ>"_qs.arg(shown + 1))
                                   : wire(u"$BB=После<Ґ>неизвестная<Ґ>"_qs));
        QElapsedTimer clock;
        clock.start();
        // The box's own event loop, until the next reply is shown or waits.
        while (boxes.shown.size() == shown && !receiver.dispatchPending() &&
               !(shown == kBoxes && journal.log.size() > 2)) {
            // Without this limit a reply that never came would keep the box open for good. The
            // flag also ends the outer wait, so the test fails soon instead of using up its four
            // minutes.
            if (clock.elapsed() > 10000) {
                stalled = true;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        --open;
    };
    server.send(wire(u"$Mess=1<Ґ>"_qs));
    // Connecting logs two lines, the attempt and the success; the third is the unknown command
    // sent behind everything else.
    ASSERT_TRUE(spinUntil([&] { return journal.log.size() > 2 || stalled; }, 240000));
    EXPECT_FALSE(stalled);
    ASSERT_EQ(boxes.shown.size(), kBoxes);
    for (std::size_t i = 0; i < kBoxes; ++i) {
        ASSERT_EQ(boxes.shown[i].text, QString::number(i + 1));
    }
    // Equality checks both sides: the depth was never exceeded, and it was really reached, so the
    // waiting behind the bound was exercised.
    EXPECT_EQ(deepest, ServerReceiver::kMaxNestedDispatches);
    EXPECT_EQ(journal.bases, QStringList({"После"}));
    EXPECT_EQ(journal.log.last(), u"Неизвестная команда сервера: неизвестная"_qs);
    EXPECT_EQ(socket.State(), kStateConnected);
}

TEST_F(LoopbackLink, RepliesSentJustBeforeTheCloseAreDispatchedBeforeTheCloseBox) {
    controller.cCon_Click();
    ASSERT_TRUE(logHas(kConnected));
    QStringList basesWhenAsked;
    // Taken when the box opens: a reply dispatched only after the answer would be missing here.
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) { basesWhenAsked = journal.bases; };
    server.send(wire(u"$BB=Кафе<Ґ>"_qs));
    server.closeClient();
    ASSERT_TRUE(spinUntil([&] { return !boxes.shown.empty(); }));
    EXPECT_EQ(basesWhenAsked, QStringList({"Кафе"}));
}

TEST_F(LoopbackLink, ResetByTheServerIsReportedAsItsClosing) {
    // Qt does not tell a reset from an orderly close; both offer to reconnect.
    controller.cCon_Click();
    ASSERT_TRUE(logHas(kConnected));
    server.resetClient();
    ASSERT_TRUE(spinUntil([&] { return !boxes.shown.empty(); }));
    // A reset must give one box, not one for an error and another for the close; the pause lets a
    // second one appear.
    spinFor(100);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(u"Потеряно соединение с сервером!"_qs));
}

// What the receive handler is handed at a time.
class ChunkWatchingSocket : public QtSocket {
public:
    // The receiver takes its bytes through this call, so overriding it measures the real portions
    // without changing them.
    QByteArray GetData() override {
        QByteArray data = QtSocket::GetData();
        largestTaken = std::max(largestTaken, data.size());
        bytesTaken += data.size();
        return data;
    }
    qsizetype largestTaken = 0;
    qsizetype bytesTaken = 0;
};

// Qt reads no more than a chunk ahead of the receiver, so a flood is held back
// by TCP; nothing of it is lost, and the server's close still comes last.
TEST(QtSocket, FloodIsHandedOverInChunksWholeAndInOrderBeforeTheClose) {
    LoopbackServer server;
    ChunkWatchingSocket socket;
    ScriptedBoxes boxes;
    boxes.answers = {base::BoxAnswer::No};
    Journal journal;
    journal.port = server.port();
    SocketCommandSender sender{socket, boxes};
    ServerReceiver receiver{socket, {boxes, journal, journal}};
    ConnectionController controller{{socket, journal, journal, journal, boxes, sender, receiver}};
    QStringList entriesWhenAsked;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) { entriesWhenAsked = journal.entries; };
    controller.cCon_Click();
    ASSERT_TRUE(spinUntil([&] { return journal.log.contains(kConnected); }));

    // With its prefixes, markers and tail the flood is a little over 8 chunks. At no more than 2
    // chunks a call, it takes at least 5 calls to GetData(), and neither message can arrive in one
    // piece.
    const QString bases = u"$BB="_qs + QString(3 * QtSocket::kReadChunk + 17, u'б');
    const QString dishes = u"$Dishes="_qs + QString(5 * QtSocket::kReadChunk, u'щ');
    const QByteArray flood = wire(bases + u"<Ґ>"_qs + dishes + u"<Ґ>$Mess"_qs);
    server.send(flood);
    server.closeClient();
    ASSERT_TRUE(spinUntil([&] { return !boxes.shown.empty(); }, 20000));
    EXPECT_TRUE(boxes.shown[0].text.startsWith(u"Потеряно соединение с сервером!"_qs));
    // The first two entries are the log lines of the attempt and of the success, so the replies
    // stand at 2 and 3. The assertion also keeps those indexes in range.
    ASSERT_EQ(entriesWhenAsked.size(), 4);
    // mid(4) leaves out "$BB=", and mid(8) below leaves out "$Dishes=".
    EXPECT_EQ(entriesWhenAsked[2], u"bases:"_qs + bases.mid(4));
    EXPECT_EQ(entriesWhenAsked[3], u"dishes:"_qs + dishes.mid(8));
    EXPECT_EQ(socket.bytesTaken, flood.size()) << "the unfinished tail is handed over too";
    EXPECT_EQ(receiver.buffer().pending(), QByteArrayView("$Mess"));
    EXPECT_LE(socket.largestTaken, 2 * QtSocket::kReadChunk);
}

// A marker-less flood past the bound, then the server closes: the message being
// dropped ends with that connection, and the first reply of the next one is
// handled.
TEST(QtSocket, DroppedFloodEndsWithItsConnection) {
    LoopbackServer server;
    QtSocket socket;
    ScriptedBoxes boxes;
    boxes.answers = {base::BoxAnswer::Yes};
    Journal journal;
    journal.port = server.port();
    SocketCommandSender sender{socket, boxes};
    // The receiver is given a bound of 1 MiB, so the 3 MiB without a marker run well past it.
    ServerReceiver receiver{socket, {boxes, journal, journal}, 1024 * 1024};
    ConnectionController controller{{socket, journal, journal, journal, boxes, sender, receiver}};
    controller.cCon_Click();
    ASSERT_TRUE(spinUntil([&] { return journal.log.contains(kConnected); }));
    server.send(wire(u"$BB=Первая<Ґ>"_qs) + QByteArray(3 * 1024 * 1024, 'x'));
    // The server may close only after dropping has begun; otherwise the test might not reach the
    // state it is about.
    ASSERT_TRUE(spinUntil([&] { return journal.log.contains(kOverlongDroppedLine); }));
    server.closeClient();
    ASSERT_TRUE(server.waitForClients(2));
    ASSERT_TRUE(spinUntil([&] { return journal.log.count(kConnected) == 2; }));
    server.send(wire(u"$BB=Вторая<Ґ>"_qs));
    // If dropping carried over, this reply would be taken for the end of the dropped message, its
    // marker would only finish the dropping, and the wait would fail.
    ASSERT_TRUE(spinUntil([&] { return journal.bases.size() == 2; }));
    EXPECT_EQ(journal.bases, QStringList({"Первая", "Вторая"}));
    EXPECT_EQ(journal.log.count(kOverlongDroppedLine), 1);
}

// A server that takes the connection and never reads: the output waiting for it
// is bounded, and past the bound the connection is lost as if the server had
// closed it (the log says why, the buttons show it, the box offers to
// reconnect).
TEST(QtSocket, OutputThatTheServerDoesNotReadIsBoundedAndEndsTheConnection) {
    RawListener listener;
    ASSERT_NO_FATAL_FAILURE(listenOnLoopback(1, listener));

    QtSocket socket;
    ScriptedBoxes boxes;
    Journal journal;
    journal.port = QString::number(listener.port);
    SocketCommandSender sender{socket, boxes};
    ServerReceiver receiver{socket, {boxes, journal, journal}};
    ConnectionController controller{{socket, journal, journal, journal, boxes, sender, receiver}};
    QStringList controlsWhenAsked;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) { controlsWhenAsked << journal.controls(); };
    controller.cCon_Click();
    // The kernel completes the handshake for a listening socket by itself, so the client is
    // connected before accept() is called.
    ASSERT_TRUE(spinUntil([&] { return journal.log.contains(kConnected); }));
    const int accepted = ::accept(listener.fd, nullptr, nullptr);  // and never read
    ASSERT_GE(accepted, 0);

    // Each command is a little over 8 MiB on the wire, so eight of them pass 64 MiB. The kernel's
    // own buffers take some of it off the queue, hence up to 10 commands are allowed below.
    const QString name(8 * 1024 * 1024, u'и');
    // last() needs a log that is not empty; the wait for the connected line has seen to that.
    const auto lost = [&] { return journal.log.last().startsWith(u"Соединение разорвано"_qs); };
    int sent = 0;
    // The cap of 40 commands, 320 MiB, makes the test fail rather than fill the memory if the
    // output were not bounded. The short wait after each command lets the event loop write and
    // report the loss.
    for (; sent < 40 && !lost(); ++sent) {
        sender.SendCommand(u"$GetDishes="_qs + name);
        spinUntil(lost, 50);
    }
    ASSERT_TRUE(lost()) << "after " << sent << " commands of 8 MiB";
    EXPECT_LE(sent, 10);
    EXPECT_EQ(journal.log.last(),
              u"Соединение разорвано: сервер не читает отправленное, в очереди больше 64 МБ"_qs);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(u"Потеряно соединение с сервером!"_qs));
    EXPECT_EQ(controlsWhenAsked, QStringList({"1010"}));
    EXPECT_EQ(socket.State(), kStateClosed) << "No closes it";
    ::close(accepted);
    ::close(listener.fd);
}

TEST(QtSocket, SendsOnlyWhenConnected) {
    LoopbackServer server;
    QtSocket socket;
    RecordingEvents events;
    socket.setEvents(&events);
    EXPECT_EQ(socket.SendData(u"$GetDishTables<Ґ>"_qs).code, kErrNotConnected);

    socket.Connect(u"127.0.0.1"_qs, server.port());
    // Connect() only starts the attempt: the state has left closed, but the connect event needs
    // the event loop.
    EXPECT_NE(socket.State(), kStateClosed);
    EXPECT_EQ(socket.SendData(u"рано<Ґ>"_qs).code, kErrNotConnected);  // still connecting
    ASSERT_TRUE(spinUntil([&] { return events.events.contains(u"connect"_qs); }));
    EXPECT_EQ(socket.State(), kStateConnected);
    // One byte for each character: Ґ goes out as A5 and € as 88, as in Windows-1251. The question
    // mark is part of the text, not a replacement. The exact comparison below also proves that the
    // refused early command was not queued and sent later.
    EXPECT_TRUE(socket.SendData(u"$Mess=Ґ €?<Ґ>"_qs).ok());
    ASSERT_TRUE(server.waitForBytes(QByteArray("$Mess=\xA5 \x88?<\xA5>")));
    EXPECT_EQ(server.received(), QByteArray("$Mess=\xA5 \x88?<\xA5>"));

    socket.Close();
    EXPECT_EQ(socket.State(), kStateClosed);
    EXPECT_EQ(socket.SendData(u"поздно<Ґ>"_qs).code, kErrNotConnected);
    spinFor(100);
    // Closing from this side raises no close event; that event tells of the other side's closing.
    EXPECT_EQ(events.events, QStringList({"connect"}));
}

TEST(QtSocket, EventsComeFromTheEventLoopOnceForEachAttempt) {
    QtSocket socket;
    RecordingEvents events;
    socket.setEvents(&events);
    struct Case {
        QString host;
        QString port;
        QString event;
    };
    // A port that is no number, above 65535 or zero, and an empty host, all give 10049; only the
    // last case reaches the network, where nothing listens, and is refused.
    const Case cases[] = {
        {u"127.0.0.1"_qs, u"порт"_qs, u"error 10049"_qs},
        {u"127.0.0.1"_qs, u"70000"_qs, u"error 10049"_qs},
        {u"127.0.0.1"_qs, u"0"_qs, u"error 10049"_qs},
        {QString(), u"400"_qs, u"error 10049"_qs},
        {u"127.0.0.1"_qs, testing::closedPort(), u"error 10061"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.host + u':' + c.port).toStdString());
        events.events.clear();
        socket.Connect(c.host, c.port);
        // Even arguments that can be rejected at once must not raise the error inside Connect(),
        // or the caller would be entered again before its own call had returned.
        EXPECT_TRUE(events.events.isEmpty());
        ASSERT_TRUE(spinUntil([&] { return !events.events.isEmpty(); }));
        spinFor(100);
        EXPECT_EQ(events.events, QStringList({c.event}));
        // The error state lasts until Close(), which the controller's next attempt cannot rely on
        // happening by itself.
        EXPECT_EQ(socket.State(), kStateError);
        socket.Close();
        EXPECT_EQ(socket.State(), kStateClosed);
    }
}

TEST(QtSocket, CloseAbandonsTheAttemptSilently) {
    LoopbackServer server;
    QtSocket socket;
    RecordingEvents events;
    socket.setEvents(&events);
    // Neither attempt gets a turn of the event loop before it is closed. Left alone, the first
    // would raise connect and the second an error; the wait below gives any event still queued the
    // time to come out.
    socket.Connect(u"127.0.0.1"_qs, server.port());
    socket.Close();
    socket.Connect(u"127.0.0.1"_qs, testing::closedPort());
    socket.Close();
    socket.Close();  // harmless when closed
    spinFor(200);
    EXPECT_TRUE(events.events.isEmpty());
}

TEST(QtSocket, AttemptThatIsNeverAnsweredTimesOut) {
    // A listener whose queue of pending connections is full: the kernel drops
    // further connection requests without an answer, as an unreachable host would.
    RawListener listener;
    ASSERT_NO_FATAL_FAILURE(listenOnLoopback(0, listener));
    const QString port = QString::number(listener.port);
    std::vector<QTcpSocket*> fillers;
    // Four connections are more than a queue of length zero holds, and nobody accepts them. They
    // are given time to settle first, so that the attempt under test finds the queue full.
    for (int i = 0; i < 4; ++i) {
        fillers.push_back(new QTcpSocket);
        fillers.back()->connectToHost(QHostAddress::LocalHost, listener.port);
    }
    spinFor(200);

    // The attempt's own time limit is cut to 300 ms; the wait of five seconds is only the test's
    // patience.
    QtSocket socket(300ms);
    RecordingEvents events;
    socket.setEvents(&events);
    socket.Connect(u"127.0.0.1"_qs, port);
    ASSERT_TRUE(spinUntil([&] { return !events.events.isEmpty(); }, 5000));
    spinFor(100);
    EXPECT_EQ(events.events, QStringList({"error 10060"}));
    EXPECT_EQ(socket.State(), kStateError);
    socket.Close();
    for (QTcpSocket* filler : fillers) delete filler;
    ::close(listener.fd);
}

TEST(QtSocket, LocalIpIsAnIpv4Address) {
    QtSocket socket;
    // Text that is not an address gives a null QHostAddress, whose protocol is unknown, so an
    // empty or malformed answer fails the check too.
    const QHostAddress address(socket.LocalIP());
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
}

TEST(QtSocket, QtErrorsMapOntoTheProgramsNumbers) {
    using E = QAbstractSocket;
    // Zero stands for no error: the other side's closing is not one, whichever way the flag is
    // set. For other errors the flag matters: NetworkError is an unreachable host with false and
    // an aborted connection with true.
    EXPECT_EQ(socketErrorNumber(E::RemoteHostClosedError, true), 0);
    EXPECT_EQ(socketErrorNumber(E::RemoteHostClosedError, false), 0);
    EXPECT_EQ(socketErrorNumber(E::ConnectionRefusedError, false), kErrRefused);
    EXPECT_EQ(socketErrorNumber(E::SocketTimeoutError, false), kErrTimedOut);
    EXPECT_EQ(socketErrorNumber(E::HostNotFoundError, false), kErrHostNotFound);
    EXPECT_EQ(socketErrorNumber(E::NetworkError, false), kErrHostUnreachable);
    EXPECT_EQ(socketErrorNumber(E::NetworkError, true), kErrConnectionAborted);
    EXPECT_EQ(socketErrorNumber(E::SocketTimeoutError, true), kErrConnectionAborted);
    EXPECT_EQ(socketErrorNumber(E::UnknownSocketError, false), kErrNetworkDown);
}

}  // namespace
}  // namespace kormilus::link
