/*
 * Turns setting texts, check box states, list clicks and the close request of the calorie window
 * into plain values, server commands or boxes. Nothing is kept between calls: the caller passes in
 * what its controls show and applies what comes back. Each setting has a text parser and a loader
 * that fetches the text for it.
 */
#include "calorie/energy_rules.h"

#include <cmath>

#include "base/protocol.h"
#include "base/settings.h"
#include "recipes/numbers.h"

namespace kormilus::calorie {

WindowState WindowStateFromSetting(const QString& text) {
    const std::optional<double> value = recipes::ReadNumber(text);
    // An empty optional equals no number, so unreadable text falls through to Normal; 1.5 does
    // too.
    if (value == 1.0) return WindowState::Minimized;
    if (value == 2.0) return WindowState::Maximized;
    return WindowState::Normal;
}

WindowState LoadWindowState() {
    return WindowStateFromSetting(base::GetSettingValue(base::kResizeStatusSetting));
}

double FontSizeFromSetting(const QString& text) {
    const std::optional<double> value = recipes::ReadNumber(text);
    // The empty test must come first, as the others dereference value. NaN fails both range
    // comparisons, so isfinite has to catch it.
    if (!value || !std::isfinite(*value) || *value < 1 || *value > kMaxFontPoints) {
        return kDesignFontPoints;
    }
    return *value;
}

double LoadFontSize() { return FontSizeFromSetting(base::GetSettingValue(base::kFontSizeSetting)); }

SexBoxes cMan_Click(bool manNowChecked) { return {manNowChecked, !manNowChecked}; }

SexBoxes cGirl_Click(bool girlNowChecked) { return {!girlNowChecked, girlNowChecked}; }

void lBases_Click(const QString& baseText, base::CommandSender& sender) {
    sender.SendCommand(base::kRequestDishes + baseText);
}

void lDishes_Click(bool baseSelected, const QString& baseText, const QString& dishText,
                   base::CommandSender& sender, base::Boxes& boxes) {
    if (!baseSelected) {
        base::ShowWarning(boxes, kMsgChooseGroup);
        return;
    }
    sender.SendCommand(base::kRequestComposition + baseText + base::kSepStr + dishText);
}

bool fEnergy_Unload(base::Boxes& boxes, base::MainWindowControl& mainWindow) {
    const base::BoxAnswer answer = boxes.message(kCloseQuestion, base::BoxIcon::Question,
                                                 base::BoxButtons::YesNo, base::kApplicationTitle);
    if (answer != base::BoxAnswer::Yes) {
        return false;
    }
    // Must precede the close, which could otherwise ask again.
    mainWindow.setUnloadQuestion(false);
    mainWindow.closeMainWindow();
    return true;
}

}  // namespace kormilus::calorie
