#pragma once

#include <QString>

#include "base/boxes.h"
#include "base/services.h"
#include "link/socket.h"

namespace kormilus::link {

// SendCommand over the socket of the main window: the command and the end marker
// go to the socket in one call, so the order of the calls is the order on the
// wire. A failure is shown in a box and the caller goes on as if it had been sent;
// nothing is retried. It never waits for a reply, so it may be called from inside
// a dispatch.
class SocketCommandSender : public base::CommandSender {
public:
    SocketCommandSender(Socket& socket, base::Boxes& boxes) : m_socket(socket), m_boxes(boxes) {}

    void SendCommand(const QString& command) override;

private:
    Socket& m_socket;
    base::Boxes& m_boxes;
};

// The warning shown instead of sending a typed message that holds the end marker.
inline const QString kMarkerInMessageWarning =
    QStringLiteral("Сообщение не может содержать знак конца сообщения «<Ґ>».");

// The tray command "send_mess": sends "$Mess=" with the text the user typed.
// Nothing is sent for an empty text. A text holding the end marker would reach
// the server as several commands, so it is not sent and the user is warned.
void SendAdminMessage(base::CommandSender& sender, base::Boxes& boxes, const QString& typed);

}  // namespace kormilus::link
