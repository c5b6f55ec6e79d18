#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>

namespace kormilus::base {

// The wire speaks Windows-1251 in both directions: one byte is one character.
//
// Every one of the 256 bytes decodes to a character. The code page leaves 0x98
// undefined; we decode it to U+0098 (the C1 control of the same number), as
// Windows itself does, so that no byte is ever lost or merged with another.
// Encoding maps U+0098 back to 0x98; any other character that the code page
// cannot hold becomes "?".
QString decodeCp1251(QByteArrayView bytes);
// The same, piece by piece, telling `decoded` of each piece of up to pieceSize
// bytes once it is decoded (a caller may then let go of its memory).
QString decodeCp1251(QByteArrayView bytes, qsizetype pieceSize,
                     const std::function<void(QByteArrayView piece)>& decoded);
QByteArray encodeCp1251(QStringView text);

// The character a single byte stands for, and the byte of a character
// (or '?' when the code page has none for it).
char16_t cp1251ToUnicode(unsigned char byte);
char unicodeToCp1251(char16_t ch);

}  // namespace kormilus::base
