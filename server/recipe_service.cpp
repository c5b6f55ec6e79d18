/*
 * Answers client requests from recipe data held in memory. The constructor indexes bases and
 * dishes by name and encodes the base list, the dish lists and the norms replies once; handling a
 * request afterwards changes nothing in the object. handle() chooses a branch by the request's
 * prefix and returns an Outcome, which pairs the reply bytes, or no reply for messages and unknown
 * commands, with a line for the log. Dish compositions and replies about unknown names are built
 * per request.
 */
#include "recipe_service.h"

#include <QStringList>

#include "base/cp1251.h"
#include "base/protocol.h"
#include "vocabulary.h"

namespace kormilus::server {
namespace {

const QString kArrow = QStringLiteral(" → ");

// Counted in QString characters, before escaping, so the logged text can be somewhat longer.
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
    // Cut first and escaped after, so a huge request is not scanned whole. A request of 5000
    // characters shows its first 200 and then "… (знаков: 5000)".
    return printable(request.left(kEchoLimit)) + QStringLiteral("… (знаков: ") +
           QString::number(request.size()) + u')';
}

// For replies built per request: the same text is sent and logged. Prepared replies go out with a
// short summary instead, so long lists stay out of the log.
Outcome answer(const QString& request, const QString& replyText) {
    return {frameReply(replyText), echo(request) + kArrow + echo(replyText)};
}

}  // namespace

QByteArray frameReply(const QString& text) {
    // The marker is added as raw bytes after encoding, and it is what ends a message on the wire;
    // each reply must pass through here exactly once.
    QByteArray bytes = base::encodeCp1251(text);
    bytes.append(base::kEndMarkerBytes);
    return bytes;
}

