#pragma once

#include <QString>

#include "base/boxes.h"
#include "base/services.h"

// The rules of the calorie request window fEnergy that need no widgets: its
// settings at load, the sex boxes, the two list clicks and the close question.
namespace kormilus::calorie {

enum class WindowState { Normal, Minimized, Maximized };

// "TobrikResizeStatus" (section Data, default "0"): 0 normal, 1 minimized,
// 2 maximized. Our choice: any other text, or a number that is not one of these
// three, opens the window normal.
WindowState WindowStateFromSetting(const QString& text);
// Reads the setting; this program never writes it.
WindowState LoadWindowState();

// The design size: every control at 24 points (the two search echoes were drawn
// at 18, but the load gives every control the same size).
inline constexpr double kDesignFontPoints = 24;
// The largest size we apply; beyond it a window of this size shows nothing.
inline constexpr double kMaxFontPoints = 400;

// Get_Font's size: "Zavrel.FontSize" (section UserInterface, default "24") when
// it is a number (ReadNumber), else 24. Our choice: a number the toolkit cannot
// apply (below 1 point, beyond kMaxFontPoints, not finite) keeps the design 24.
double FontSizeFromSetting(const QString& text);
double LoadFontSize();

// The sex boxes keep exactly one checked: a click leaves the clicked box as it
// now is and gives the other the opposite state.
struct SexBoxes {
    bool man = true;
    bool girl = false;
};
SexBoxes cMan_Click(bool manNowChecked);
SexBoxes cGirl_Click(bool girlNowChecked);

// The click of lBases: "$GetDishes=" followed by the selected base, as shown.
void lBases_Click(const QString& baseText, base::CommandSender& sender);

inline const QString kMsgChooseGroup = QStringLiteral("Необходимо выбрать группу!");

// The click of lDishes: without a selected base, the warning box and nothing is
// sent; otherwise "$GetHSDishes=" with the base, "<Str>" and the dish.
void lDishes_Click(bool baseSelected, const QString& baseText, const QString& dishText,
                   base::CommandSender& sender, base::Boxes& boxes);

inline const QString kCloseQuestion = QStringLiteral("Закрыть всю программу?");

// The close of the window: asks whether to end the whole program. Yes clears
// the main window's exit question and closes it, which ends the program
// without asking again; true is returned then. No: false, only this window
// closes.
bool fEnergy_Unload(base::Boxes& boxes, base::MainWindowControl& mainWindow);

}  // namespace kormilus::calorie
