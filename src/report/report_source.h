#pragma once

#include <QString>
#include <vector>

namespace kormilus::report {

// What the calorie report reads: the dishes chosen for it (slots numbered from 1)
// and the norm group of the calorie window. The preview reads it once, while it
// loads; later changes do not reach a preview that is already open.
class ReportSource {
public:
    virtual ~ReportSource() = default;

    // False only when there is no report list at all (the calorie window has never
    // loaded); the preview then shows its message and does not open.
    virtual bool listExists() const { return true; }
    // 1 to 25; an empty list still has its one empty slot.
    virtual int slotCount() const = 0;
    // One slot, and that slot empty.
    virtual bool isEmpty() const = 0;

    virtual QString GetDishName(int i) const = 0;
    // The portion weight as the user typed it ("150/50" keeps its addends).
    virtual QString GetDishOut(int i) const = 0;
    // Grams, already scaled to the portion.
    virtual double GetDishProt(int i) const = 0;
    virtual double GetDishFat(int i) const = 0;
    virtual double GetDishCarbA(int i) const = 0;
    virtual double GetDishCarbB(int i) const = 0;
    // Whole kilocalories.
    virtual double GetDishKkal(int i) const = 0;

    virtual QString GetFullGroup() const = 0;
    // Kilocalories a day; 0 when there are no norms or no group matched.
    virtual double GetFizEnergy() const = 0;
};

// One dish of a ListReportSource, with its figures already worked out.
struct ReportDish {
    QString name;
    QString out;
    double prot = 0;
    double fat = 0;
    double carbA = 0;
    double carbB = 0;
    double kkal = 0;
};

// A report held as plain values: for tests, benchmarks and any caller that
// already has the figures. Slots past the end give the accessors' defaults.
class ListReportSource : public ReportSource {
public:
    bool listExists() const override { return exists; }
    int slotCount() const override { return dishes.empty() ? 1 : int(dishes.size()); }
    bool isEmpty() const override { return dishes.empty(); }

    QString GetDishName(int i) const override { return has(i) ? dish(i).name : QString(); }
    QString GetDishOut(int i) const override { return has(i) ? dish(i).out : QStringLiteral("0"); }
    double GetDishProt(int i) const override { return has(i) ? dish(i).prot : 0; }
    double GetDishFat(int i) const override { return has(i) ? dish(i).fat : 0; }
    double GetDishCarbA(int i) const override { return has(i) ? dish(i).carbA : 0; }
    double GetDishCarbB(int i) const override { return has(i) ? dish(i).carbB : 0; }
    double GetDishKkal(int i) const override { return has(i) ? dish(i).kkal : 0; }

    QString GetFullGroup() const override { return fullGroup; }
    double GetFizEnergy() const override { return fizEnergy; }

    std::vector<ReportDish> dishes;
    QString fullGroup;
    double fizEnergy = 0;
    bool exists = true;

private:
    bool has(int i) const { return i >= 1 && i <= int(dishes.size()); }
    const ReportDish& dish(int i) const { return dishes[std::size_t(i - 1)]; }
};

}  // namespace kormilus::report
