#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <optional>

namespace kormilus::testing {

// Hovering: the tooltip event the widget gets when the mouse rests at pos.
// A tooltip shown before is gone first (it fades out by itself), so that
// what shows afterwards is this tooltip or none.
inline void hover(QWidget* widget, QPoint pos) {
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
        << "the tooltip shown before stays";
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
}

// The tooltip on screen as the user reads it (markup rendered, not shown), or
// none when no tooltip shows.
inline std::optional<QString> shownToolTip() {
    if (!QToolTip::isVisible()) return std::nullopt;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* label = qobject_cast<QLabel*>(window);
        if (label == nullptr || !label->isVisible() ||
            label->objectName() != QStringLiteral("qtooltip_label")) {
            continue;
        }
        QTextDocument shown;
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            shown.setHtml(label->text());
        } else {
            shown.setPlainText(label->text());
        }
        return shown.toPlainText();
    }
    return std::nullopt;
}

}  // namespace kormilus::testing
