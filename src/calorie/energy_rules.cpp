#include "calorie/energy_rules.h"

#include <cmath>

#include "link/base/settings.h"
#include "recipes/numbers.h"
#include "recipes/text_split.h"

namespace kormilus::calorie {

WindowState WindowStateFromSetting(const QString& text) {
    const std::optional<double> value = recipes::ReadNumber(text);
    if (value == 1.0) return WindowState::Minimized;
    if (value == 2.0) return WindowState::Maximized;
    return WindowState::Normal;
}

WindowState LoadWindowState() {
    return WindowStateFromSetting(link::GetSettingValue(link::kResizeStatusSetting));
}

double FontSizeFromSetting(const QString& text) {
    const std::optional<double> value = recipes::ReadNumber(text);
    if (!value || !std::isfinite(*value) || *value < 1 || *value > kMaxFontPoints) {
        return kDesignFontPoints;
    }
    return *value;
}

double LoadFontSize() { return FontSizeFromSetting(link::GetSettingValue(link::kFontSizeSetting)); }

SexBoxes cMan_Click(bool manNowChecked) { return {manNowChecked, !manNowChecked}; }

SexBoxes cGirl_Click(bool girlNowChecked) { return {!girlNowChecked, girlNowChecked}; }

void lBases_Click(const QString& baseText, link::CommandSender& sender) {
    sender.SendCommand(QStringLiteral("$GetDishes=") + baseText);
}

void lDishes_Click(bool baseSelected, const QString& baseText, const QString& dishText,
                   link::CommandSender& sender, link::Boxes& boxes) {
    if (!baseSelected) {
        link::ShowWarning(boxes, kMsgChooseGroup);
        return;
    }
    sender.SendCommand(QStringLiteral("$GetHSDishes=") + baseText + recipes::kSepStr + dishText);
}

bool fEnergy_Unload(link::Boxes& boxes, link::MainWindowControl& mainWindow) {
    const link::BoxAnswer answer = boxes.message(kCloseQuestion, link::BoxIcon::Question,
                                                 link::BoxButtons::YesNo, link::kApplicationTitle);
    if (answer != link::BoxAnswer::Yes) {
        return false;
    }
    mainWindow.setUnloadQuestion(false);
    mainWindow.closeMainWindow();
    return true;
}

}  // namespace kormilus::calorie
