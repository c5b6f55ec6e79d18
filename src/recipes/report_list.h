#pragma once

#include <QString>
#include <QStringList>

// The dishes chosen for the calorie report, and the seven accessors the report
// reads them through.
namespace kormilus::recipes {

// Slots are numbered from 1. The empty state is exactly one slot holding the
// empty text (slot count 1); otherwise every slot holds one report entry, in
// the order added, 1 to kMaxEntries of them. A report entry is a composition
// record of two parts whose figures already refer to the typed portion (see
// makeReportEntry in composition.h), so the accessors never scale.
class ReportList {
public:
    static constexpr int kMaxEntries = 25;

    ReportList() { reset(); }

    // Back to the empty state: all entries are gone.
    void reset();
    bool isEmpty() const;
    // 1 in the empty state, else the number of entries.
    int slotCount() const { return static_cast<int>(m_slots.size()); }
    // 0 in the empty state.
    int entryCount() const { return isEmpty() ? 0 : slotCount(); }
    bool isFull() const { return entryCount() >= kMaxEntries; }
    // Puts the entry into slot 1 in the empty state, else into a new last slot.
    // Refuses (false, nothing changes) when the list is full or the entry is
    // the empty text, which would stand for the empty state.
    bool add(const QString& entry);
    // The text of slot i, or the empty text for a slot that does not exist.
    QString slotText(int i) const;

    // The accessors, for a slot number i (from 1). A slot beyond the list, the
    // empty slot, and an entry that lacks the field read (or whose field is no
    // number) give the default, without any message.
    QString GetDishName(int i) const;  // field 0 of part 1; default ""
    double GetDishKkal(int i) const;   // CalcKkal of part 0, rounded to whole kcal; default 0
    double GetDishProt(int i) const;   // field 0 of part 0, grams; default 0
    double GetDishFat(int i) const;    // field 1 of part 0, grams; default 0
    double GetDishCarbA(int i) const;  // field 2 of part 0, grams; default 0
    double GetDishCarbB(int i) const;  // field 3 of part 0, grams; default 0
    QString GetDishOut(int i) const;   // field 1 of part 1, the portion as typed; default "0"

private:
    double partZeroNumber(int i, int field) const;

    QStringList m_slots;
};

}  // namespace kormilus::recipes
