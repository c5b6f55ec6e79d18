/*
 * Steers one socket from two sides: the user's clicks start and end attempts, and the socket's
 * events report how they went. Each click or event passes the news on to the receiver, the
 * buttons, the tray and the log as it needs. After a failure a Yes in a box leads back into
 * cCon_Click, so a repeated attempt takes the same steps as a first one. The boxes return only
 * with an answer, so what must hold while one is open is done before it.
 */
#include "link/connection_controller.h"

#include "base/protocol.h"
#include "base/settings.h"

namespace kormilus::link {
namespace {

const QString kErrorModule = QStringLiteral("fConnect");
const QString kErrorProcedure = QStringLiteral("wC_Error");

}  // namespace

ConnectionController::ConnectionController(const Parts& parts) : m_parts(parts) {
    m_parts.socket.setEvents(this);
}

// QtSocket looks up its sink when a queued event runs, so clearing it here keeps events still in
// the queue from reaching a destroyed controller.
ConnectionController::~ConnectionController() { m_parts.socket.setEvents(nullptr); }

void ConnectionController::cCon_Click() {
    const QString host = m_parts.view.serverAddress();
    const QString port = m_parts.view.serverPort();
    m_parts.socket.Close();
    m_parts.receiver.connectionEnded();
    // Kept before Connect, because onConnect runs later from the event loop and stores this pair,
    // not what the fields hold by then.
    m_attempt = std::pair(host, port);
    m_parts.socket.Connect(host, port);
    m_parts.log.AddToLog(QStringLiteral("Подключаемся к серверу: ") + host +
                         QStringLiteral(" через порт ") + port);
}

void ConnectionController::cDisCon_Click() {
    m_parts.socket.Close();
    m_parts.receiver.connectionEnded();
    showDisconnected();
}

void ConnectionController::cLocal_Click() {
    m_parts.view.setServerAddress(m_parts.socket.LocalIP());
}

// The counterpart of the four calls at the end of onConnect: buttons and tray items change
// together and must stay opposite. cCon_Click touches neither, so they keep their state until an
// attempt succeeds.
void ConnectionController::showDisconnected() {
    m_parts.view.setConnectEnabled(true);
    m_parts.view.setDisconnectEnabled(false);
    m_parts.tray.EnableMenuItem(base::kMenuItemOn, true);
    m_parts.tray.EnableMenuItem(base::kMenuItemOff, false);
}

void ConnectionController::onConnect() {
    m_parts.log.AddToLog(QStringLiteral("Подключислись к серверу!"));
    m_parts.sender.SendCommand(base::kRequestDishTables);
    // Stored once the request is on its way: writing the settings file waits
    // for the disk.
    if (m_attempt) base::saveLastConnection(m_attempt->first, m_attempt->second);
    m_parts.view.setConnectEnabled(false);
    m_parts.view.setDisconnectEnabled(true);
    m_parts.tray.EnableMenuItem(base::kMenuItemOn, false);
    m_parts.tray.EnableMenuItem(base::kMenuItemOff, true);
}

void ConnectionController::onClose() {
    m_parts.receiver.connectionEnded();
    // Done before the question, so the window and the tray already show the loss while the box
    // waits.
    showDisconnected();
    const base::BoxAnswer answer = m_parts.boxes.message(
        QStringLiteral("Потеряно соединение с сервером!\r"
                       "Возможно сервер занят или недоступен\r\r"
                       "Подключиться повторно?"),
        base::BoxIcon::Question, base::BoxButtons::YesNo, base::kApplicationTitle);
    if (answer == base::BoxAnswer::Yes) {
        cCon_Click();
    } else {
        // After a closing by the server QtSocket reports state 8 until it is closed here; then it
        // reports 0.
        m_parts.socket.Close();
    }
}

void ConnectionController::onLost(const QString& reason) {
    m_parts.log.AddToLog(reason);
    onClose();
}

void ConnectionController::onDataArrival(qint64 bytesAvailable) {
    m_parts.receiver.wC_DataArrival(bytesAvailable);
}

void ConnectionController::onError(qint32 number, const QString& description) {
    switch (number) {
        case kErrConnectionAborted:
            // Only this case concerns an established connection, which may have left a message
            // half received. For a timeout or a refusal cCon_Click had already told the receiver
            // before the attempt began.
            m_parts.receiver.connectionEnded();
            base::ShowError(m_parts.boxes,
                            QStringLiteral("Сервер отклонил соединение\r(") + description + u')',
                            kErrorModule, kErrorProcedure, number);
            m_parts.socket.Close();
            break;
        case kErrTimedOut:
            base::ShowError(m_parts.boxes,
                            QStringLiteral("Истекло время ожидания\r"
                                           "Возможно сервер занят или недоступен\r"
                                           "Повторите попытку подключения позже"),
                            kErrorModule, kErrorProcedure, number);
            m_parts.socket.Close();
            break;
        case kErrRefused: {
            // Closed before the question, so the socket is not left in its failed state while the
            // box is open. A Yes reads the address fields again and so picks up an edit made
            // meanwhile.
            m_parts.socket.Close();
            const base::BoxAnswer answer = m_parts.boxes.message(
                QStringLiteral("Соединение не установлено!\r"
                               "Возможно сервер занят или недоступен\r\r"
                               "Повторить попытку подключения?"),
                base::BoxIcon::Question, base::BoxButtons::YesNo, base::kApplicationTitle);
            if (answer == base::BoxAnswer::Yes) {
                cCon_Click();
            }
            break;
        }
        default:
            // The socket is not closed.
            m_parts.boxes.message(QString::number(number) + u'\r' + description,
                                  base::BoxIcon::Error, base::BoxButtons::Ok,
                                  QStringLiteral("Ошибка!"));
            break;
    }
}

}  // namespace kormilus::link
