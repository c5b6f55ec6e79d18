#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "recipe_data.h"

namespace kormilus::server {

// What the server does with one request: the bytes it answers, if any, and
// the line it logs.
struct Outcome {
    std::optional<QByteArray> reply;  // Windows-1251, closed by the end marker
    QString logLine;                  // one line, without line breaks
};

// The request → reply rules of the sample recipe server, without sockets.
//
// Commands are recognised by their prefix, case-sensitively, as the client
// writes them:
//   "$GetDishTables"                 → "$BB=" with every base
//   "$GetDishes=<base>"              → "$Dishes=" with its dishes, or
//                                      "$Dishes=$NO_DISHES" (also for an unknown base)
//   "$GetHSDishes=<base><Str><dish>" → "$HSDishes=" with the composition record,
//                                      or "$Mess=" saying that it was not found
//   "$Get_Man_Norm", "$Get_Girl_Norm"→ "$Man_Norm=", "$Girl_Norm=" with the norms,
//                                      or "$No_Fiz_NormDB" when the data has none
//   "$Mess=<text>"                   → logged, not answered
// Anything else is logged and not answered.
class RecipeService {
public:
    explicit RecipeService(RecipeData data);

    Outcome handle(const QString& request) const;

    const RecipeData& data() const { return m_data; }

private:
    Outcome dishes(const QString& request, const QString& baseName) const;
    Outcome composition(const QString& request, const QString& argument) const;
    Outcome norms(const QString& request, const QByteArray& reply, qsizetype groups) const;

    RecipeData m_data;
    QHash<QString, qsizetype> m_baseIndex;
    std::vector<QHash<QString, qsizetype>> m_dishIndex;
    // The fixed replies are built once; a synthetic base makes them large.
    QByteArray m_basesReply;
    std::vector<QByteArray> m_dishesReplies;
    QByteArray m_menReply;
    QByteArray m_womenReply;
};

// A reply as it travels: the text in Windows-1251 followed by the end marker.
QByteArray frameReply(const QString& text);

// The norms payload of a table: records at "<Str>", fields at "<Sc>" (record
// number from 1, group, coefficient, age band, kcal).
QString normsPayload(const std::vector<NormGroup>& table);

// The composition record of a dish: protein, fat and the two carbohydrate
// fields at "<Sc>", then "<Str>", then the name and the yield at "<Sc>".
QString compositionRecord(const Dish& dish);

}  // namespace kormilus::server
