/*
 * Checks the rules behind the calorie window as free functions, without building the window.
 * Setting texts become a window state or a font size, and a text that cannot be applied gives the
 * default. Clicks and closing act through the sender, boxes and main window passed in, so the
 * tests hand over recorders and read back what was done.
 */
#include "calorie/energy_rules.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "support/recorders.h"
#include "support/scripted_boxes.h"

namespace kormilus::calorie {
namespace {

TEST(EnergyRulesTest, WindowStateFromSettingFallsBackToNormal) {
    // The text is read as a number with a decimal comma and must equal 0, 1 or 2: "2,0" is
    // Maximized, while "1,5" is not rounded to a state. "1E400" exceeds the range of a double and
    // ends as Normal.
    const struct {
        const char* text;
        WindowState state;
    } cases[] = {
        {"0", WindowState::Normal},      {"1", WindowState::Minimized},
        {"2", WindowState::Maximized},   {" 2 ", WindowState::Maximized},
        {"2,0", WindowState::Maximized}, {"3", WindowState::Normal},
        {"-1", WindowState::Normal},     {"1,5", WindowState::Normal},
        {"abc", WindowState::Normal},    {"", WindowState::Normal},
        {"1E400", WindowState::Normal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowStateFromSetting(QString::fromUtf8(c.text)), c.state) << c.text;
    }
}

TEST(EnergyRulesTest, FontSizeKeepsDesignSizeForWhatCannotBeApplied) {
    // Sizes from 1 to 400 are kept, both ends included, so "0,5" and "401" give 24. A point is no
    // decimal separator: "12.5" gives 24, "12,5" gives 12.5.
    const struct {
        const char* text;
        double size;
    } cases[] = {
        {"24", 24},  {"12", 12},   {"12,5", 12.5}, {" 18 ", 18}, {"400", 400},
        {"1", 1},    {"0", 24},    {"-12", 24},    {"0,5", 24},  {"401", 24},
        {"1E9", 24}, {"12.5", 24}, {"abc", 24},    {"", 24},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontSizeFromSetting(QString::fromUtf8(c.text)), c.size) << c.text;
    }
}

TEST(EnergyRulesTest, SettingsAreReadFromTheirSectionsWithDefaults) {
    // Both loads come before the first save, so they must return the defaults.
    EXPECT_EQ(LoadWindowState(), WindowState::Normal);
    EXPECT_EQ(LoadFontSize(), 24);
    base::SaveSettingValue(base::kResizeStatusSetting, QStringLiteral("2"));
    base::SaveSettingValue(base::kFontSizeSetting, QStringLiteral("12"));
    EXPECT_EQ(LoadWindowState(), WindowState::Maximized);
    EXPECT_EQ(LoadFontSize(), 12);
    // Keys in the wrong section are not ours.
    base::SaveSettingValue(base::kResizeStatusSetting, QStringLiteral("0"));
    // A loader that looked in this section would return 30 instead of the 24 saved next.
    base::SaveSettingValue({base::kSectionData, base::kFontSizeSetting.key, QString()},
                           QStringLiteral("30"));
    base::SaveSettingValue(base::kFontSizeSetting, QStringLiteral("24"));
    EXPECT_EQ(LoadWindowState(), WindowState::Normal);
    EXPECT_EQ(LoadFontSize(), 24);
}

TEST(EnergyRulesTest, SexBoxesKeepExactlyOneChecked) {
    // The clicked box as it now is, the other one opposite.
    EXPECT_EQ(cMan_Click(true).man, true);
    EXPECT_EQ(cMan_Click(true).girl, false);
    // A box left unchecked by its click was the checked one, so the choice passes to the other
    // box.
    EXPECT_EQ(cMan_Click(false).man, false);
    EXPECT_EQ(cMan_Click(false).girl, true);
    EXPECT_EQ(cGirl_Click(true).girl, true);
    EXPECT_EQ(cGirl_Click(true).man, false);
    EXPECT_EQ(cGirl_Click(false).girl, false);
    EXPECT_EQ(cGirl_Click(false).man, true);
}

TEST(EnergyRulesTest, ListClicksSendTheirRequests) {
    testing::RecordingSender sender;
    testing::ScriptedBoxes boxes;
    lBases_Click(QStringLiteral("Первые блюда"), sender);
    lDishes_Click(true, QStringLiteral("Первые блюда"), QStringLiteral("Борщ"), sender, boxes);
    EXPECT_EQ(sender.commands, (QStringList{QStringLiteral("$GetDishes=Первые блюда"),
                                            QStringLiteral("$GetHSDishes=Первые блюда<Str>Борщ")}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(EnergyRulesTest, DishWithoutBaseWarnsAndSendsNothing) {
    testing::RecordingSender sender;
    testing::ScriptedBoxes boxes;
    // False means that no base is selected; the box then replaces the request.
    lDishes_Click(false, QString(), QStringLiteral("Борщ"), sender, boxes);
    EXPECT_TRUE(sender.commands.isEmpty());
    // Stops the test here if no box was shown, because shown[0] would not exist.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Необходимо выбрать группу!\r\r\rКод: 0"));
    EXPECT_EQ(boxes.shown[0].icon, base::BoxIcon::Error);
}

TEST(EnergyRulesTest, CloseQuestionEndsTheProgramOnlyOnYes) {
    for (const base::BoxAnswer answer : {base::BoxAnswer::Yes, base::BoxAnswer::No}) {
        testing::ScriptedBoxes boxes;
        boxes.answers.push_back(answer);
        testing::RecordingMainWindow mainWindow;
        const bool ended = fEnergy_Unload(boxes, mainWindow);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Закрыть всю программу?"));
        EXPECT_EQ(boxes.shown[0].icon, base::BoxIcon::Question);
        EXPECT_EQ(boxes.shown[0].buttons, base::BoxButtons::YesNo);
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Tobrik"));
        if (answer == base::BoxAnswer::Yes) {
            EXPECT_TRUE(ended);
            // The order counts: the main window is told to skip its own question before it is
            // closed.
            EXPECT_EQ(mainWindow.calls, (QStringList{"no question", "close"}));
        } else {
            EXPECT_FALSE(ended);
            EXPECT_TRUE(mainWindow.calls.isEmpty());
        }
    }
}

}  // namespace
}  // namespace kormilus::calorie
