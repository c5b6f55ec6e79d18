#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// How numbers are read from and written into the texts of the recipe server.
// Numbers travel with the decimal comma: twelve and a half is "12,5".
namespace kormilus::recipes {

// Reads one number, exactly rounded to the nearest double, or fails. The whole
// text must match, in this order:
//   blanks*  [+|-]  digits with at most one decimal comma (before, between or
//   after them), at least one digit  [ (E|e) [+|-] digit+ ]  blanks*
// A blank is U+0020; the digits are 0-9 only. A point is not a separator here,
// digit grouping is not accepted, and anything else fails, the empty text and a
// text of blanks included.
// Beyond the range of a double the text fails (as a number too large to hold);
// a value too small to hold reads as zero of its sign.
std::optional<double> ReadNumber(QStringView text);

// Reads a portion weight: the sum of addends separated by "/", "\" or "<DR>"
// (150/50 weighs 200). Each addend may use the point or the comma; an empty
// addend counts 0, the empty text weighs 0. Fails as ReadNumber fails on any
// addend (a lone comma, "1,2,3"), and when the sum is too large to hold.
// Shows nothing.
std::optional<double> StrToNum(QStringView text);

// Rounds to the given number of decimals, halves away from zero. The half is
// judged on the value's decimal form of 15 significant digits, not on its exact
// binary value: 0.15 (binary 0.1499999...) rounds to 0.2, and a sum that lands
// a rounding noise below 8.5 still gives 9. Non-finite values come back as they are.
double roundHalfAwayFromZero(double value, int decimals = 0);

// The two display patterns of the figures on screen and on the report:
// kOneDecimal is "0.0" (exactly one digit after the comma), kWhole is "0".
// Both round as roundHalfAwayFromZero does, write the decimal comma, no digit
// grouping, and "-" before a value that is still negative after rounding
// (-0.04 gives "0,0", not "-0,0"). A non-finite value gives the empty text.
enum class DisplayPattern { kOneDecimal, kWhole };
QString formatDisplay(double value, DisplayPattern pattern);

// The number text of a report entry: at most 15 significant digits, the decimal
// comma, no grouping, no trailing zeros and no comma at all when whole (18,75;
// 150). Magnitudes from 1E+15 up and below 1E-04 are written in exponent form
// ("1,5E+20", "1E-05"). ReadNumber reads every result back to the value within
// 15 significant digits. -0 is written "0". The value must be finite (a
// non-finite value gives the empty text, which is no number).
QString formatEntryNumber(double value);

}  // namespace kormilus::recipes
