/*
 * Asks the server for norm tables and turns a received table into combo box entries, a line of
 * group text and an energy figure. Functions that read the table go through usableRecords, whose
 * length check is what makes the fixed field indexes valid. Filling runs in a chain: form_fiz_Norm
 * lists the coefficients and selects the first, and that selection leads to Form_Vozr, which lists
 * the matching age bands. GetFullGroup and GetFizEnergy then look up the chosen pair through the
 * same findGroup, so both describe the same record.
 */
#include "calorie/norms.h"

#include <QSet>

#include "base/protocol.h"
#include "recipes/numbers.h"
#include "recipes/text_split.h"

namespace kormilus::calorie {
namespace {

using recipes::splitText;

constexpr qsizetype kNormFields = 5;

// The records of the norms text that carry all five fields, in payload order.
QList<QStringList> usableRecords(const QString& sNorm) {
    QList<QStringList> records;
    for (const QString& record : splitText(sNorm, base::kSepStr)) {
        QStringList fields = splitText(record, base::kSepSc);
        // Short records are dropped here, so callers may index fields 1 to 4 without a check of
        // their own.
        if (fields.size() >= kNormFields) records << std::move(fields);
    }
    return records;
}

// The first usable record of the group (kfaText, vozrText), or nullptr.
const QStringList* findGroup(const QList<QStringList>& records, const QString& kfaText,
                             const QString& vozrText) {
    // The reference matters: the returned pointer goes into the caller's list, which must outlive
    // it. With duplicate groups the earliest record wins.
    for (const QStringList& fields : records) {
        if (fields[2] == kfaText && fields[3] == vozrText) return &fields;
    }
    return nullptr;
}

}  // namespace

void Zapros_Fiz(bool manChecked, bool girlChecked, base::CommandSender& sender,
                base::ServerLog& log) {
    if (manChecked) {
        sender.SendCommand(base::kRequestManNorms);
        log.AddToLog(QStringLiteral("Отправили запрос на физиологические нормы для мужчин..."));
    }
    if (girlChecked) {
        sender.SendCommand(base::kRequestGirlNorms);
        log.AddToLog(QStringLiteral("Отправили запрос на физиологические нормы для женщин..."));
    }
}

void form_fiz_Norm(const QString& sNorm, ComboBox& cKFA, base::Boxes& boxes) {
    if (sNorm.isEmpty()) return;
    const QList<QStringList> records = usableRecords(sNorm);
    if (records.isEmpty()) {
        boxes.message(kMsgNormsUnreadable, base::BoxIcon::None, base::BoxButtons::Ok,
                      base::kApplicationTitle);
        return;
    }
    // Cleared only once usable records are known to exist, so an unreadable table leaves the old
    // entries in place.
    cKFA.clear();
    // The entries listed so far, looked up at once: a table of a million distinct
    // coefficients would otherwise compare each with all before it.
    QSet<QString> listed;
    for (const QStringList& fields : records) {
        // Coefficients 1,4 then 1,6 then 1,4 give two entries, 1,4 and 1,6.
        if (!listed.contains(fields[2])) {
            listed.insert(fields[2]);
            cKFA.addItem(fields[2]);
        }
    }
    if (cKFA.count() > 0) cKFA.selectIndex(0);
}

void Form_Vozr(const QString& sNorm, const QString& kfaText, ComboBox& cVozr) {
    if (sNorm.isEmpty()) return;
    const QList<QStringList> records = usableRecords(sNorm);
    if (records.isEmpty()) return;
    cVozr.clear();
    for (const QStringList& fields : records) {
        // A repeated age band gives two equal entries; choosing either finds the first record,
        // since the lookup goes by text.
        if (fields[2] == kfaText) cVozr.addItem(fields[3]);
    }
    if (cVozr.count() > 0) cVozr.selectIndex(0);
}

QString GetFullGroup(const QString& sNorm, bool manChecked, bool girlChecked,
                     const QString& kfaText, const QString& vozrText) {
    QString prefix;
    if (manChecked) prefix = QStringLiteral("Мужчины ");
    if (girlChecked) prefix = QStringLiteral("Женщины ");
    if (sNorm.isEmpty()) return prefix;
    const QList<QStringList> records = usableRecords(sNorm);
    const QStringList* group = findGroup(records, kfaText, vozrText);
    if (!group) return prefix;
    const QStringList& f = *group;
    // Fields 1 to 4 of "Группа I", "1,4", "18-29" and "2450" with manChecked give "Мужчины Группа
    // I (1,4), 18-29 лет (2450 ккал)".
    return prefix + f[1] + QStringLiteral(" (") + f[2] + QStringLiteral("), ") + f[3] +
           QStringLiteral(" лет (") + f[4] + QStringLiteral(" ккал)");
}

double GetFizEnergy(const QString& sNorm, const QString& kfaText, const QString& vozrText) {
    if (sNorm.isEmpty()) return 0.0;
    const QList<QStringList> records = usableRecords(sNorm);
    const QStringList* group = findGroup(records, kfaText, vozrText);
    if (!group) return 0.0;
    // Zero stands for both an unreadable number and a missing group, so callers cannot tell the
    // two apart.
    return recipes::ReadNumber((*group)[4]).value_or(0.0);
}

}  // namespace kormilus::calorie
