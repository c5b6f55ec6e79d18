#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "base/boxes.h"
#include "recipes/report_list.h"

// The composition record of a dish: its figures scaled to the typed portion in
// the label lHS, and the report entries made from it.
//
// A composition record ("$HSDishes=" payload) is cut at "<Str>" into parts and
// each part at "<Sc>" into fields. Part 0: protein, fat, carbohydrate fields A
// and B (grams), further values. Part 1: dish name, portion weight (yield),
// further fields. The nutrients are those of the portion that part 1 names.
namespace kormilus::recipes {

// At least two parts, part 0 with at least four fields and part 1 with at
// least two, and fields 0 to 3 of part 0 numbers (ReadNumber).
bool isReadableRecord(const QString& record);

// Energy in kcal of the fields of part 0: fat x 9 + protein x 4 + A x 3.8 +
// B x 4.1, summed in this order; with roundResult, rounded to whole kcal,
// halves away from zero (8.5 gives 9). Fields past 3 are ignored; a missing
// field or one that is no number counts 0 (callers check the record first).
double CalcKkal(const QStringList& part0Fields, bool roundResult);

// What the window needs for ShowComposition and the three buttons.
class CompositionControls {
public:
    virtual ~CompositionControls() = default;
    virtual QString tOutText() const = 0;
    // Contract (the re-entrancy of ShowComposition rests on it): setting a text
    // that differs from the present one raises tOut's change handling, which
    // calls ShowComposition(CurrentComposition(), false, ...), synchronously
    // before this returns; setting the text the box already holds raises no
    // change handling at all. QLineEdit::setText with textChanged behaves so.
    virtual void setTOutText(const QString& text) = 0;
    virtual void focusTOut() = 0;
    virtual void setLHSCaption(const QString& caption) = 0;
    virtual void setCAddCaption(const QString& caption) = 0;
};

// Texts of the boxes and captions.
inline const QString kMsgNoComposition = QStringLiteral("Рецептура не загружена");
inline const QString kMsgUnreadableComposition = QStringLiteral("Ошибка загрузки рецептуры!");
inline const QString kMsgAddWithoutComposition = QStringLiteral("Не загружена рецептура!");
inline const QString kMsgReportFull =
    QStringLiteral("Один отчет может содержать не больше 25 рецептур!");
// Our own: the typed portion cannot be read (a lone comma, pasted text).
inline const QString kMsgUnreadablePortion =
    QStringLiteral("Выход указан неверно, блюдо не добавлено в отчет!");
// Our own: the record's portion weight is 0, empty or no number.
inline const QString kMsgUnusableYield =
    QStringLiteral("В рецептуре не указан выход, пересчитать на порцию нельзя!");
// Our own: the scaled figures do not fit into a number.
inline const QString kMsgFiguresOutOfRange =
    QStringLiteral("Слишком большой выход, блюдо не добавлено в отчет!");
inline const QString kCaptionAdd = QStringLiteral("Добавить");

// What ShowComposition is to do, as a function of the record, the new-record
// flag and the present text of tOut.
struct CompositionView {
    // Non-empty: show this warning (ShowWarning) and change nothing else.
    QString warning;
    // The text to set into tOut; absent when tOut already holds it.
    std::optional<QString> tOutText;
    // The caption of lHS; absent: keep the last caption. The caption is absent
    // when the figures cannot be formed: the typed portion cannot be read, the
    // record's portion weight is 0 or no number (flag clear only; a new record
    // is shown unscaled), or a figure does not fit into a number. No figure is
    // then shown, and no box either, because a box at every key while the user
    // is still typing (",5" starts as ",") would be in the way; the click of
    // cAdd says what is wrong.
    std::optional<QString> caption;
};
CompositionView ShowComposition(const QString& record, bool newRecord, const QString& tOutText);

// ShowComposition over the controls: warnings through the box, then tOut, then
// the caption of lHS. Setting tOut may run ShowComposition again (flag clear)
// through its change handling; that nested call finds the very text it would
// set, sets nothing and writes the same caption, so the nesting ends there.
void ShowComposition(const QString& record, bool newRecord, CompositionControls& controls,
                     base::Boxes& boxes);

// Why makeReportEntry made no entry.
enum class EntryProblem {
    kNone,
    kUnreadableRecord,   // isReadableRecord fails (an empty record included)
    kUnusableYield,      // the record's portion weight is 0 or no number
    kUnreadablePortion,  // StrToNum fails on the typed portion
    kOutOfRange,         // a scaled figure is no finite number
};
struct ReportEntry {
    EntryProblem problem = EntryProblem::kNone;
    QString entry;  // with kNone
};

// The report entry for the typed portion: part 0 with each field that is a
// number replaced by value x typed portion / record portion (multiplied first),
// written with formatEntryNumber, other fields unchanged; part 1 with field 1
// replaced by the typed text exactly as it stands; parts past 1 dropped.
ReportEntry makeReportEntry(const QString& record, const QString& typedPortion);

// The click of cAdd (also Enter in lDishes and tOut). No record: the plain box
// "Не загружена рецептура!" (OK, no icon, application title). 25 entries:
// ShowWarning with the limit text; the list and caption stay. An entry that
// cannot be made: ShowWarning with kMsgUnreadableComposition,
// kMsgUnusableYield, kMsgUnreadablePortion or kMsgFiguresOutOfRange, and
// nothing is added. Otherwise the entry goes into the list and the caption of
// cAdd becomes "Добавить (n)", n the slot count.
void cAdd_Click(const QString& record, CompositionControls& controls, ReportList& list,
                base::Boxes& boxes);

// The click of cClear: empties tOut (its change handling puts the record's own
// portion back) and gives it the focus (whose handling selects the text).
void cClear_Click(CompositionControls& controls);

// The click of cClearall: resets the list and sets the caption "Добавить".
void cClearall_Click(CompositionControls& controls, ReportList& list);

}  // namespace kormilus::recipes
