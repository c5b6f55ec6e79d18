#pragma once

#include <QString>

namespace kormilus::base {

// The title of every box that is given no title of its own.
inline const QString kApplicationTitle = QStringLiteral("Tobrik");
// The title of the error box.
inline const QString kErrorBoxTitle = QStringLiteral("Кормилус");

enum class BoxIcon { None, Information, Question, Error };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

// Every modal box of the program goes through this interface, so that tests can
// answer the boxes. Texts use a lone carriage return as their line break and are
// always shown as plain text, never as rich text. A box runs a nested event loop:
// socket events may be handled while it is open.
class Boxes {
public:
    virtual ~Boxes() = default;

    virtual BoxAnswer message(const QString& text, BoxIcon icon, BoxButtons buttons,
                              const QString& title) = 0;
    // The typed text, or the empty text when the user cancelled.
    virtual QString input(const QString& prompt, const QString& title) = 0;
};

// The error box of the whole program: the message, the module, the procedure and
// "Код: " with the code, one per line. Warnings about the user's action pass empty
// names and the code 0.
void ShowError(Boxes& boxes, const QString& message, const QString& module,
               const QString& procedure, qint32 code);

// A warning about the user's action: ShowError with empty names and the code 0.
inline void ShowWarning(Boxes& boxes, const QString& message) {
    ShowError(boxes, message, QString(), QString(), 0);
}

}  // namespace kormilus::base
