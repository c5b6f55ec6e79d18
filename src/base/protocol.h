#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The words of the client's side of the protocol, written once. The sample
// server keeps a copy of its own (it plays the other side); a test holds the
// two to the same words.
namespace kormilus::base {

// The server closes every message with this marker; there is no length field,
// no header and no acknowledgement. On the wire it is the three Windows-1251
// bytes 0x3C 0xA5 0x3E.
inline const QString EndMarker = QStringLiteral("<\u0490>");
inline constexpr QByteArrayView kEndMarkerBytes{"<\xA5>", 3};

// The client's requests: the word, then the text it carries, if any.
inline const QString kRequestDishTables = QStringLiteral("$GetDishTables");
inline const QString kRequestDishes = QStringLiteral("$GetDishes=");         // the base's name
inline const QString kRequestComposition = QStringLiteral("$GetHSDishes=");  // base <Str> dish
inline const QString kRequestManNorms = QStringLiteral("$Get_Man_Norm");
inline const QString kRequestGirlNorms = QStringLiteral("$Get_Girl_Norm");
inline const QString kRequestMessage = QStringLiteral("$Mess=");  // to the administrator

// The server's replies, told by their first characters in any letter case; the
// payload follows the prefix. The no-norms reply is the whole message.
inline constexpr QStringView kReplyMessage = u"$Mess=";
inline constexpr QStringView kReplyBases = u"$BB=";
inline constexpr QStringView kReplyComposition = u"$HSDishes=";
inline constexpr QStringView kReplyDishes = u"$Dishes=";
inline constexpr QStringView kReplyNoNormsDatabase = u"$No_Fiz_NormDB";
inline constexpr QStringView kReplyManNorms = u"$Man_Norm=";
inline constexpr QStringView kReplyGirlNorms = u"$Girl_Norm=";
// The whole payload of a dishes reply for a base without dishes.
inline constexpr QStringView kNoDishes = u"$NO_DISHES";

// Records travel as plain text cut at fixed separators in angle brackets. There
// is no escaping: a field never holds its separator, and separators are never
// padded with blanks.
inline const QString kSepEB = QStringLiteral("<EB>");    // between recipe bases
inline const QString kSepTB = QStringLiteral("<TB>");    // between fields of a base record
inline const QString kSepBL = QStringLiteral("<BL>");    // between dish names
inline const QString kSepStr = QStringLiteral("<Str>");  // between parts of a record
inline const QString kSepSc = QStringLiteral("<Sc>");    // between fields of a part
inline const QString kSepDR = QStringLiteral("<DR>");    // between addends of a portion weight

}  // namespace kormilus::base
