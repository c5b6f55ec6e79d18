/*
 * Joins the message, names and code with carriage returns, leaving blank lines for empty names,
 * and ignores the box's answer.
 */
#include "base/boxes.h"

namespace kormilus::base {

void ShowError(Boxes& boxes, const QString& message, const QString& module,
               const QString& procedure, qint32 code) {
    const QString text = message + u'\r' + module + u'\r' + procedure + u'\r' +
                         QStringLiteral("Код: ") + QString::number(code);
    boxes.message(text, BoxIcon::Error, BoxButtons::Ok, kErrorBoxTitle);
}

}  // namespace kormilus::base
