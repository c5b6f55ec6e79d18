#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "base/boxes.h"
#include "base/services.h"
#include "tray/f_tray.h"

// The rules of the main window fFeat, free of any toolkit: its start-up, the
// tray icon and menu, the tray commands, the font-size box and the exit. The
// window itself only shows controls and forwards its events here.
namespace kormilus::main_window {

// The program's version numbers; 1.0.0 in this release.
struct ProgramVersion {
    int major;
    int minor;
    int revision;
};
ProgramVersion programVersion();

inline const QString kMainWindowCaption = QStringLiteral("Клиент");
inline const QString kLogHeader = QStringLiteral("Лог сервера:\r\n");

inline const QString kExitQuestion = QStringLiteral("Выходим. Уверены?");
inline const QString kExitTitle = QStringLiteral("Сервер рецептур");
inline const QString kAboutText =
    QStringLiteral("Сервер рецептур :: Фитнесс-расчет\rКлиентская часть");
inline const QString kAboutTitle = QStringLiteral("Кормилус 5 версия");
// The program's name where a desktop names its icon.
inline const QString kProgramTitle = QStringLiteral("Кормилус 5");
inline const QString kSendPrompt = QStringLiteral("Введите текст сообщения:");
inline const QString kSendTitle = QStringLiteral("Отправка сообщения администратору");
// Logged once when the desktop has no notification area.
inline const QString kNoTrayLine =
    QStringLiteral("Область уведомлений недоступна: окно остаётся на панели задач");

// One item of the tray menu.
struct TrayMenuEntry {
    QString caption;
    QString key;
    bool isDefault;
};
// The nine items, in order (counted from 1); only "Настройки" is the default.
const std::array<TrayMenuEntry, 9>& trayMenuTable();

// "Сервер рецептур :: " and the version as plain decimal numbers.
QString trayToolTip(const ProgramVersion& version);

// What a tray menu key asks for; keys are compared exactly.
enum class TrayCommand { None, About, Feat, On, Off, SendMessage, Close };
TrayCommand trayCommandForKey(const QString& key);

// The font size box: a text is a size when it reads as a finite number in the
// user's locale.
std::optional<double> readFontSize(const QString& text, const QLocale& locale = QLocale());
// What the box shows for a stored value: the number written back in the
// locale (without digit grouping), or "24" when the value is no number.
QString fontSizeToShow(const QString& stored, const QLocale& locale = QLocale());

// The main window's operations the rules use.
class MainWindowShell {
public:
    virtual ~MainWindowShell() = default;
    virtual quint32 nativeHandle() = 0;  // the window handle
    virtual quint32 iconHandle() = 0;
    virtual void showWindow() = 0;
    // Sets the window state to normal; shows nothing that is hidden.
    virtual void setWindowStateNormal() = 0;
    virtual void bringToFront() = 0;
    virtual void hideWindow() = 0;
    virtual bool trayAvailable() = 0;
    // The text of tFont; a change of it runs tFont_Change.
    virtual void setFontText(const QString& text) = 0;
    // The socket's state: 0 closed, anything else not closed.
    virtual int socketState() = 0;
    virtual void cCon_Click() = 0;
    virtual void cDisCon_Click() = 0;
    // The tray command "send_mess" with a text the user typed (not empty).
    virtual void sendAdminMessage(const QString& typed) = 0;
    // Ends the program at once: no other window's close handler runs.
    virtual void endProgram() = 0;
};

// The main window's rules. It owns the tray component m_fTray (created by
// Show_Tray), receives its events and enables its items for the connection.
class MainWindowLogic : public tray::TrayEvents, public base::TrayMenuItems {
public:
    MainWindowLogic(MainWindowShell& shell, base::Boxes& boxes, base::ServerLog& log,
                    tray::TrayPlatform& trayPlatform);
    ~MainWindowLogic() override;

    // The load handler: Show_Tray, Show_Font, connect, then bUnLoadQues.
    void Form_Load();
    void Show_Tray();
    void Show_Font();
    // Stores the text, as typed, when it reads as a number; else nothing.
    void tFont_Change(const QString& text);
    // A minimized window hides itself, unless there is no notification area to
    // bring it back from: then it stays on the task bar, and the log says so once.
    void Form_Resize(bool minimized);
    // Asks, unloads the tray and ends the program. True when the user said No:
    // the window stays and nothing else changes.
    bool Form_QueryUnload();

    // Tray events.
    void MenuClick(int lIndex, const QString& sKey) override;
    void SysTrayDoubleClick(int eButton) override;
    void SysTrayMouseDown(int eButton) override;
    // The Menu key or Shift+F10 in one of the program's windows: the tray
    // menu, with its items set for the connection as a right click sets them,
    // at that point of the screen; no window is brought forward.
    void KeyboardMenu(qint32 x, qint32 y);
    // Shows the window in its normal state at the front, as a double-click on
    // the icon does (another start of the program asks for it).
    void BringForward();

    // Items 4 and 5 follow the connection; a missing item is ignored.
    void EnableMenuItem(int index, bool enabled) override;

    tray::fTray* tray() const { return m_fTray.get(); }

    // While true, closing the main window asks first. The calorie request window
    // clears it before it ends the program.
    bool bUnLoadQues = false;

private:
    void logNoTrayOnce();

    MainWindowShell& m_shell;
    base::Boxes& m_boxes;
    base::ServerLog& m_log;
    tray::TrayPlatform& m_trayPlatform;
    std::unique_ptr<tray::fTray> m_fTray;
    // Released at exit while its own event may still be on the stack; it lives,
    // inert, until the window goes.
    std::unique_ptr<tray::fTray> m_releasedTray;
    bool m_noTrayLogged = false;
    bool m_asking = false;
};

}  // namespace kormilus::main_window
