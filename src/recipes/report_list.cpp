/*
 * Keeps report entries as uncut text and splits them again on each field read: a getter fetches
 * its slot through slotText, cutEntry makes two field lists of it, and pieceAt picks the field or
 * gives null, which selects the default. Nothing is parsed in add, so a malformed entry is stored
 * and shows up only as defaults.
 */
#include "recipes/report_list.h"

#include "recipes/composition.h"
#include "recipes/numbers.h"
#include "recipes/text_split.h"

namespace kormilus::recipes {
namespace {

struct EntryParts {
    QStringList part0;
    QStringList part1;
};

EntryParts cutEntry(const QString& entry) {
    const QStringList parts = splitText(entry, base::kSepStr);
    EntryParts cut;
    // An empty slot yields no parts and a text without kSepStr yields one, so the missing lists
    // stay empty.
    if (parts.size() > 0) cut.part0 = splitText(parts[0], base::kSepSc);
    if (parts.size() > 1) cut.part1 = splitText(parts[1], base::kSepSc);
    return cut;
}

}  // namespace

void ReportList::reset() { m_slots = QStringList{QString()}; }

bool ReportList::isEmpty() const { return m_slots.size() == 1 && m_slots.front().isEmpty(); }

bool ReportList::add(const QString& entry) {
    if (entry.isEmpty() || isFull()) return false;
    // The empty state already holds one slot; appending here would leave a blank slot 1 before the
    // entry.
    if (isEmpty()) {
        m_slots.front() = entry;
    } else {
        m_slots << entry;
    }
    return true;
}

QString ReportList::slotText(int i) const {
    return i >= 1 && i <= slotCount() ? m_slots[i - 1] : QString();
}

QString ReportList::GetDishName(int i) const {
    const EntryParts cut = cutEntry(slotText(i));
    const QString* name = pieceAt(cut.part1, 0);
    return name ? *name : QString();
}

QString ReportList::GetDishOut(int i) const {
    const EntryParts cut = cutEntry(slotText(i));
    const QString* portion = pieceAt(cut.part1, 1);
    return portion ? *portion : QStringLiteral("0");
}

double ReportList::partZeroNumber(int i, int field) const {
    const EntryParts cut = cutEntry(slotText(i));
    const QString* text = pieceAt(cut.part0, field);
    if (!text) return 0.0;
    return ReadNumber(*text).value_or(0.0);
}

double ReportList::GetDishProt(int i) const { return partZeroNumber(i, 0); }
double ReportList::GetDishFat(int i) const { return partZeroNumber(i, 1); }
double ReportList::GetDishCarbA(int i) const { return partZeroNumber(i, 2); }
double ReportList::GetDishCarbB(int i) const { return partZeroNumber(i, 3); }

double ReportList::GetDishKkal(int i) const {
    const EntryParts cut = cutEntry(slotText(i));
    if (cut.part0.size() < 4) return 0.0;
    // One unreadable figure among the four makes the whole result 0, although partZeroNumber still
    // returns the readable ones singly.
    for (int field = 0; field < 4; ++field) {
        if (!ReadNumber(cut.part0[field])) return 0.0;
    }
    return CalcKkal(cut.part0, true);
}

}  // namespace kormilus::recipes
