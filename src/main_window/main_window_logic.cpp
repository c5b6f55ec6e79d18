/*
 * Turns the events of the window and its tray icon into calls on the window shell, the boxes, the
 * log and the tray component. Form_Load is the entry: it creates the tray through Show_Tray, shows
 * the stored font size, connects and only then arms the exit question. The menu keys given to the
 * tray come back through MenuClick, where trayCommandForKey picks the action. Form_QueryUnload is
 * the way out and gives up m_fTray, so the handlers that use the tray test it for null.
 */
#include "main_window/main_window_logic.h"

#include <cmath>

#include "base/settings.h"
#include "link/socket.h"

namespace kormilus::main_window {

ProgramVersion programVersion() {
    return {KORMILUS_VERSION_MAJOR, KORMILUS_VERSION_MINOR, KORMILUS_VERSION_PATCH};
}

const std::array<TrayMenuEntry, 9>& trayMenuTable() {
    // The separators take positions too: counted from 1, "on" is item 4 and "off" item 5. An entry
    // put in before them moves both, while the handlers address them by kMenuItemOn and
    // kMenuItemOff.
    static const std::array<TrayMenuEntry, 9> table = {{
        {QStringLiteral("О программе..."), QStringLiteral("about"), false},
        {QStringLiteral("-"), QString(), false},
        {QStringLiteral("Настройки"), QStringLiteral("feat"), true},
        {QStringLiteral("Включить"), QStringLiteral("on"), false},
        {QStringLiteral("Выключить"), QStringLiteral("off"), false},
        {QStringLiteral("-"), QString(), false},
        {QStringLiteral("Отправить сообщение администратору"), QStringLiteral("send_mess"), false},
        {QStringLiteral("-"), QString(), false},
        {QStringLiteral("Выход"), QStringLiteral("close"), false},
    }};
    return table;
}

QString trayToolTip(const ProgramVersion& version) {
    return QStringLiteral("Сервер рецептур :: %1.%2.%3")
        .arg(version.major)
        .arg(version.minor)
        .arg(version.revision);
}

TrayCommand trayCommandForKey(const QString& key) {
    struct Entry {
        QString key;
        TrayCommand command;
    };
    static const Entry table[] = {
        {QStringLiteral("about"), TrayCommand::About},
        {QStringLiteral("feat"), TrayCommand::Feat},
        {QStringLiteral("on"), TrayCommand::On},
        {QStringLiteral("off"), TrayCommand::Off},
        {QStringLiteral("send_mess"), TrayCommand::SendMessage},
        {QStringLiteral("close"), TrayCommand::Close},
    };
    // A key with no entry, such as "About" with a capital, falls through to None, and MenuClick
    // then does nothing.
    for (const Entry& entry : table) {
        if (entry.key == key) return entry.command;  // case matters
    }
    return TrayCommand::None;
}

std::optional<double> readFontSize(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    // "inf" and "nan" read as numbers to the locale but are no size.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString fontSizeToShow(const QString& stored, const QLocale& locale) {
    const std::optional<double> size = readFontSize(stored, locale);
    if (!size) return base::kFontSizeSetting.defaultValue;
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // The shortest form that reads back as the same number: a stored 12.50 is shown as 12.5 in a
    // locale with a decimal point.
    return plain.toString(*size, 'g', QLocale::FloatingPointShortest);
}

MainWindowLogic::MainWindowLogic(MainWindowShell& shell, base::Boxes& boxes, base::ServerLog& log,
                                 tray::TrayPlatform& trayPlatform)
    : m_shell(shell), m_boxes(boxes), m_log(log), m_trayPlatform(trayPlatform) {}

MainWindowLogic::~MainWindowLogic() = default;

void MainWindowLogic::Form_Load() {
    Show_Tray();
    Show_Font();
    m_shell.cCon_Click();
    // Set last: a close that comes in while the steps above run finds it false and ends the
    // program without asking.
    bUnLoadQues = true;
}

void MainWindowLogic::Show_Tray() {
    m_fTray = std::make_unique<tray::fTray>(m_trayPlatform, this);
    m_fTray->Initialise(m_shell.nativeHandle());
    m_fTray->setIconHandle(m_shell.iconHandle());
    m_fTray->setToolTip(trayToolTip(programVersion()));
    for (const TrayMenuEntry& entry : trayMenuTable()) {
        m_fTray->AddMenuItem(entry.caption, entry.key, entry.isDefault, 0, 0, -1, false, true);
    }
}

void MainWindowLogic::Show_Font() {
    // Setting the text runs tFont_Change, which stores the value again: a
    // stored value that is no number is replaced by "24" at every start.
    m_shell.setFontText(fontSizeToShow(base::GetSettingValue(base::kFontSizeSetting)));
}

void MainWindowLogic::tFont_Change(const QString& text) {
    // A half-typed text leaves the last readable size in the settings: after "12" and then "12x"
    // it is still "12".
    if (readFontSize(text)) base::SaveSettingValue(base::kFontSizeSetting, text);
}

void MainWindowLogic::Form_Resize(bool minimized) {
    if (!minimized) return;
    if (m_shell.trayAvailable()) {
        m_shell.hideWindow();
    } else {
        // Hidden, the window could not be reached again.
        logNoTrayOnce();
    }
}

void MainWindowLogic::logNoTrayOnce() {
    if (m_noTrayLogged) return;
    m_noTrayLogged = true;
    m_log.AddToLog(kNoTrayLine);
}

bool MainWindowLogic::Form_QueryUnload() {
    if (m_asking) return true;  // the question is already open
    if (bUnLoadQues) {
        m_asking = true;
        const base::BoxAnswer answer = m_boxes.message(kExitQuestion, base::BoxIcon::Question,
                                                       base::BoxButtons::YesNo, kExitTitle);
        // Cleared before the answer is judged, so that after a No the next close asks again.
        m_asking = false;
        if (answer != base::BoxAnswer::Yes) return true;
    }
    if (m_fTray) {
        m_fTray->Unload();
        // The "close" command gets here from inside ShowMenu of this very object, so it is moved
        // aside and not destroyed. An object already set aside is not replaced, as that would
        // destroy it.
        if (!m_releasedTray) m_releasedTray = std::move(m_fTray);
    }
    m_shell.endProgram();
    return false;
}

void MainWindowLogic::MenuClick(int lIndex, const QString& sKey) {
    Q_UNUSED(lIndex);
    switch (trayCommandForKey(sKey)) {
        case TrayCommand::About:
            m_boxes.message(kAboutText, base::BoxIcon::Information, base::BoxButtons::Ok,
                            kAboutTitle);
            break;
        case TrayCommand::Feat:
            m_shell.showWindow();
            break;
        case TrayCommand::On:
            m_shell.cCon_Click();
            break;
        case TrayCommand::Off:
            m_shell.cDisCon_Click();
            break;
        case TrayCommand::SendMessage: {
            const QString typed = m_boxes.input(kSendPrompt, kSendTitle);
            if (!typed.isEmpty()) m_shell.sendAdminMessage(typed);
            break;
        }
        case TrayCommand::Close:
            // The result is not needed: after a No nothing has changed, and after a Yes the
            // program has been told to end.
            Form_QueryUnload();
            break;
        case TrayCommand::None:
            break;
    }
}

void MainWindowLogic::SysTrayDoubleClick(int eButton) {
    Q_UNUSED(eButton);  // either button
    BringForward();
}

void MainWindowLogic::BringForward() {
    // Showing comes first because setWindowStateNormal does not reveal a hidden window.
    m_shell.showWindow();
    m_shell.setWindowStateNormal();
    m_shell.bringToFront();
}

void MainWindowLogic::SysTrayMouseDown(int eButton) {
    // The window becomes normal without being shown: it appears only through
    // "feat" or a double-click, and then in its normal state.
    m_shell.setWindowStateNormal();
    m_shell.bringToFront();
    // Every state but closed counts as connected, so "off" can then be chosen and "on" cannot.
    // Both items are set before the menu opens, since ShowMenu returns only after the choice has
    // been carried out.
    const bool closed = m_shell.socketState() == link::kStateClosed;
    EnableMenuItem(base::kMenuItemOn, closed);
    EnableMenuItem(base::kMenuItemOff, !closed);
    // The chosen command runs inside ShowMenu, before this handler returns.
    if (eButton == 2 && m_fTray) m_fTray->ShowMenu();
}

void MainWindowLogic::KeyboardMenu(qint32 x, qint32 y) {
    if (!m_fTray) return;
    const bool closed = m_shell.socketState() == link::kStateClosed;
    EnableMenuItem(base::kMenuItemOn, closed);
    EnableMenuItem(base::kMenuItemOff, !closed);
    m_fTray->ShowMenuAt({x, y});
}

void MainWindowLogic::EnableMenuItem(int index, bool enabled) {
    if (!m_fTray) return;
    // Without the catch a missing item would end SysTrayMouseDown before ShowMenu, and the right
    // click would open no menu. Exceptions of other types still pass through.
    try {
        m_fTray->EnableMenuItem(index, enabled);
    } catch (const tray::TrayError&) {
        // A menu without that item: the window's steps go on regardless.
    }
}

}  // namespace kormilus::main_window
