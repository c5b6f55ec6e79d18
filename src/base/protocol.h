#pragma once

#include <QByteArrayView>
#include <QString>

namespace kormilus::base {

// The server closes every message with this marker; there is no length field,
// no header and no acknowledgement. On the wire it is the three Windows-1251
// bytes 0x3C 0xA5 0x3E.
inline const QString EndMarker = QStringLiteral("<\u0490>");
inline constexpr QByteArrayView kEndMarkerBytes{"<\xA5>", 3};

}  // namespace kormilus::base
