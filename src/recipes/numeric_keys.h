#pragma once

#include <QString>

// The rules of the numeric text boxes (the portion box tOut and the font-size
// box tFont): which typed keys they take, and the select-all on focus.
namespace kormilus::recipes {

// Judges one typed key by its Windows-1251 character code. Codes below 27 are
// control keys and always pass: Backspace (8), Tab (9), Enter (13) and the
// control-letter combinations 1-26 (copy 3, paste 22, cut 24). Escape (27) does
// not. Otherwise the key passes exactly when its character is one of
// "0123456789,\/" (allowSeparators set) or "0123456789," (clear). A refused key
// is to be dropped by the caller. Pasted text is not judged.
bool NumericKeyFilter(int code, bool allowSeparators);

// The control that has the keyboard focus in the active window, as far as
// SelectAllText needs to know it.
class FocusedControl {
public:
    virtual ~FocusedControl() = default;
    virtual bool isTextBox() const = 0;
    // Of a text box: the length of its text, and setting its selection.
    virtual qsizetype textLength() const = 0;
    virtual void setSelection(qsizetype start, qsizetype length) = 0;
};

// Selects the whole text of the focused control when it is a text box, so that
// the next typed key replaces it; any other control (or none: nullptr) is left
// alone.
void SelectAllText(FocusedControl* focused);

}  // namespace kormilus::recipes
