// A norms payload through the five operations of the norm groups: no crash,
// each coefficient listed once, at most one box, and the group text starts
// with the sex prefix.
//
// Input: the first byte holds the sex boxes (bit 0 man, bit 1 girl) and the
// coefficient the user picks; the payload follows, Windows-1251.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <QStringList>

#include "base/cp1251.h"
#include "calorie/norms.h"
#include "support/quiet_boxes.h"

using namespace kormilus;

namespace {

using testing::QuietBoxes;

class Combo : public calorie::ComboBox {
public:
    void clear() override {
        items.clear();
        selected = -1;
    }
    void addItem(const QString& text) override { items << text; }
    int count() const override { return static_cast<int>(items.size()); }
    QString itemText(int i) const override { return items.at(i); }
    void selectIndex(int i) override {
        if (i < 0 || i >= items.size()) __builtin_trap();
        selected = i;
        if (onClick) onClick();
    }
    QString text() const { return selected >= 0 ? items.at(selected) : QString(); }

    QStringList items;
    int selected = -1;
    std::function<void()> onClick;
};

class Nothing : public base::CommandSender, public base::ServerLog {
public:
    void SendCommand(const QString&) override {}
    void AddToLog(const QString&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool man = data[0] & 1;
    const bool girl = data[0] & 2;
    const int pick = data[0] >> 2;
    const QString sNorm =
        base::decodeCp1251(QByteArrayView(reinterpret_cast<const char*>(data + 1), size - 1));

    Nothing link;
    calorie::Zapros_Fiz(man, girl, link, link);
    QuietBoxes boxes;
    Combo cKFA;
    Combo cVozr;
    cKFA.onClick = [&] { calorie::Form_Vozr(sNorm, cKFA.text(), cVozr); };
    calorie::form_fiz_Norm(sNorm, cKFA, boxes);
    if (boxes.shown > 1) __builtin_trap();
    if (cKFA.items.removeDuplicates() != 0) __builtin_trap();
    if (pick < cKFA.count()) cKFA.selectIndex(pick);

    const QString group = calorie::GetFullGroup(sNorm, man, girl, cKFA.text(), cVozr.text());
    const QString prefix = girl  ? QStringLiteral("Женщины ")
                           : man ? QStringLiteral("Мужчины ")
                                 : QString();
    if (!group.startsWith(prefix)) __builtin_trap();
    const double energy = calorie::GetFizEnergy(sNorm, cKFA.text(), cVozr.text());
    if (!std::isfinite(energy)) __builtin_trap();
    return 0;
}
