#include "main_window/f_feat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <utility>

#include "base/qt_accessibility.h"
#include "base/qt_boxes.h"
#include "base/qt_work_area.h"
#include "base/twips.h"
#include "main_window/server_log_view.h"
#include "recipes/qt_numeric_box.h"
#include "tray/window_activation.h"

namespace kormilus::main_window {
namespace {

// Designed places in twips: left, top, width, height.
constexpr base::TwipsRect kLabel1{120, 120, 870, 195};
constexpr base::TwipsRect kTIP{1560, 120, 2415, 285};
constexpr base::TwipsRect kCLocal{4080, 120, 1335, 375};
constexpr base::TwipsRect kLabel2{120, 480, 1095, 195};
constexpr base::TwipsRect kTPort{1560, 480, 2415, 285};
constexpr base::TwipsRect kCCon{2760, 840, 1215, 375};
constexpr base::TwipsRect kCDisCon{4080, 840, 1215, 375};
constexpr base::TwipsRect kLStatus{0, 1320, 7215, 2775};
constexpr base::TwipsRect kLFont{0, 4200, 1215, 195};
constexpr base::TwipsRect kTFont{1320, 4200, 1215, 285};
constexpr base::TwipsRect kLabel3{2640, 4200, 210, 195};
constexpr base::TwipsRect kLSend{4680, 6360, 1335, 195};
constexpr base::TwipsRect kTCom{4680, 6600, 3615, 855};
constexpr base::TwipsRect kCSend{7320, 7560, 975, 375};
// The designed 7335 x 4575 is the outer size under the original frame. The
// client area here holds every visible control with the designed margin: as
// wide as the log (7215) and 120 below the font row (4200 + 285 + 120).
constexpr int kClientWidth = 7215;
constexpr int kClientHeight = 4605;

}  // namespace

fFeat::fFeat(FeatOptions options, QWidget* parent)
    : QWidget(parent),
      m_ownBoxes(options.boxes ? nullptr : std::make_unique<base::QtBoxes>(this)),
      m_boxes(options.boxes ? *options.boxes : *m_ownBoxes),
      m_trayPlatform(options.tray ? std::move(options.tray)
                                  : std::make_unique<tray::QtTrayPlatform>()),
      m_endProgram(std::move(options.endProgram)),
      m_wC(std::make_unique<link::QtSocket>(options.connectTimeout)),
      m_sender(*m_wC, m_boxes),
      m_receiver(*m_wC, link::ReplyServices{m_boxes, *this, m_replies},
                 link::ReceiveBuffer::kMaxPendingBytes, link::ServerReceiver::kBatchTime,
                 std::move(options.afterLargeReply)),
      m_logic(*this, m_boxes, *this, *m_trayPlatform),
      m_connection({*m_wC, *this, m_logic, *this, m_boxes, m_sender, m_receiver}) {
    setWindowTitle(kMainWindowCaption);
    setWindowIcon(featIcon());
    m_trayPlatform->setTitle(kProgramTitle);
    // Started before the desktop's panel (autostart at login), the program
    // has no tray at first; once one appears, a minimized window hides as it
    // would have at the start.
    m_trayPlatform->whenAvailabilityChanges([this] {
        if (m_loaded && !m_ending && isVisible() && isMinimized()) m_logic.Form_Resize(true);
    });
    base::presentAsFrame(this);
    new base::WorkAreaKeeper(*this);
    base::offerTrayMenuKeys(this);
    qApp->installEventFilter(this);
    // The places were designed for an 8-point sans serif of Arial's metrics;
    // wider faces would push the captions into the boxes beside them.
    QFont designed = font();
    designed.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    designed.setPointSize(8);
    setFont(designed);
    const base::ServerAddress server = options.server.value_or(
        base::ServerAddress{base::kDefaultServerHost, base::kDefaultServerPort});
    if (options.deferControls) {
        m_unbuilt = Unbuilt{server.host, server.port, {}};
        return;
    }
    createControls();
    tIP->setText(server.host);
    tPort->setText(server.port);
    base::markFocusedControls(this);
    m_trayPlatform->startIsOver();
}

void fFeat::ensureControls() {
    if (!m_unbuilt) {
        return;
    }
    const Unbuilt state = *std::exchange(m_unbuilt, std::nullopt);
    // What the tray put off waits no longer either.
    m_trayPlatform->startIsOver();
    createControls();
    tIP->setText(state.host);
    tPort->setText(state.port);
    cCon->setEnabled(state.connectEnabled);
    cDisCon->setEnabled(state.disconnectEnabled);
    {
        // Its change was handled when it was set.
        const QSignalBlocker quiet(tFont);
        tFont->setText(state.fontText);
    }
    if (state.fontTextToStore) m_logic.tFont_Change(state.fontText);
    if (isVisible()) {
        // Made under a window already shown: shown as they would have been.
        for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!control->testAttribute(Qt::WA_WState_ExplicitShowHide)) control->show();
        }
    }
}

