#pragma once

#include <QString>

#include "base/boxes.h"
#include "base/services.h"

// The physiological norms: the server's table of norm groups of one sex, the
// lists of activity coefficients (cKFA) and age bands (cVozr) built from it, and
// the chosen group's text and daily energy requirement for the report.
//
// The norms text sNorm ("$Man_Norm=" / "$Girl_Norm=" payload) is cut at
// "<Str>" into records and each record at "<Sc>" into fields: 0 not read,
// 1 group name, 2 activity coefficient, 3 age band, 4 daily requirement in kcal
// (a number text), later fields ignored. A group is the pair (field 2,
// field 3). Every comparison is exact: whole texts, letter case matters,
// nothing trimmed ("1,4" and "1.4" are different coefficients). A record with
// fewer than five fields is skipped by every operation, so that one broken
// record does not hide the table. Nothing parsed is kept: each call cuts sNorm
// afresh.
namespace kormilus::calorie {

// A combo box of the calorie request window (cKFA, cVozr), pick from list only.
class ComboBox {
public:
    virtual ~ComboBox() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString& text) = 0;
    virtual int count() const = 0;
    virtual QString itemText(int i) const = 0;
    // Selects entry i. Contract: for cKFA this raises its Click handling, which
    // runs Form_Vozr, once and before it returns, even when the toolkit already
    // had entry i current (QComboBox makes the first added entry current on its
    // own and reports no second change). An adapter whose toolkit does not
    // report selections made by the program calls Form_Vozr itself here. cVozr
    // has no Click handling.
    virtual void selectIndex(int i) = 0;
};

// The box text for a non-empty norms text none of whose records can be used.
inline const QString kMsgNormsUnreadable =
    QStringLiteral("Ошибка загрузки главного массива физиологических норм!");

// Sends "$Get_Man_Norm" and logs "Отправили запрос на физиологические нормы для
// мужчин..." when cMan is checked; then, independently, "$Get_Girl_Norm" and
// "... для женщин..." when cGirl is checked. The lists and sNorm stay.
void Zapros_Fiz(bool manChecked, bool girlChecked, base::CommandSender& sender,
                base::ServerLog& log);

// Rebuilds cKFA with each distinct coefficient (field 2) once, in the order of
// first appearance, and selects entry 0 (which runs Form_Vozr, see ComboBox).
// An empty sNorm changes nothing, silently. A non-empty sNorm without a single
// usable record shows kMsgNormsUnreadable in a plain box (OK, no icon, the
// application title) and leaves cKFA (and so cVozr) as they were.
void form_fiz_Norm(const QString& sNorm, ComboBox& cKFA, base::Boxes& boxes);

// Rebuilds cVozr with field 3 of every record whose field 2 equals the text of
// cKFA, in order, not de-duplicated, and selects entry 0 when there is one. An
// empty sNorm, or one without a single usable record (form_fiz_Norm has said
// so already), leaves cVozr as it was.
void Form_Vozr(const QString& sNorm, const QString& kfaText, ComboBox& cVozr);

// "Мужчины " when cMan is checked, then "Женщины " when cGirl is (the second
// test wins; neither gives no prefix), followed for the first record matching
// (kfaText, vozrText) by: field 1 " (" field 2 "), " field 3 " лет (" field 4
// " ккал)". No match (or an empty sNorm): the prefix alone.
QString GetFullGroup(const QString& sNorm, bool manChecked, bool girlChecked,
                     const QString& kfaText, const QString& vozrText);

// Field 4 of the first record matching (kfaText, vozrText) as read by
// recipes::ReadNumber (decimal comma, optional sign and exponent), unrounded;
// 0 when it is no number, when nothing matches, or for an empty sNorm.
double GetFizEnergy(const QString& sNorm, const QString& kfaText, const QString& vozrText);

}  // namespace kormilus::calorie
