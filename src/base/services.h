#pragma once

#include <QString>

// The small interfaces through which the subsystems reach one another without
// depending on each other. The main window fFeat is the server log and the
// main window control, the link's SocketCommandSender sends commands, the main
// window's rules (MainWindowLogic) hold the tray menu items, and the calorie
// side (CalorieSide) is where the replies go; tests use recording fakes.
namespace kormilus::base {

// The server log of the main window.
class ServerLog {
public:
    virtual ~ServerLog() = default;
    // Appends one line; never fails towards the caller.
    virtual void AddToLog(const QString& line) = 0;
};

// Frames one command with the end marker and queues it to the server. Failures
// are reported to the user inside the call; the caller goes on as if sent.
class CommandSender {
public:
    virtual ~CommandSender() = default;
    virtual void SendCommand(const QString& command) = 0;
};

// What the server's replies fill on the calorie side of the program. The
// implementation creates (and so loads) the calorie request window first when
// it does not exist.
class ReplyTarget {
public:
    virtual ~ReplyTarget() = default;
    // "$BB=": fill the recipe-base list.
    virtual void form_Bases_Bl(const QString& payload) = 0;
    // "$Dishes=": fill the dish list.
    virtual void Fill_Dishes(const QString& payload) = 0;
    // A "$Dishes=" reply has been framed and its text is about to be decoded;
    // Fill_Dishes with it follows. The old dish list, which Fill_Dishes empties
    // first, may go now, so that it does not live beside the new reply's text.
    virtual void dishesReplyBegins() {}
    // "$HSDishes=": make the record the current composition, then show it as a
    // record that has just arrived.
    virtual void receiveComposition(const QString& record) = 0;
    // "$Man_Norm=" / "$Girl_Norm=": store the norms text, then form_fiz_Norm.
    virtual void receiveNorms(const QString& payload) = 0;
};

// Items of the tray menu, counted from 1; the connection enables "on" (4) and
// "off" (5) as its state changes.
class TrayMenuItems {
public:
    virtual ~TrayMenuItems() = default;
    virtual void EnableMenuItem(int index, bool enabled) = 0;
};

// What the calorie request window may do to the main window: clear the exit
// question and close it, which ends the program.
class MainWindowControl {
public:
    virtual ~MainWindowControl() = default;
    virtual void setUnloadQuestion(bool ask) = 0;  // bUnLoadQues
    virtual void closeMainWindow() = 0;
};

inline constexpr int kMenuItemOn = 4;
inline constexpr int kMenuItemOff = 5;

}  // namespace kormilus::base
