// The connection lifecycle against a socket whose events the test raises.
#include <gtest/gtest.h>

#include <QFile>

#include "base/settings.h"
#include "link/command_sender.h"
#include "link/connection_controller.h"
#include "support/link_fakes.h"
#include "support/scripted_boxes.h"
#include "support/settings_files.h"

namespace kormilus::link {
namespace {

using testing::FakeSocket;
using testing::Journal;
using testing::ScriptedBoxes;
using testing::wire;

class ConnectionTest : public ::testing::Test {
protected:
    FakeSocket socket;
    ScriptedBoxes boxes;
    Journal journal;
    SocketCommandSender sender{socket, boxes};
    ServerReceiver receiver{socket, {boxes, journal, journal}};
    ConnectionController controller{{socket, journal, journal, journal, boxes, sender, receiver}};
};

TEST_F(ConnectionTest, ConnectClosesFirstThenConnectsAndLogs) {
    journal.address = u"recipes.local"_qs;
    journal.port = u"4000"_qs;
    controller.cCon_Click();
    // Close is issued even though nothing was connected yet, so an attempt needs no check of the
    // socket's state beforehand.
    EXPECT_EQ(socket.calls, QStringList({"Close", "Connect recipes.local 4000"}));
    EXPECT_EQ(journal.log, QStringList({"Подключаемся к серверу: recipes.local через порт 4000"}));
    // The controls read 1111 before any event, 0101 once connected and 1010 once disconnected. The
    // click by itself moves none of them.
    EXPECT_EQ(journal.controls(), u"1111"_qs);  // unchanged until an event
}

TEST_F(ConnectionTest, ConnectEventLogsAsksForBasesAndShowsConnected) {
    socket.sink()->onConnect();
    EXPECT_EQ(journal.log, QStringList({"Подключислись к серверу!"}));
    // The request passes through the real sender, which is why the marker is on it.
    EXPECT_EQ(socket.sent, QStringList({"$GetDishTables<Ґ>"}));
    EXPECT_EQ(journal.controls(), u"0101"_qs);
}

// The address is that of the attempt, not what tIP shows when the connection
// comes; a refused attempt stores nothing.
TEST_F(ConnectionTest, OnlyASucceededAttemptIsStoredAsTheLastConnection) {
    // An address left in the settings by an earlier run or test would spoil the check that a
    // refused attempt stores nothing.
    QFile::remove(testing::userSettingsFile());
    journal.address = u"10.9.9.9"_qs;
    journal.port = u"4009"_qs;
    // Refusal asks whether to try again; No keeps the controller from starting a second attempt to
    // 10.9.9.9.
    boxes.answers.push_back(base::BoxAnswer::No);
    controller.cCon_Click();
    socket.sink()->onError(kErrRefused, u"refused"_qs);
    EXPECT_FALSE(base::readLastConnection().host);

    journal.address = u"recipes.local"_qs;
    journal.port = u"4000"_qs;
    controller.cCon_Click();
    // The address is changed between the click and the connect event. Reading it only when the
    // event comes would store typed.meanwhile instead of recipes.local.
    journal.address = u"typed.meanwhile"_qs;
    socket.sink()->onConnect();
    const base::StoredServerAddress last = base::readLastConnection();
    EXPECT_EQ(last.host, u"recipes.local"_qs);
    EXPECT_EQ(last.port, u"4000"_qs);
}

TEST_F(ConnectionTest, DisconnectClosesQuietly) {
    socket.sink()->onConnect();
    // Connecting wrote a log line; clearing it leaves just what the disconnect itself would log.
    journal.log.clear();
    controller.cDisCon_Click();
    EXPECT_EQ(socket.calls.last(), u"Close"_qs);
    // The test raises no close event here, so the click has to switch the controls itself, and
    // without the question that a close by the server brings.
    EXPECT_EQ(journal.controls(), u"1010"_qs);
    EXPECT_TRUE(journal.log.isEmpty());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ConnectionTest, LocalOnlyFillsTheAddress) {
    controller.cLocal_Click();
    EXPECT_EQ(journal.address, u"192.168.7.21"_qs);
    EXPECT_TRUE(socket.calls.isEmpty());
    controller.cCon_Click();
    // The port 400 is the journal's own, as the local button fills in the address and leaves the
    // port alone.
    EXPECT_EQ(socket.calls.last(), u"Connect 192.168.7.21 400"_qs);
}

TEST_F(ConnectionTest, ServerClosingShowsDisconnectedThenAsks) {
    socket.sink()->onConnect();
    QString controlsWhileAsked;
    // Taken while the box is open, this shows that the controls switch to disconnected before the
    // question is put, not after it is answered.
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) { controlsWhileAsked = journal.controls(); };
    // One answer for each of the two close events below, used in this order.
    boxes.answers = {base::BoxAnswer::Yes, base::BoxAnswer::No};
    socket.calls.clear();

