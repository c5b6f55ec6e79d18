#pragma once

#include "link/base/boxes.h"

class QWidget;

namespace kormilus::link {

// The real boxes: QMessageBox and QInputDialog, always with plain text.
class QtBoxes : public Boxes {
public:
    explicit QtBoxes(QWidget* parent = nullptr) : m_parent(parent) {}

    BoxAnswer message(const QString& text, BoxIcon icon, BoxButtons buttons,
                      const QString& title) override;
    QString input(const QString& prompt, const QString& title) override;

private:
    QWidget* m_parent;
};

// Box texts break their lines with a lone carriage return; the toolkit wants "\n".
QString toDisplayLines(const QString& text);

}  // namespace kormilus::link