fFeat::~fFeat() {
    if (m_unbuilt && m_unbuilt->fontTextToStore) m_logic.tFont_Change(m_unbuilt->fontText);
    // The controls go first, while the parts their handlers call still exist.
    m_ending = true;
    qApp->removeEventFilter(this);
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void fFeat::createControls() {
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    const auto place = [&](QWidget* control, const base::TwipsRect& at, const char* name) {
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(base::pixelsAtDpi(at, dpiX, dpiY));
    };
    // Labels size themselves to their captions from their designed corner.
    const auto label = [&](const QString& caption, const base::TwipsRect& at, const char* name) {
        auto* control = new QLabel(caption, this);
        control->setTextFormat(Qt::PlainText);
        place(control, at, name);
        control->adjustSize();
        return control;
    };
    const auto button = [&](const QString& caption, const base::TwipsRect& at, const char* name) {
        auto* control = new QPushButton(caption, this);
        control->setAutoDefault(false);
        place(control, at, name);
        return control;
    };

    resize(base::pixelsAtDpi(kClientWidth, dpiX), base::pixelsAtDpi(kClientHeight, dpiY));

    Label1 = label(QStringLiteral("IP-сервера:"), kLabel1, "Label1");
    tIP = new QLineEdit(this);
    place(tIP, kTIP, "tIP");
    cLocal = button(QStringLiteral("Локально"), kCLocal, "cLocal");
    Label2 = label(QStringLiteral("Порт сервера:"), kLabel2, "Label2");
    tPort = new QLineEdit(this);
    place(tPort, kTPort, "tPort");
    cCon = button(QStringLiteral("Подключить"), kCCon, "cCon");
    cDisCon = button(QStringLiteral("Отключить"), kCDisCon, "cDisCon");

    // It shows the log as kept, header and lines so far.
    lStatus = new ServerLogView(m_log, this);
    place(lStatus, kLStatus, "lStatus");

    lFont = label(QStringLiteral("Размер шрифта"), kLFont, "lFont");
    tFont = new QLineEdit(this);
    place(tFont, kTFont, "tFont");
    recipes::makeNumericBox(tFont, true);
    Label3 = label(QStringLiteral("пт."), kLabel3, "Label3");

    // The raw-command facility: hidden and outside the client area.
    lSend = label(QStringLiteral("Отсылка команд:"), kLSend, "lSend");
    tCom = new QPlainTextEdit(this);
    place(tCom, kTCom, "tCom");
    cSend = button(QStringLiteral("Send!"), kCSend, "cSend");
    cSend->setDefault(true);
    for (QWidget* hidden : {static_cast<QWidget*>(lSend), static_cast<QWidget*>(tCom),
                            static_cast<QWidget*>(cSend)}) {
        hidden->setVisible(false);
    }

    // A box is named by the caption beside it; the log has none, its first
    // line says what it is.
    for (auto [caption, box] : {std::pair{Label1, static_cast<QWidget*>(tIP)},
                                std::pair{Label2, static_cast<QWidget*>(tPort)},
                                std::pair{lFont, static_cast<QWidget*>(tFont)},
                                std::pair{lSend, static_cast<QWidget*>(tCom)}}) {
        caption->setBuddy(box);
        box->setAccessibleName(caption->text());
    }
    lStatus->setAccessibleName(QStringLiteral("Лог сервера"));

    connect(cCon, &QPushButton::clicked, this, [this] { m_connection.cCon_Click(); });
    connect(cDisCon, &QPushButton::clicked, this, [this] { m_connection.cDisCon_Click(); });
    connect(cLocal, &QPushButton::clicked, this, [this] { m_connection.cLocal_Click(); });
    connect(cSend, &QPushButton::clicked, this, [this] { cSend_Click(); });
    connect(tFont, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_logic.tFont_Change(text); });
}