    socket.sink()->onClose();
    EXPECT_EQ(controlsWhileAsked, u"1010"_qs);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              u"Потеряно соединение с сервером!\r"
              u"Возможно сервер занят или недоступен\r\r"
              u"Подключиться повторно?"_qs);
    EXPECT_EQ(int(boxes.shown[0].icon), int(base::BoxIcon::Question));
    EXPECT_EQ(int(boxes.shown[0].buttons), int(base::BoxButtons::YesNo));
    EXPECT_EQ(boxes.shown[0].title, u"Tobrik"_qs);
    // Either answer leads to exactly one Close. A refused attempt answered with Yes gives two,
    // because there the socket is closed before the question as well.
    EXPECT_EQ(socket.calls, QStringList({"Close", "Connect 127.0.0.1 400"}));  // Yes

    socket.calls.clear();
    socket.sink()->onClose();
    EXPECT_EQ(socket.calls, QStringList({"Close"}));  // No
    EXPECT_EQ(journal.log.last(), u"Подключаемся к серверу: 127.0.0.1 через порт 400"_qs);
}

struct ErrorCase {
    qint32 number;
    const char16_t* text;
    base::BoxIcon icon;
    base::BoxButtons buttons;
    const char16_t* title;
    QStringList calls;  // on the socket, after the box was answered No
};

TEST_F(ConnectionTest, ErrorEventsByNumber) {
    // Numbers 10053, 10060 and 10061 have texts of their own and close the socket; 10053 also
    // quotes the socket's text in brackets. 11001 goes the general way: the number and the
    // socket's text under the title "Ошибка!", with the socket left as it is. No answer is
    // scripted, so the question for 10061 ends as No and no Connect follows.
    const ErrorCase cases[] = {
        {10053,
         u"Сервер отклонил соединение\r(сброс)\rfConnect\rwC_Error\rКод: 10053",
         base::BoxIcon::Error,
         base::BoxButtons::Ok,
         u"Кормилус",
         {"Close"}},
        {10060,
         u"Истекло время ожидания\rВозможно сервер занят или недоступен\r"
         u"Повторите попытку подключения позже\rfConnect\rwC_Error\rКод: 10060",
         base::BoxIcon::Error,
         base::BoxButtons::Ok,
         u"Кормилус",
         {"Close"}},
        {10061,
         u"Соединение не установлено!\rВозможно сервер занят или недоступен\r\r"
         u"Повторить попытку подключения?",
         base::BoxIcon::Question,
         base::BoxButtons::YesNo,
         u"Tobrik",
         {"Close"}},
        {11001, u"11001\rсброс", base::BoxIcon::Error, base::BoxButtons::Ok, u"Ошибка!", {}},
    };
    // Puts the controls at 0101, so that a change made by an error would be noticed in the loop.
    socket.sink()->onConnect();
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.number);
        boxes.shown.clear();
        socket.calls.clear();
        socket.sink()->onError(c.number, u"сброс"_qs);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QString::fromUtf16(c.text));
        EXPECT_EQ(int(boxes.shown[0].icon), int(c.icon));
        EXPECT_EQ(int(boxes.shown[0].buttons), int(c.buttons));
        EXPECT_EQ(boxes.shown[0].title, QString::fromUtf16(c.title));
        EXPECT_EQ(socket.calls, c.calls);
        EXPECT_EQ(journal.controls(), u"0101"_qs);  // errors never touch the controls
    }
}

TEST_F(ConnectionTest, RefusedClosesBeforeAskingAndYesTriesAgain) {
    boxes.answers = {base::BoxAnswer::Yes};
    QStringList callsWhileAsked;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) { callsWhileAsked = socket.calls; };
    socket.sink()->onError(kErrRefused, QString());
    EXPECT_EQ(callsWhileAsked, QStringList({"Close"}));
    // The first Close comes from handling the error, the second from the new attempt, which closes
    // before it connects. The copy taken while the box was open holds the first alone.
    EXPECT_EQ(socket.calls, QStringList({"Close", "Close", "Connect 127.0.0.1 400"}));
    EXPECT_EQ(journal.log, QStringList({"Подключаемся к серверу: 127.0.0.1 через порт 400"}));
}

TEST_F(ConnectionTest, LeftoverOfALostConnectionJoinsTheNextOne) {
    socket.sink()->onConnect();
    // No marker yet, so "$BB=Осн" stays in the receive buffer as an unfinished message.
    socket.arrive(wire(u"$BB=Осн"_qs));
    boxes.answers = {base::BoxAnswer::Yes};
    socket.sink()->onClose();
    socket.sink()->onConnect();
    socket.arrive(wire(u"овная<Ґ>"_qs));
    // The halves "$BB=Осн" and "овная<Ґ>" came over different connections and still form one
    // reply. Clearing the buffer on close or on connect would break this.
    EXPECT_EQ(journal.bases, QStringList({"Основная"}));
}

}  // namespace
}  // namespace kormilus::link
