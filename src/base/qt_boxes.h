#pragma once

#include "base/boxes.h"

class QWidget;

namespace kormilus::base {

// The real boxes: QMessageBox and QInputDialog, always with plain text. A box
// stands on a window of the program, so that no window raised later covers
// it: the open box it was asked from, the active window, else `mainWindow`
// or another window that is shown; with none shown it stays above all
// windows. It is at least as wide as its title, a text taller than the screen
// scrolls inside it, and its access keys work in either keyboard group.
class QtBoxes : public Boxes {
public:
    explicit QtBoxes(QWidget* mainWindow = nullptr) : m_parent(mainWindow) {}

    BoxAnswer message(const QString& text, BoxIcon icon, BoxButtons buttons,
                      const QString& title) override;
    QString input(const QString& prompt, const QString& title) override;

private:
    // The window the next box stands on; nullptr when none is shown.
    QWidget* boxParent() const;

    QWidget* m_parent;
};

// Box texts break their lines with a lone carriage return; the toolkit wants "\n".
QString toDisplayLines(const QString& text);

}  // namespace kormilus::base