bool fFeat::eventFilter(QObject* watched, QEvent* event) {
    QPoint at;
    if (base::isTrayMenuKey(watched, event, &at)) {
        m_logic.KeyboardMenu(at.x(), at.y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

base::ReplyTarget& fFeat::LoadedReplies::to() {
    Q_ASSERT(target != nullptr);  // no reply comes before the load connects
    return *target;
}

void fFeat::Form_Load(base::ReplyTarget& replies) {
    m_replies.target = &replies;
    m_logic.Form_Load();
    m_loaded = true;
    if (m_trayPlatform->isAvailable()) {
        // Minimized before it was ever shown: it stays hidden, only the tray
        // icon shows.
        setHiddenAwareState(windowState() | Qt::WindowMinimized);
    } else {
        ensureControls();
        showMinimized();
    }
}

void fFeat::AddToLog(const QString& line) {
    m_log.append(line);
    if (m_unbuilt) {
        // The first line after the load tells how the connection attempt went;
        // the request that follows a connect goes out before the controls are
        // made, from the event loop.
        if (m_loaded && !m_buildQueued) {
            m_buildQueued = true;
            QMetaObject::invokeMethod(
                this, [this] { ensureControls(); }, Qt::QueuedConnection);
        }
        return;
    }
    lStatus->logAppended();
}

QString fFeat::lStatusText() const { return m_log.text(); }

void fFeat::closeMainWindow() {
    // The query-unload handler itself: the window is usually hidden, and
    // whether a close of a hidden window reaches it is the toolkit's business.
    m_logic.Form_QueryUnload();
}

QString fFeat::serverAddress() const { return m_unbuilt ? m_unbuilt->host : tIP->text(); }
QString fFeat::serverPort() const { return m_unbuilt ? m_unbuilt->port : tPort->text(); }

void fFeat::setServerAddress(const QString& text) {
    if (m_unbuilt) {
        m_unbuilt->host = text;
    } else {
        tIP->setText(text);
    }
}

void fFeat::setConnectEnabled(bool enabled) {
    if (m_unbuilt) {
        m_unbuilt->connectEnabled = enabled;
    } else {
        cCon->setEnabled(enabled);
    }
}

void fFeat::setDisconnectEnabled(bool enabled) {
    if (m_unbuilt) {
        m_unbuilt->disconnectEnabled = enabled;
    } else {
        cDisCon->setEnabled(enabled);
    }
}

void fFeat::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !m_ending) {
        m_logic.Form_Resize(isMinimized());
    }
}

void fFeat::showEvent(QShowEvent* event) {
    ensureControls();  // however the window came to be shown
    QWidget::showEvent(event);
}

void fFeat::closeEvent(QCloseEvent* event) {
    if (m_ending) {
        event->accept();
        return;
    }
    const bool cancel = m_logic.Form_QueryUnload();
    event->setAccepted(!cancel);
}

// Asking for winId() would create the native window of a window that is to
// stay hidden (see setHiddenAwareState); the handle only goes to the menu.
quint32 fFeat::nativeHandle() { return quint32(internalWinId()); }

quint32 fFeat::iconHandle() { return m_trayPlatform->registerIcon(windowIcon()); }

void fFeat::showWindow() {
    ensureControls();
    // A host hands the program a token for the gesture it sends next (GNOME,
    // Plasma): the window it brings forward comes with the focus only with it.
    tray::showWithActivationToken(*this, m_trayPlatform->takeActivationToken());
}

void fFeat::setWindowStateNormal() {
    ensureControls();
    setHiddenAwareState(windowState() &
                        ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void fFeat::setHiddenAwareState(Qt::WindowStates states) {
    if (testAttribute(Qt::WA_WState_Created)) {
        setWindowState(states);
    } else {
        // setWindowState would create the native window first, and on X11
        // taking a native window out of the minimized state maps it: the hidden
        // window would appear. Without a native window the state is only noted
        // and applied when the window is next shown.
        overrideWindowState(states);
    }
}

void fFeat::bringToFront() {
    raise();
    if (isVisible()) activateWindow();
}

void fFeat::hideWindow() {
    if (!isVisible()) return;
    // Hiding inside the state change itself would race the window manager's
    // own iconify; once back in the event loop the window goes.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isMinimized()) return;
            hide();
            // A hidden window keeps no native window, so that the tray's
            // mouse-down can make it normal without showing it
            // (setHiddenAwareState).
            destroy();
        },
        Qt::QueuedConnection);
}

bool fFeat::trayAvailable() { return m_trayPlatform->isAvailable(); }

void fFeat::setFontText(const QString& text) {
    if (!m_unbuilt) {
        tFont->setText(text);
        return;
    }
    // As the box's change handler runs: when the text changes. The load's
    // own text (the stored size, or the default on a first start) is stored
    // with the controls, after the start's request has gone out.
    if (text != m_unbuilt->fontText) {
        m_unbuilt->fontText = text;
        if (m_loaded) {
            m_logic.tFont_Change(text);
        } else {
            m_unbuilt->fontTextToStore = true;
        }
    }
}

int fFeat::socketState() { return m_wC->State(); }

void fFeat::sendAdminMessage(const QString& typed) {
    link::SendAdminMessage(m_sender, m_boxes, typed);
}

void fFeat::endProgram() {
    m_ending = true;
    if (m_endProgram) {
        m_endProgram();
        return;
    }
    // Hiding runs no close handler; leaving the loop ends the program, and the
    // windows are destroyed without being asked.
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    QCoreApplication::exit(0);
}

void fFeat::cSend_Click() {
    // The box is multi-line: its lines go as the product keeps them, "\r\n".
    QString command = tCom->toPlainText();
    command.replace(u'\n', QStringLiteral("\r\n"));
    m_sender.SendCommand(command);
}

}  // namespace kormilus::main_window
