#pragma once

class QComboBox;
class QString;
class QWidget;

// What every window of the program does for assistive technology and for
// keyboard users, beyond what the widgets do by themselves.
namespace kormilus::link {

// Assistive technology sees the top-level window as a frame with its caption
// as its name (a plain top-level widget would be an unnamed filler).
void presentAsFrame(QWidget* window);

// Assistive technology names the combo box by its accessible name (the
// caption of its label) and reads its chosen entry as its value; left to
// itself the toolkit names a combo box by its entry, so an empty box has no
// name. Its list is named the same.
void nameComboBox(QComboBox* box, const QString& name);

// Marks whichever control of the window has the keyboard focus with a frame in
// the highlight colour around it: plain to see whatever the font size, which
// the style's own focus marks are not (a dotted line around a check box's
// caption shrinks with the caption).
void markFocusedControls(QWidget* window);

}  // namespace kormilus::link
