/*
 * Checks a typed character against a fixed set of characters, and selects a text box's whole text
 * through the FocusedControl interface.
 */
#include "recipes/numeric_keys.h"

#include "base/cp1251.h"

namespace kormilus::recipes {

bool NumericKeyFilter(int code, bool allowSeparators) {
    if (code < 27) return true;
    // Must precede the cast: 304 would wrap to 48, the digit 0, and pass.
    if (code > 255) return false;
    const char16_t ch = base::cp1251ToUnicode(static_cast<unsigned char>(code));
    const QString accepted =
        allowSeparators ? QStringLiteral("0123456789,\\/") : QStringLiteral("0123456789,");
    return accepted.contains(QChar(ch));
}

void SelectAllText(FocusedControl* focused) {
    if (focused == nullptr || !focused->isTextBox()) return;
    focused->setSelection(0, focused->textLength());
}

}  // namespace kormilus::recipes
