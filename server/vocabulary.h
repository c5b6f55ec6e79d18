#pragma once

#include <QString>

// The words of the server's side of the protocol. The client writes the same
// words in its own header (base/protocol.h); this copy is kept apart on
// purpose: the sample server plays the other side, and a word mistyped in one
// header that both used would pass every test against it. A test holds the two
// to the same words.
namespace kormilus::server {

// What the client asks.
inline const QString kRequestDishTables = QStringLiteral("$GetDishTables");
inline const QString kRequestDishes = QStringLiteral("$GetDishes=");
inline const QString kRequestComposition = QStringLiteral("$GetHSDishes=");
inline const QString kRequestManNorms = QStringLiteral("$Get_Man_Norm");
inline const QString kRequestGirlNorms = QStringLiteral("$Get_Girl_Norm");
inline const QString kRequestMessage = QStringLiteral("$Mess=");

// What the server answers.
inline const QString kReplyMessage = QStringLiteral("$Mess=");
inline const QString kReplyBases = QStringLiteral("$BB=");
inline const QString kReplyComposition = QStringLiteral("$HSDishes=");
inline const QString kReplyDishes = QStringLiteral("$Dishes=");
inline const QString kReplyNoNormsDatabase = QStringLiteral("$No_Fiz_NormDB");
inline const QString kReplyManNorms = QStringLiteral("$Man_Norm=");
inline const QString kReplyGirlNorms = QStringLiteral("$Girl_Norm=");
inline const QString kNoDishes = QStringLiteral("$NO_DISHES");

// The separators of the records.
inline const QString kSepEB = QStringLiteral("<EB>");
inline const QString kSepTB = QStringLiteral("<TB>");
inline const QString kSepBL = QStringLiteral("<BL>");
inline const QString kSepStr = QStringLiteral("<Str>");
inline const QString kSepSc = QStringLiteral("<Sc>");
inline const QString kSepDR = QStringLiteral("<DR>");

}  // namespace kormilus::server
