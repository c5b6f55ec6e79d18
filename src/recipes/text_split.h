#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include "base/protocol.h"

// The one way every record is cut at the separators of base/protocol.h.
namespace kormilus::recipes {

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
