// SendCommand over the socket, and the administrator's message.
#include <gtest/gtest.h>

#include "link/command_sender.h"
#include "support/link_fakes.h"
#include "support/recorders.h"
#include "support/scripted_boxes.h"

namespace kormilus::link {
namespace {

using testing::FakeSocket;
using testing::RecordingSender;
using testing::ScriptedBoxes;

TEST(SendCommand, FramesTheCommandWithTheMarkerInOneCall) {
    FakeSocket socket;
    ScriptedBoxes boxes;
    SocketCommandSender sender(socket, boxes);
    sender.SendCommand(u"$GetHSDishes=Основная<Str>Борщ"_qs);
    // A null command is not skipped: it goes out as the bare marker.
    sender.SendCommand(QString());
    // Two commands give two entries, so each marker travelled in the same send as its text. A
    // marker sent on its own would show up as a further entry.
    EXPECT_EQ(socket.sent, QStringList({"$GetHSDishes=Основная<Str>Борщ<Ґ>", "<Ґ>"}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(SendCommand, WithoutConnectionShowsTheBoxOnceForEachCallAndSendsNothing) {
    FakeSocket socket;
    // The socket's own text "нет" is absent from the expected box, since this error number has a
    // fixed text.
    socket.sendResult = {kErrNotConnected, u"нет"_qs};
    ScriptedBoxes boxes;
    SocketCommandSender sender(socket, boxes);
    sender.SendCommand(u"$GetDishTables"_qs);
    sender.SendCommand(u"$Get_Man_Norm"_qs);
    EXPECT_TRUE(socket.sent.isEmpty());
    // Repeated failures are not merged: each refused command brings up its own box.
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const ScriptedBoxes::Shown& box : boxes.shown) {
        EXPECT_EQ(box.text,
                  u"Потеряно подключение к серверу\rповторите попытку подключения\r"
                  u"Возможно сервер занят"_qs);
        EXPECT_EQ(int(box.icon), int(base::BoxIcon::None));
        EXPECT_EQ(int(box.buttons), int(base::BoxButtons::Ok));
        EXPECT_EQ(box.title, u"Tobrik"_qs);
    }
}

TEST(SendCommand, OtherFailureGoesToTheErrorBox) {
    FakeSocket socket;
    // Any number other than kErrNotConnected takes the general path. The socket's text becomes the
    // second line of the box and the number goes into the last, and the title differs from that of
    // the not-connected box.
    socket.sendResult = {10053, u"Соединение с сервером прервано"_qs};
    ScriptedBoxes boxes;
    SocketCommandSender sender(socket, boxes);
    sender.SendCommand(u"$GetDishTables"_qs);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              u"Ошибка отправки запроса!\rСоединение с сервером прервано\rDish_Cli\rSendCommand\r"
              u"Код: 10053"_qs);
    EXPECT_EQ(int(boxes.shown[0].icon), int(base::BoxIcon::Error));
    EXPECT_EQ(boxes.shown[0].title, u"Кормилус"_qs);
}

TEST(SendAdminMessage, SendsTypedTextUnlessEmptyOrHoldingTheMarker) {
    // The recording sender stands in place of the socket sender, so the expected commands carry
    // the $Mess= prefix but no end marker.
    struct Case {
        QString typed;
        QStringList sent;
        bool warned;
    };
    // Text holding the marker is refused whole, not cut or escaped: "раз<Ґ>$BB=два" would
    // otherwise be framed as two commands, "$Mess=раз" and "$BB=два". Empty text is dropped
    // without a box, while a single space counts as text and is sent.
    const Case cases[] = {
        {u"Привет, администратор"_qs, {u"$Mess=Привет, администратор"_qs}, false},
        {QString(), {}, false},
        {u" "_qs, {u"$Mess= "_qs}, false},
        {u"раз<Ґ>$BB=два"_qs, {}, true},
        {u"<Ґ>"_qs, {}, true},
        {u"<Ґ <ґ> Ґ>"_qs, {u"$Mess=<Ґ <ґ> Ґ>"_qs}, false},  // no marker: a small "ґ" differs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        RecordingSender sender;
        ScriptedBoxes boxes;
        SendAdminMessage(sender, boxes, c.typed);
        EXPECT_EQ(sender.commands, c.sent);
        if (c.warned) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, kMarkerInMessageWarning + u"\r\r\rКод: 0"_qs);
            EXPECT_EQ(boxes.shown[0].title, u"Кормилус"_qs);
        } else {
            EXPECT_TRUE(boxes.shown.empty());
        }
    }
}

}  // namespace
}  // namespace kormilus::link
