#include "recipe_service.h"

#include <QStringList>

#include "base/cp1251.h"
#include "base/protocol.h"

namespace kormilus::server {
namespace {

const QString kGetDishTables = QStringLiteral("$GetDishTables");
const QString kGetDishes = QStringLiteral("$GetDishes=");
const QString kGetHSDishes = QStringLiteral("$GetHSDishes=");
const QString kGetManNorm = QStringLiteral("$Get_Man_Norm");
const QString kGetGirlNorm = QStringLiteral("$Get_Girl_Norm");
const QString kMess = QStringLiteral("$Mess=");

const QString kStr = QStringLiteral("<Str>");
const QString kSc = QStringLiteral("<Sc>");

const QString kArrow = QStringLiteral(" → ");

constexpr qsizetype kEchoLimit = 200;

// Control characters would break the one-line-per-event log.
QString printable(QString text) {
    text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\t', QStringLiteral("\\t"));
    return text;
}

// A request as the log shows it: long ones (a stray client may send
// megabytes) are cut, with their length.
QString echo(const QString& request) {
    if (request.size() <= kEchoLimit) {
        return printable(request);
    }
    return printable(request.left(kEchoLimit)) + QStringLiteral("… (знаков: ") +
           QString::number(request.size()) + u')';
}

Outcome answer(const QString& request, const QString& replyText) {
    return {frameReply(replyText), echo(request) + kArrow + echo(replyText)};
}

}  // namespace

QByteArray frameReply(const QString& text) {
    QByteArray bytes = base::encodeCp1251(text);
    bytes.append(base::kEndMarkerBytes);
    return bytes;
}

QString normsPayload(const std::vector<NormGroup>& table) {
    QStringList records;
    records.reserve(qsizetype(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const NormGroup& g = table[i];
        records << QStringList{QString::number(i + 1), g.group, g.coefficient, g.ageBand, g.kcal}
                       .join(kSc);
    }
    return records.join(kStr);
}

QString compositionRecord(const Dish& dish) {
    return QStringList{dish.protein, dish.fat, dish.carbA, dish.carbB}.join(kSc) + kStr +
           dish.name + kSc + dish.yield;
}

RecipeService::RecipeService(RecipeData data) : m_data(std::move(data)) {
    // A base record is its name and its number; the client reads the name only.
    QStringList baseRecords;
    m_dishIndex.resize(m_data.bases.size());
    for (std::size_t b = 0; b < m_data.bases.size(); ++b) {
        const RecipeBase& base = m_data.bases[b];
        m_baseIndex.insert(base.name, qsizetype(b));
        baseRecords << base.name + QStringLiteral("<TB>") + QString::number(b + 1);
        QStringList names;
        names.reserve(qsizetype(base.dishes.size()));
        for (std::size_t d = 0; d < base.dishes.size(); ++d) {
            m_dishIndex[b].insert(base.dishes[d].name, qsizetype(d));
            names << base.dishes[d].name;
        }
        m_dishesReplies.push_back(frameReply(
            QStringLiteral("$Dishes=") +
            (names.isEmpty() ? QStringLiteral("$NO_DISHES") : names.join(QStringLiteral("<BL>")))));
    }
    m_basesReply = frameReply(QStringLiteral("$BB=") + baseRecords.join(QStringLiteral("<EB>")));
    const QByteArray noNorms = frameReply(QStringLiteral("$No_Fiz_NormDB"));
    m_menReply = m_data.menNorms
                     ? frameReply(QStringLiteral("$Man_Norm=") + normsPayload(*m_data.menNorms))
                     : noNorms;
    m_womenReply =
        m_data.womenNorms
            ? frameReply(QStringLiteral("$Girl_Norm=") + normsPayload(*m_data.womenNorms))
            : noNorms;
}

Outcome RecipeService::handle(const QString& request) const {
    if (request.startsWith(kGetDishTables)) {
        return {m_basesReply, echo(request) + kArrow + QStringLiteral("$BB= (баз: ") +
                                  QString::number(m_data.bases.size()) + u')'};
    }
    if (request.startsWith(kGetDishes)) {
        return dishes(request, request.mid(kGetDishes.size()));
    }
    if (request.startsWith(kGetHSDishes)) {
        return composition(request, request.mid(kGetHSDishes.size()));
    }
    if (request.startsWith(kGetManNorm)) {
        return norms(request, m_menReply,
                     m_data.menNorms ? qsizetype(m_data.menNorms->size()) : -1);
    }
    if (request.startsWith(kGetGirlNorm)) {
        return norms(request, m_womenReply,
                     m_data.womenNorms ? qsizetype(m_data.womenNorms->size()) : -1);
    }
    if (request.startsWith(kMess)) {
        return {std::nullopt, QStringLiteral("Сообщение администратору: ") +
                                  printable(request.mid(kMess.size()))};
    }
    return {std::nullopt, QStringLiteral("Неизвестная команда (без ответа): ") + echo(request)};
}

Outcome RecipeService::dishes(const QString& request, const QString& baseName) const {
    const auto found = m_baseIndex.constFind(baseName);
    if (found == m_baseIndex.constEnd()) {
        return {frameReply(QStringLiteral("$Dishes=$NO_DISHES")),
                echo(request) + kArrow + QStringLiteral("$Dishes=$NO_DISHES (нет такой базы)")};
    }
    const std::size_t count = m_data.bases[*found].dishes.size();
    return {m_dishesReplies[*found],
            echo(request) + kArrow +
                (count == 0 ? QStringLiteral("$Dishes=$NO_DISHES")
                            : QStringLiteral("$Dishes= (блюд: ") + QString::number(count) + u')')};
}

Outcome RecipeService::composition(const QString& request, const QString& argument) const {
    const qsizetype cut = argument.indexOf(kStr);
    if (cut < 0) {
        return answer(request, QStringLiteral("$Mess=Неверный запрос состава блюда: "
                                              "нет разделителя <Str> между базой и блюдом."));
    }
    const QString baseName = argument.left(cut);
    const QString dishName = argument.mid(cut + kStr.size());
    const auto base = m_baseIndex.constFind(baseName);
    if (base == m_baseIndex.constEnd()) {
        return answer(
            request,
            QStringLiteral("$Mess=База рецептур «%1» не найдена на сервере.").arg(baseName));
    }
    const QHash<QString, qsizetype>& index = m_dishIndex[*base];
    const auto dish = index.constFind(dishName);
    if (dish == index.constEnd()) {
        return answer(
            request,
            QStringLiteral("$Mess=Блюдо «%1» не найдено в базе «%2».").arg(dishName, baseName));
    }
    return answer(request, QStringLiteral("$HSDishes=") +
                               compositionRecord(m_data.bases[*base].dishes[*dish]));
}

Outcome RecipeService::norms(const QString& request, const QByteArray& reply,
                             qsizetype groups) const {
    if (groups < 0) {
        return {reply, echo(request) + kArrow + QStringLiteral("$No_Fiz_NormDB")};
    }
    const QString prefix = request.startsWith(kGetManNorm) ? QStringLiteral("$Man_Norm=")
                                                           : QStringLiteral("$Girl_Norm=");
    return {reply, echo(request) + kArrow + prefix + QStringLiteral(" (групп: ") +
                       QString::number(groups) + u')'};
}

}  // namespace kormilus::server
