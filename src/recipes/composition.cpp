/*
 * Turns a dish's composition record into the figures shown for a portion and into entries of the
 * report list. A record is first cut into fields and checked, and code past that check indexes the
 * fields directly. One ShowComposition works out a view without touching the window, and the other
 * applies that view to the controls. makeReportEntry scales the fields themselves and writes them
 * back as a shortened record, which cAdd_Click stores or answers with a warning. Setting the
 * portion text can re-enter ShowComposition, so the order of the control calls matters.
 */
#include "recipes/composition.h"

#include <cmath>

#include "recipes/numbers.h"
#include "recipes/text_split.h"

namespace kormilus::recipes {
namespace {

struct RecordParts {
    QStringList parts;
    QStringList part0;
    QStringList part1;
};

// A part the record lacks leaves its list empty, so isReadable can judge by sizes alone. Parts
// past the second stay uncut in parts.
RecordParts cutRecord(const QString& record) {
    RecordParts cut;
    cut.parts = splitText(record, base::kSepStr);
    if (cut.parts.size() > 0) cut.part0 = splitText(cut.parts[0], base::kSepSc);
    if (cut.parts.size() > 1) cut.part1 = splitText(cut.parts[1], base::kSepSc);
    return cut;
}

// Must hold before part1[1] is read. The portion weight itself is not tested here, so a record
// without a usable one can still be shown unscaled.
bool isReadable(const RecordParts& cut) {
    if (cut.parts.size() < 2 || cut.part0.size() < 4 || cut.part1.size() < 2) return false;
    for (int field = 0; field < 4; ++field) {
        if (!ReadNumber(cut.part0[field])) return false;
    }
    return true;
}

double numberAt(const QStringList& fields, int i) {
    return i < fields.size() ? ReadNumber(fields[i]).value_or(0.0) : 0.0;
}

// The record's own portion weight, when it can divide: read, finite, not 0.
std::optional<double> usableYield(const RecordParts& cut) {
    // StrToNum accepts sums, so "150/50" gives 200; an empty field reads as 0 and is refused
    // below.
    const std::optional<double> yield = StrToNum(cut.part1[1]);
    if (!yield || *yield == 0.0 || !std::isfinite(*yield)) return std::nullopt;
    return yield;
}

// The caption of lHS for the factor, or nothing when a figure is no finite number.
std::optional<QString> captionFor(const RecordParts& cut, double factor) {
    const double protein = numberAt(cut.part0, 0) * factor;
    const double fat = numberAt(cut.part0, 1) * factor;
    const double carbohydrates = numberAt(cut.part0, 2) * factor + numberAt(cut.part0, 3) * factor;
    // Scales the unrounded energy and leaves rounding to formatDisplay: 8.5 kcal at factor 2 shows
    // 17, where rounding first would show 18.
    const double energy = CalcKkal(cut.part0, false) * factor;
    for (double figure : {protein, fat, carbohydrates, energy}) {
        if (!std::isfinite(figure)) return std::nullopt;
    }
    return QStringLiteral("Белки-") + formatDisplay(protein, DisplayPattern::kOneDecimal) +
           QStringLiteral("г, Жиры-") + formatDisplay(fat, DisplayPattern::kOneDecimal) +
           QStringLiteral("г, Углеводы-") +
           formatDisplay(carbohydrates, DisplayPattern::kOneDecimal) +
           QStringLiteral("г, Калорийность-") + formatDisplay(energy, DisplayPattern::kWhole) +
           QStringLiteral("ккал");
}

}  // namespace

bool isReadableRecord(const QString& record) { return isReadable(cutRecord(record)); }

double CalcKkal(const QStringList& part0Fields, bool roundResult) {
    // The order of the additions can change the last bits of the sum. Fields "10", "5", "20", "0"
    // give 45 + 40 + 76 + 0 = 161.
    double energy = numberAt(part0Fields, 1) * 9;
    energy += numberAt(part0Fields, 0) * 4;
    energy += numberAt(part0Fields, 2) * 3.8;
    energy += numberAt(part0Fields, 3) * 4.1;
    return roundResult ? roundHalfAwayFromZero(energy) : energy;
}

CompositionView ShowComposition(const QString& record, bool newRecord, const QString& tOutText) {
    CompositionView view;
    if (record.isEmpty()) {
        view.warning = kMsgNoComposition;
        return view;
    }
    const RecordParts cut = cutRecord(record);
    if (!isReadable(cut)) {
        view.warning = kMsgUnreadableComposition;
        return view;
    }
    QString portion = cut.part1[1];
    double factor = 1.0;
    // A new record, or an emptied tOut, falls back to the record's own portion at factor 1.
    // Otherwise "75" typed against a yield of "150/50" gives 75 / 200 = 0.375.
    if (!newRecord && !tOutText.isEmpty()) {
        portion = tOutText;
        const std::optional<double> typed = StrToNum(tOutText);
        const std::optional<double> yield = usableYield(cut);
        // No factor can be formed: no figure is shown (the last caption stays).
        if (!typed || !yield) return view;
        factor = *typed / *yield;
        // Two finite numbers can still overflow here when the yield is tiny.
        if (!std::isfinite(factor)) return view;
    }
    // With a typed portion both texts are the same, so the user's typing is never rewritten.
    if (portion != tOutText) view.tOutText = portion;
    view.caption = captionFor(cut, factor);
    return view;
}

void ShowComposition(const QString& record, bool newRecord, CompositionControls& controls,
                     base::Boxes& boxes) {
    // A copy: the nested call below, and a box's nested event loop, must not see
    // the text change under them.
    const QString current = record;
    const CompositionView view = ShowComposition(current, newRecord, controls.tOutText());
    if (!view.warning.isEmpty()) {
        base::ShowWarning(boxes, view.warning);
        return;
    }
    if (view.tOutText) controls.setTOutText(*view.tOutText);
    // Comes after tOut so that this caption is the last one written. When a new record's yield is
    // "0", the nested call forms no caption and this one supplies it.
    if (view.caption) controls.setLHSCaption(*view.caption);
}

ReportEntry makeReportEntry(const QString& record, const QString& typedPortion) {
    ReportEntry result;
    RecordParts cut = cutRecord(record);
    if (!isReadable(cut)) {
        result.problem = EntryProblem::kUnreadableRecord;
        return result;
    }
    const std::optional<double> yield = usableYield(cut);
    if (!yield) {
        result.problem = EntryProblem::kUnusableYield;
        return result;
    }
    const std::optional<double> typed = StrToNum(typedPortion);
    if (!typed || !std::isfinite(*typed)) {
        result.problem = EntryProblem::kUnreadablePortion;
        return result;
    }
    for (QString& field : cut.part0) {
        const std::optional<double> value = ReadNumber(field);
        if (!value) continue;
        // Multiplying first leaves one rounding when the product is exact: 10 * 75 / 200 gives
        // 3.75, written "3,75". The product may overflow even where the quotient would fit, which
        // the next check catches.
        const double scaled = *value * *typed / *yield;
        if (!std::isfinite(scaled)) {
            result.problem = EntryProblem::kOutOfRange;
            return result;
        }
        field = formatEntryNumber(scaled);
    }
    // The report reads the energy of the entry; it must be a number as well.
    if (!std::isfinite(CalcKkal(cut.part0, false))) {
        result.problem = EntryProblem::kOutOfRange;
        return result;
    }
    // StrToNum has accepted this text, so it holds no field or part separator and the joined entry
    // cuts back into the same fields.
    cut.part1[1] = typedPortion;
    result.entry =
        joinText(cut.part0, base::kSepSc) + base::kSepStr + joinText(cut.part1, base::kSepSc);
    return result;
}

void cAdd_Click(const QString& record, CompositionControls& controls, ReportList& list,
                base::Boxes& boxes) {
    if (record.isEmpty()) {
        boxes.message(kMsgAddWithoutComposition, base::BoxIcon::None, base::BoxButtons::Ok,
                      base::kApplicationTitle);
        return;
    }
    // Tested before the entry is made, so a full list is reported even when the portion is
    // unreadable too.
    if (list.isFull()) {
        base::ShowWarning(boxes, kMsgReportFull);
        return;
    }
    const ReportEntry made = makeReportEntry(record, controls.tOutText());
    // Only kNone goes on to the list; every other case returns with list and caption unchanged.
    switch (made.problem) {
        case EntryProblem::kNone:
            break;
        case EntryProblem::kUnreadableRecord:
            base::ShowWarning(boxes, kMsgUnreadableComposition);
            return;
        case EntryProblem::kUnusableYield:
            base::ShowWarning(boxes, kMsgUnusableYield);
            return;
        case EntryProblem::kUnreadablePortion:
            base::ShowWarning(boxes, kMsgUnreadablePortion);
            return;
        case EntryProblem::kOutOfRange:
            base::ShowWarning(boxes, kMsgFiguresOutOfRange);
            return;
    }
    list.add(made.entry);
    controls.setCAddCaption(kCaptionAdd + QStringLiteral(" (") + QString::number(list.slotCount()) +
                            u')');
}

void cClear_Click(CompositionControls& controls) {
    // If tOut held text, its change handling has already put the record's portion back when this
    // returns, so the focus call below finds the restored text.
    controls.setTOutText(QString());
    controls.focusTOut();
}

void cClearall_Click(CompositionControls& controls, ReportList& list) {
    list.reset();
    controls.setCAddCaption(kCaptionAdd);
}

}  // namespace kormilus::recipes
