#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "base/boxes.h"
#include "base/services.h"
#include "link/server_receiver.h"
#include "link/socket.h"

namespace kormilus::link {

// The connection controls of the main window, as the controller sees them.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;
    virtual QString serverAddress() const = 0;               // text of tIP
    virtual QString serverPort() const = 0;                  // text of tPort
    virtual void setServerAddress(const QString& text) = 0;  // text of tIP
    virtual void setConnectEnabled(bool enabled) = 0;        // cCon
    virtual void setDisconnectEnabled(bool enabled) = 0;     // cDisCon
};

// The lifecycle of the one connection to the recipe server: the Click handlers of
// cCon, cDisCon and cLocal, and the socket's events. It makes itself the event
// sink of the socket and hands data arrivals to the receive handler.
//
// There is no automatic retry and no timer: every new attempt after a failure
// needs the user's Yes or a click. The error handler never changes the buttons or
// the menu items; after an abort of an established connection the buttons keep
// showing the connected state until cDisCon is clicked.
class ConnectionController : public SocketEvents {
public:
    struct Parts {
        Socket& socket;
        ConnectionView& view;
        base::TrayMenuItems& tray;
        base::ServerLog& log;
        base::Boxes& boxes;
        base::CommandSender& sender;
        ServerReceiver& receiver;
    };

    explicit ConnectionController(const Parts& parts);
    ~ConnectionController() override;

    // Connect: closes the socket, connects to tIP:tPort and logs the attempt. Also
    // run at start-up, by the tray command "on" and after a Yes in the boxes below.
    // When the attempt succeeds, its address is stored as this user's last
    // connection, which the next start connects to.
    void cCon_Click();
    // Disconnect: closes the socket; nothing is logged or sent. Also the tray "off".
    void cDisCon_Click();
    // Puts this machine's address into tIP; does not connect.
    void cLocal_Click();

    // The socket's events (wC_Connect, wC_Close, wC_DataArrival, wC_Error).
    void onConnect() override;
    void onClose() override;
    // Logs why, then as onClose.
    void onLost(const QString& reason) override;
    void onDataArrival(qint64 bytesAvailable) override;
    void onError(qint32 number, const QString& description) override;

private:
    void showDisconnected();

    Parts m_parts;
    // The address of the attempt under way; tIP may be edited meanwhile.
    std::optional<std::pair<QString, QString>> m_attempt;
};

}  // namespace kormilus::link
