// A composition record and a typed portion, through ShowComposition, the click
// of cAdd and the accessors: no crash, no endless nesting, and every entry made
// is itself a readable record that carries the typed portion.
//
// Input: the first byte holds the new-record flag; the record and the typed
// portion follow, Windows-1251, split at the first byte 0x01.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/cp1251.h"
#include "recipes/composition.h"
#include "recipes/numbers.h"
#include "recipes/program_values.h"
#include "support/quiet_boxes.h"

using namespace kormilus;

namespace {

using testing::QuietBoxes;

class Controls : public recipes::CompositionControls {
public:
    Controls(const QString& record, QuietBoxes& boxes) : m_record(record), m_boxes(boxes) {}
    QString tOutText() const override { return tOut; }
    void setTOutText(const QString& text) override {
        if (text == tOut) return;
        tOut = text;
        if (++depth > 3) __builtin_trap();  // ShowComposition calls itself without end
        recipes::ShowComposition(m_record, false, *this, m_boxes);
        --depth;
    }
    void focusTOut() override {}
    void setLHSCaption(const QString& caption) override { lHS = caption; }
    void setCAddCaption(const QString& caption) override { cAdd = caption; }

    QString tOut;
    QString lHS;
    QString cAdd;
    int depth = 0;

private:
    const QString& m_record;  // the current composition
    QuietBoxes& m_boxes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool newRecord = data[0] & 1;
    const QByteArrayView rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const qsizetype cut = rest.indexOf('\x01');
    const QString record = base::decodeCp1251(cut < 0 ? rest : rest.first(cut));
    const QString typed = cut < 0 ? QString() : base::decodeCp1251(rest.sliced(cut + 1));

    recipes::ProgramValues values;
    values.CurrentComposition() = record;
    recipes::ReportList& list = values.reportList();
    QuietBoxes boxes;
    Controls controls(values.CurrentComposition(), boxes);
    controls.tOut = typed;
    recipes::ShowComposition(values.CurrentComposition(), newRecord, controls, boxes);
    // The user types the portion again, then adds the dish.
    controls.setTOutText(QString());
    controls.setTOutText(typed);
    const QString portion = controls.tOut;
    const int boxesBefore = boxes.shown;
    recipes::cAdd_Click(values.CurrentComposition(), controls, list, boxes);

    const recipes::ReportEntry made = recipes::makeReportEntry(record, portion);
    const bool added = !list.isEmpty();
    if (added != (made.problem == recipes::EntryProblem::kNone)) __builtin_trap();
    if (added == (boxes.shown > boxesBefore)) __builtin_trap();  // a box exactly when refused
    if (added) {
        if (list.slotText(1) != made.entry) __builtin_trap();
        if (!recipes::isReadableRecord(made.entry)) __builtin_trap();
        if (list.GetDishOut(1) != portion) __builtin_trap();
        if (controls.cAdd != QStringLiteral("Добавить (1)")) __builtin_trap();
    }
    for (int slot = 0; slot <= 2; ++slot) {
        list.GetDishName(slot);
        list.GetDishOut(slot);
        const double kkal = list.GetDishKkal(slot);
        if (!std::isfinite(kkal) || kkal != std::trunc(kkal)) __builtin_trap();
        for (double grams : {list.GetDishProt(slot), list.GetDishFat(slot), list.GetDishCarbA(slot),
                             list.GetDishCarbB(slot)}) {
            if (!std::isfinite(grams)) __builtin_trap();
        }
    }
    recipes::cClear_Click(controls);
    recipes::cClearall_Click(controls, list);
    if (!list.isEmpty()) __builtin_trap();
    return 0;
}
