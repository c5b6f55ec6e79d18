/*
 * Shows modal message and input boxes and reduces their results to the program's own answer types.
 * Message text is first shortened, then its line breaks are converted by toDisplayLines. Both
 * calls block until the user closes the box.
 */
#include "link/base/qt_boxes.h"

#include <QInputDialog>
#include <QMessageBox>

#include "link/base/shown_text.h"

namespace kormilus::link {

QString toDisplayLines(const QString& text) {
    QString lines = text;
    // Pairs go first: "a\r\nb\rc" becomes three lines, whereas replacing lone returns first would
    // turn the pair into two breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    return lines;
}

BoxAnswer QtBoxes::message(const QString& text, BoxIcon icon, BoxButtons buttons,
                           const QString& title) {
    QMessageBox box(m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(title);
    // A box lays out its whole text: of a long one it shows the beginning.
    box.setText(toDisplayLines(shownText(text)));
    switch (icon) {
        case BoxIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case BoxIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case BoxIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case BoxIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    if (buttons == BoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    // An Ok box has one possible answer, however it was closed.
    if (buttons == BoxButtons::Ok) {
        return BoxAnswer::Ok;
    }
    // Anything but an explicit Yes counts as No, including closing the box.
    return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

QString QtBoxes::input(const QString& prompt, const QString& title) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, QString(), &accepted);
    // Cancelling gives an empty text, the same as accepting an empty field, so callers cannot
    // distinguish them.
    return accepted ? text : QString();
}

}  // namespace kormilus::link
