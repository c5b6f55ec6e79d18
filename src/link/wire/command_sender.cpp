/*
 * Closes each command with the end marker and queues it on the socket; a failed send ends in a box
 * and is not returned, so callers cannot tell it happened.
 */
#include "link/wire/command_sender.h"

#include "link/base/protocol.h"

namespace kormilus::link {

void SocketCommandSender::SendCommand(const QString& command) {
    const SendResult result = m_socket.SendData(command + EndMarker);
    // Success means only that the text was queued, not that the server has it.
    if (result.ok()) {
        return;
    }
    if (result.code == kErrNotConnected) {
        m_boxes.message(QStringLiteral("Потеряно подключение к серверу\r"
                                       "повторите попытку подключения\r"
                                       "Возможно сервер занят"),
                        BoxIcon::None, BoxButtons::Ok, kApplicationTitle);
        return;
    }
    ShowError(m_boxes, QStringLiteral("Ошибка отправки запроса!\r") + result.description,
              QStringLiteral("Dish_Cli"), QStringLiteral("SendCommand"), result.code);
}

void SendAdminMessage(CommandSender& sender, Boxes& boxes, const QString& typed) {
    if (typed.isEmpty()) {
        return;
    }
    // A marker inside the text would end the command early: "a<Ґ>b" would go out as "$Mess=a" and
    // a separate "b".
    if (typed.contains(EndMarker)) {
        ShowWarning(boxes, kMarkerInMessageWarning);
        return;
    }
    sender.SendCommand(QStringLiteral("$Mess=") + typed);
}

}  // namespace kormilus::link