// Each record starts with its row number, counted from 1, then group, coefficient, age band and
// kcal. An empty table gives an empty text.
QString normsPayload(const std::vector<NormGroup>& table) {
    QStringList records;
    records.reserve(qsizetype(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const NormGroup& g = table[i];
        records << QStringList{QString::number(i + 1), g.group, g.coefficient, g.ageBand, g.kcal}
                       .join(kSepSc);
    }
    return records.join(kSepStr);
}

// The figures come first, then kSepStr, then the name and yield: protein, fat, carbA, carbB |
// name, yield, with kSepSc between the fields of each half.
QString compositionRecord(const Dish& dish) {
    return QStringList{dish.protein, dish.fat, dish.carbA, dish.carbB}.join(kSepSc) + kSepStr +
           dish.name + kSepSc + dish.yield;
}

RecipeService::RecipeService(RecipeData data) : m_data(std::move(data)) {
    // A base record is its name and its number; the client reads the name only.
    QStringList baseRecords;
    // Sized before the loop writes to it. m_dishIndex and m_dishesReplies run parallel to
    // m_data.bases, so one position from m_baseIndex serves all three.
    m_dishIndex.resize(m_data.bases.size());
    for (std::size_t b = 0; b < m_data.bases.size(); ++b) {
        const RecipeBase& base = m_data.bases[b];
        m_baseIndex.insert(base.name, qsizetype(b));
        baseRecords << base.name + kSepTB + QString::number(b + 1);
        QStringList names;
        names.reserve(qsizetype(base.dishes.size()));
        for (std::size_t d = 0; d < base.dishes.size(); ++d) {
            // Stores positions, not copies; they stay right because the bases and dishes are not
            // changed after construction.
            m_dishIndex[b].insert(base.dishes[d].name, qsizetype(d));
            names << base.dishes[d].name;
        }
        m_dishesReplies.push_back(
            frameReply(kReplyDishes + (names.isEmpty() ? kNoDishes : names.join(kSepBL))));
    }
    m_basesReply = frameReply(kReplyBases + baseRecords.join(kSepEB));
    const QByteArray noNorms = frameReply(kReplyNoNormsDatabase);
    m_menReply =
        m_data.menNorms ? frameReply(kReplyManNorms + normsPayload(*m_data.menNorms)) : noNorms;
    m_womenReply = m_data.womenNorms
                       ? frameReply(kReplyGirlNorms + normsPayload(*m_data.womenNorms))
                       : noNorms;
}

Outcome RecipeService::handle(const QString& request) const {
    // Prefixes are tried from top to bottom and the first match wins, so a prefix that begins with
    // another one has to be tested before it.
    if (request.startsWith(kRequestDishTables)) {
        return {m_basesReply, echo(request) + kArrow + kReplyBases + QStringLiteral(" (баз: ") +
                                  QString::number(m_data.bases.size()) + u')'};
    }
    if (request.startsWith(kRequestDishes)) {
        return dishes(request, request.mid(kRequestDishes.size()));
    }
    if (request.startsWith(kRequestComposition)) {
        return composition(request, request.mid(kRequestComposition.size()));
    }
    if (request.startsWith(kRequestManNorms)) {
        // -1 stands for a missing table, so that a present table with 0 groups is still reported
        // as a table.
        return norms(request, m_menReply,
                     m_data.menNorms ? qsizetype(m_data.menNorms->size()) : -1);
    }
    if (request.startsWith(kRequestGirlNorms)) {
        return norms(request, m_womenReply,
                     m_data.womenNorms ? qsizetype(m_data.womenNorms->size()) : -1);
    }
    if (request.startsWith(kRequestMessage)) {
        return {std::nullopt, QStringLiteral("Сообщение администратору: ") +
                                  printable(request.mid(kRequestMessage.size()))};
    }
    return {std::nullopt, QStringLiteral("Неизвестная команда (без ответа): ") + echo(request)};
}

Outcome RecipeService::dishes(const QString& request, const QString& baseName) const {
    // The rest of the request is the name as it stands: matching is exact, with case and spaces
    // counting.
    const auto found = m_baseIndex.constFind(baseName);
    if (found == m_baseIndex.constEnd()) {
        // The client gets the same reply as for a base without dishes; the log line alone tells
        // the two apart.
        return {frameReply(kReplyDishes + kNoDishes), echo(request) + kArrow + kReplyDishes +
                                                          kNoDishes +
                                                          QStringLiteral(" (нет такой базы)")};
    }
    const std::size_t count = m_data.bases[*found].dishes.size();
    return {m_dishesReplies[*found], echo(request) + kArrow +
                                         (count == 0 ? kReplyDishes + kNoDishes
                                                     : kReplyDishes + QStringLiteral(" (блюд: ") +
                                                           QString::number(count) + u')')};
}

Outcome RecipeService::composition(const QString& request, const QString& argument) const {
    // The first separator is the cut. checkName refuses names that contain kSepStr, so a stored
    // base name cannot be split in the wrong place.
    const qsizetype cut = argument.indexOf(kSepStr);
    if (cut < 0) {
        return answer(request,
                      kReplyMessage +
                          QStringLiteral("Неверный запрос состава блюда: нет разделителя ") +
                          kSepStr + QStringLiteral(" между базой и блюдом."));
    }
    const QString baseName = argument.left(cut);
    const QString dishName = argument.mid(cut + kSepStr.size());
    const auto base = m_baseIndex.constFind(baseName);
    if (base == m_baseIndex.constEnd()) {
        return answer(
            request, kReplyMessage +
                         QStringLiteral("База рецептур «%1» не найдена на сервере.").arg(baseName));
    }
    // The search stays inside the named base, so a dish that exists only in another base counts as
    // not found.
    const QHash<QString, qsizetype>& index = m_dishIndex[*base];
    const auto dish = index.constFind(dishName);
    if (dish == index.constEnd()) {
        return answer(
            request,
            kReplyMessage +
                QStringLiteral("Блюдо «%1» не найдено в базе «%2».").arg(dishName, baseName));
    }
    return answer(request,
                  kReplyComposition + compositionRecord(m_data.bases[*base].dishes[*dish]));
}

Outcome RecipeService::norms(const QString& request, const QByteArray& reply,
                             qsizetype groups) const {
    if (groups < 0) {
        return {reply, echo(request) + kArrow + kReplyNoNormsDatabase};
    }
    // The reply is already chosen by the caller; the prefix is worked out again just for the log
    // line.
    const QString prefix = request.startsWith(kRequestManNorms) ? kReplyManNorms : kReplyGirlNorms;
    return {reply, echo(request) + kArrow + prefix + QStringLiteral(" (групп: ") +
                       QString::number(groups) + u')'};
}

}  // namespace kormilus::server
