#pragma once

#include <QIcon>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/boxes.h"
#include "base/services.h"
#include "base/settings.h"
#include "link/command_sender.h"
#include "link/connection_controller.h"
#include "link/qt_socket.h"
#include "link/server_receiver.h"
#include "main_window/main_window_logic.h"
#include "main_window/server_log.h"
#include "tray/qt_tray_platform.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kormilus::base {
class QtBoxes;
}

namespace kormilus::main_window {

class ServerLogView;

// How the main window is put together; every part has a real default.
struct FeatOptions {
    base::Boxes* boxes = nullptr;             // nullptr: the real boxes (QtBoxes)
    std::unique_ptr<tray::DesktopTray> tray;  // nullptr: the notification area (QtTrayPlatform)
    // Ends the program at once. Empty: hide every window and leave the event
    // loop, so that no other window's close handler runs.
    std::function<void()> endProgram;
    std::optional<base::ServerAddress> server;  // presets tIP and tPort (--server)
    std::chrono::milliseconds connectTimeout = link::QtSocket::kConnectTimeout;
    // The controls are made only once the start's connection attempt has been
    // answered, or earlier when the window is shown: the first text box loads
    // the font database, and the request to the server need not wait for it.
    // The program starts so; a test that looks at the controls at once does not.
    bool deferControls = false;
    // Runs after a long reply has been dispatched (the program's memory policy);
    // empty, nothing runs.
    std::function<void()> afterLargeReply = {};
};

// fFeat, the main window: connection settings, the server log, the font-size
// box and the hidden raw-command box. It owns the socket wC, the receive
// handler, the connection's controller and, through its rules
// (MainWindowLogic), the tray component m_fTray. It lives as long as the
// program.
//
// The calorie side is made after it, with sender(), the log, boxes() and the
// MainWindowControl of this window, and is given to Form_Load as the target of
// the server's replies: the load connects, and the first reply can only arrive
// from the event loop after that.
//
// The raw-command controls lSend, tCom and cSend lie hidden outside the client
// area, as designed; nothing makes them reachable.
class fFeat : public QWidget,
              public base::ServerLog,
              public base::MainWindowControl,
              public link::ConnectionView,
              private MainWindowShell {
    Q_OBJECT
public:
    explicit fFeat(FeatOptions options = {}, QWidget* parent = nullptr);
    ~fFeat() override;

    // The load handler, then the window comes up minimized: hidden when there is
    // a notification area, on the task bar when there is none. The server's
    // replies go to `replies` from here on.
    void Form_Load(base::ReplyTarget& replies);

    // What the calorie side uses.
    base::CommandSender& sender() { return m_sender; }
    base::Boxes& boxes() { return m_boxes; }

    // The server log, lines separated by "\r\n"; the box shows one line a row,
    // a line's own breaks as rows too, and of a long line its beginning
    // (shownScrollingText).
    void AddToLog(const QString& line) override;
    // The log with the whole text of every line (within the log's bound,
    // ServerLogText). What the user types into the box changes only what the
    // box shows.
    QString lStatusText() const;

    // Shown, normal and at the front (another start of the program asks).
    void bringForward() { m_logic.BringForward(); }

    void setUnloadQuestion(bool ask) override { m_logic.bUnLoadQues = ask; }
    void closeMainWindow() override;
    bool unloadQuestion() const { return m_logic.bUnLoadQues; }

    // The connection controls as the controller sees them.
    QString serverAddress() const override;
    QString serverPort() const override;
    void setServerAddress(const QString& text) override;
    void setConnectEnabled(bool enabled) override;
    void setDisconnectEnabled(bool enabled) override;

    tray::fTray* tray() const { return m_logic.tray(); }
    tray::DesktopTray& trayPlatform() const { return *m_trayPlatform; }
    link::Socket& socket() { return *m_wC; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The Menu key and Shift+F10 in this window and in the other windows that
    // offer the tray menu.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // MainWindowShell
    quint32 nativeHandle() override;
    quint32 iconHandle() override;
    void showWindow() override;
    void setWindowStateNormal() override;
    void bringToFront() override;
    void hideWindow() override;
    bool trayAvailable() override;
    void setFontText(const QString& text) override;
    int socketState() override;
    void cCon_Click() override { m_connection.cCon_Click(); }
    void cDisCon_Click() override { m_connection.cDisCon_Click(); }
    void sendAdminMessage(const QString& typed) override;
    void endProgram() override;

    void setHiddenAwareState(Qt::WindowStates states);
    void createControls();
    // Makes the controls if they do not exist yet and gives them what was set
    // meanwhile.
    void ensureControls();
    void cSend_Click();

    // The receive handler's view of where the replies go: the target the load
    // was given.
    class LoadedReplies : public base::ReplyTarget {
    public:
        base::ReplyTarget* target = nullptr;

    private:
        void form_Bases_Bl(const QString& payload) override { to().form_Bases_Bl(payload); }
        void Fill_Dishes(const QString& payload) override { to().Fill_Dishes(payload); }
        void dishesReplyBegins() override { to().dishesReplyBegins(); }
        void receiveComposition(const QString& record) override { to().receiveComposition(record); }
        void receiveNorms(const QString& payload) override { to().receiveNorms(payload); }
        base::ReplyTarget& to();
    };

    ServerLogText m_log{kLogHeader};
    std::unique_ptr<base::QtBoxes> m_ownBoxes;
    base::Boxes& m_boxes;
    std::unique_ptr<tray::DesktopTray> m_trayPlatform;
    std::function<void()> m_endProgram;
    std::unique_ptr<link::QtSocket> m_wC;
    link::SocketCommandSender m_sender;
    LoadedReplies m_replies;
    link::ServerReceiver m_receiver;
    MainWindowLogic m_logic;
    link::ConnectionController m_connection;
    bool m_ending = false;

    // What the controls are to show, while they do not exist (deferControls).
    struct Unbuilt {
        QString host;
        QString port;
        QString fontText;
        bool connectEnabled = true;
        bool disconnectEnabled = true;
        bool fontTextToStore = false;  // stored once the controls are made
    };
    std::optional<Unbuilt> m_unbuilt;
    bool m_loaded = false;  // Form_Load has run
    bool m_buildQueued = false;

    QLabel* Label1 = nullptr;
    QLineEdit* tIP = nullptr;
    QPushButton* cLocal = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* tPort = nullptr;
    QPushButton* cCon = nullptr;
    QPushButton* cDisCon = nullptr;
    ServerLogView* lStatus = nullptr;
    QLabel* lFont = nullptr;
    QLineEdit* tFont = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lSend = nullptr;
    QPlainTextEdit* tCom = nullptr;
    QPushButton* cSend = nullptr;
};

// The main window's icon, also the tray icon: a plate with a fork.
QIcon featIcon();

}  // namespace kormilus::main_window
