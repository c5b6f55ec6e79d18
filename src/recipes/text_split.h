#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The separators of the server's records and the one way every record is cut.
namespace kormilus::recipes {

// Records travel as plain text cut at fixed separators in angle brackets. There
// is no escaping: a field never holds its separator, and separators are never
// padded with blanks.
inline const QString kSepEB = QStringLiteral("<EB>");    // between recipe bases
inline const QString kSepTB = QStringLiteral("<TB>");    // between fields of a base record
inline const QString kSepBL = QStringLiteral("<BL>");    // between dish names
inline const QString kSepStr = QStringLiteral("<Str>");  // between parts of a record
inline const QString kSepSc = QStringLiteral("<Sc>");    // between fields of a part
inline const QString kSepDR = QStringLiteral("<DR>");    // between addends of a portion weight

// Cuts the text at every occurrence of the separator, searched from the left
// without overlap and compared exactly (letter case matters). n occurrences
// give n + 1 pieces, empty pieces included; the empty text gives no pieces at
// all (not one empty piece). Nothing is trimmed. The separator must not be empty.
QStringList splitText(QStringView text, QStringView separator);
// The same; a text without the separator is its own one piece, sharing the
// characters instead of copying them (a reply may be megabytes).
QStringList splitText(const QString& text, QStringView separator);

// The inverse of splitText: the pieces with the separator between each two;
// no pieces give the empty text.
QString joinText(const QStringList& pieces, QStringView separator);

// Piece i of a list, or nullptr when the list has no such piece.
inline const QString* pieceAt(const QStringList& pieces, qsizetype i) {
    return i >= 0 && i < pieces.size() ? &pieces[i] : nullptr;
}

}  // namespace kormilus::recipes
