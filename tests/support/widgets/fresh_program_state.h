#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "base/settings.h"

namespace kormilus::testing {

// The fixture of the tests that drive the calorie side with real widgets: the
// stored settings as at a fresh start (the calorie window opens normal with
// the font size 24). The program-wide values (no composition current, an
// empty report) are those of the calorie side the test builds, fresh with it.
// When the test ends, the previews it left open are deleted, before the
// test's own members go.
class FreshProgramState : public ::testing::Test {
protected:
    FreshProgramState() {
        base::SaveSettingValue(base::kResizeStatusSetting, QStringLiteral("0"));
        base::SaveSettingValue(base::kFontSizeSetting, QStringLiteral("24"));
    }
    void TearDown() override {
        // The windows' own popups are top-level widgets too and go with them.
        QList<QPointer<QWidget>> previews;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("fPreView")) previews.append(widget);
        }
        qDeleteAll(previews);
    }

    // Typed characters as the keyboard delivers them: a Cyrillic letter is a
    // key press carrying that letter.
    static void type(QWidget* widget, const QString& text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &release);
        }
    }
};

}  // namespace kormilus::testing
