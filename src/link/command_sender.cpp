/*
 * Ends a command with the marker, hands it to the socket and lets the result code pick the box
 * shown on failure; typed text is checked first and then takes the same path.
 */
#include "link/command_sender.h"

#include "base/protocol.h"

namespace kormilus::link {

void SocketCommandSender::SendCommand(const QString& command) {
    const SendResult result = m_socket.SendData(command + base::EndMarker);
    if (result.ok()) {
        return;
    }
    // QtSocket returns this code in every state but connected, so a command given while an attempt
    // is still under way lands here and is not queued for later.
    if (result.code == kErrNotConnected) {
        m_boxes.message(QStringLiteral("Потеряно подключение к серверу\r"
                                       "повторите попытку подключения\r"
                                       "Возможно сервер занят"),
                        base::BoxIcon::None, base::BoxButtons::Ok, base::kApplicationTitle);
        return;
    }
    base::ShowError(m_boxes, QStringLiteral("Ошибка отправки запроса!\r") + result.description,
                    QStringLiteral("Dish_Cli"), QStringLiteral("SendCommand"), result.code);
}

void SendAdminMessage(base::CommandSender& sender, base::Boxes& boxes, const QString& typed) {
    if (typed.isEmpty()) {
        return;
    }
    if (typed.contains(base::EndMarker)) {
        base::ShowWarning(boxes, kMarkerInMessageWarning);
        return;
    }
    sender.SendCommand(base::kRequestMessage + typed);
}

}  // namespace kormilus::link
