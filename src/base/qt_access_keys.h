#pragma once

class QWidget;

namespace kormilus::base {

// Makes the access keys of a window's captions (its buttons, check boxes and
// the labels of other controls) work whichever keyboard group is active: Alt
// with the key that carries the letter in the other layout does what Alt with
// the letter does, unless another shortcut of the window takes that key.
void addOtherGroupAccessKeys(QWidget* window);

}  // namespace kormilus::base
