#pragma once

#include <QString>
#include <QStringView>

namespace kormilus::base {

// How much of a text from the server a control shows: a log line, a box, a
// list or combo box entry, the composition label. Laying out one long line
// costs a text widget time that grows with the square of its length, so a
// server that sends megabytes in one message would freeze the window. The
// controls show the first characters and say how long the text was; the text
// itself is kept whole wherever it is sent back, compared or printed.
inline constexpr qsizetype kShownTextMaxChars = 3000;
// A list or combo box entry is one row of its list: of a text of many lines it
// shows the first ones, so that a row never outgrows the list.
inline constexpr int kShownTextMaxLines = 25;
// No bound on the lines, for a control that scrolls its text: a box (its text
// area scrolls when taller than the screen) and the server log.
inline constexpr int kNoLineBound = 0;

// The number of characters of a text: a surrogate pair is one character.
qsizetype characterCount(QStringView text);

// Whether shownText gives the text unchanged.
bool isShownWhole(QStringView text, int maxLines = kShownTextMaxLines);

// The text itself when it has at most kShownTextMaxChars UTF-16 units and at
// most maxLines lines ("\r\n", a lone "\r" and a lone "\n" each end a line;
// kNoLineBound: any number). Otherwise its beginning within both limits, never
// cut inside a surrogate pair or between "\r" and "\n" and without the line
// break it was cut at, followed on the same line by the note
// "… (показано начало, всего символов: N)", N the characterCount of the whole
// text.
QString shownText(const QString& text, int maxLines = kShownTextMaxLines);

// The same of a text whose characterCount is known: a long text is counted
// once, not each time it is shown.
QString shownText(QStringView text, int maxLines, qsizetype characters);

}  // namespace kormilus::base
