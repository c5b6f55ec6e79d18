/*
 * Exercises the calorie norms functions through a small in-memory window. A payload, records
 * joined by <Str> with fields joined by <Sc>, is stored in sNorm; form_fiz_Norm lists its
 * coefficients, and the selection it makes there clicks the combo box, which runs Form_Vozr for
 * the ages. GetFullGroup and GetFizEnergy then search the same sNorm with the two selected texts.
 * The payload therefore has to be stored before the coefficients are filled. The last test checks
 * the requests that ask the server for such payloads.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <optional>

#include "calorie/norms.h"
#include "support/print_to.h"
#include "support/recorders.h"
#include "support/scripted_boxes.h"

namespace kormilus::calorie {
namespace {

// An in-memory combo box that starts with "old" selected, so a test can tell a list left alone
// from one that was refilled. Selecting an entry runs onClick synchronously, before selectIndex
// returns.
class FakeCombo : public ComboBox {
public:
    void clear() override {
        items.clear();
        // The selection goes with the items; a kept index would make text() read past the end of
        // the emptied list.
        selected = -1;
        ++clears;
    }
    void addItem(const QString& text) override { items << text; }
    int count() const override { return static_cast<int>(items.size()); }
    QString itemText(int i) const override { return items.at(i); }
    void selectIndex(int i) override {
        // Set before the click, because the handler reads text() to learn the new choice. The
        // click also runs when the same index is selected again.
        selected = i;
        // The age box has no handler, and calling an empty std::function would throw.
        if (onClick) onClick();
    }
    QString text() const { return selected >= 0 ? items.at(selected) : QString(); }

    QStringList items{"old"};
    int selected = 0;
    int clears = 0;
    std::function<void()> onClick;
};

// The calorie window's part in the norms: sNorm, the sex boxes and the two
// combo boxes, with the Click of cKFA running Form_Vozr.
struct NormsWindow {
    NormsWindow() {
        // Captures this, so a window must stay where it was built; a copy's handler would still
        // act on the first one.
        cKFA.onClick = [this] { Form_Vozr(sNorm, cKFA.text(), cVozr); };
    }
    void receive(const QString& payload) {
        // Stored first, since the click raised inside form_fiz_Norm reads sNorm. It is replaced
        // even by a payload that leaves the lists alone, which is why old coefficients can stay on
        // show while the lookups find nothing.
        sNorm = payload;
        form_fiz_Norm(sNorm, cKFA, boxes);
    }
    // The index counts distinct coefficients, not records: with B, C, B, D, index 2 is D, the
    // fourth record.
    void pickKfa(int i) { cKFA.selectIndex(i); }
    QString group() const { return GetFullGroup(sNorm, man, girl, cKFA.text(), cVozr.text()); }
    double energy() const { return GetFizEnergy(sNorm, cKFA.text(), cVozr.text()); }

    QString sNorm;
    bool man = true;
    bool girl = false;
    FakeCombo cKFA;
    FakeCombo cVozr;
    testing::ScriptedBoxes boxes;
};

// Builds one record of five fields: 0 is a filler, 1 the name, 2 the coefficient, 3 the age and 4
// the energy.
QString record(const QString& name, const QString& kfa, const QString& age, const QString& kcal) {
    return "0<Sc>" + name + "<Sc>" + kfa + "<Sc>" + age + "<Sc>" + kcal;
}

QString table(const QStringList& records) { return records.join("<Str>"); }

TEST(NormsTest, EdgeCases) {
    // B comes back after C, so listing it once takes a check against all earlier coefficients, not
    // just the previous one. Its ages come from both records: 18-29 and 30-39.
    const QString bcbd = table(
        {record("Студенты", "B", "18-29", "2800"), record("Рабочие", "C", "18-29", "3000"),
         record("Студенты", "B", "30-39", "2700"), record("Пенсионеры", "D", "60-74", "2300")});
    // Coefficient and age are equal in both records; the age list keeps both entries, and the
    // lookup stops at 2450, never reaching 9999.
    const QString duplicates =
        table({record("Первая", "1,4", "18-29", "2450"), record("Вторая", "1,4", "18-29", "9999")});
    // Coefficients are compared as exact text. Trimming them or reading them as numbers would
    // merge these three entries and lose 3000 and 3200.
    const QString exactness =
        table({record("A", "1,4", "18-29", "2800"), record("B", "1,4 ", "18-29", "3000"),
               record("C", "1.4", "18-29", "3200")});
    // The first and last records have four fields, one too few. The last shares coefficient 1,6
    // with the full one, so accepting it would add age 50 to the list.
    const QString shortRecords = "1<Sc>2<Sc>3<Sc>4<Str>" + record("Полная", "1,6", "40", "2600") +
                                 "<Str>0<Sc>Короткая<Sc>1,6<Sc>50<Str>";
    struct {
        const char* name;
        // A payload received earlier in the same window; nullopt means none, which differs from
        // receiving an empty one.
        std::optional<QString> before;
        QString payload;
        bool man;
        bool girl;
        int pick;  // a coefficient the user chooses afterwards, -1 none
        QStringList kfa;
        QStringList vozr;
        QString group;
        // Field 4 read as a number with a decimal comma: " 2450,5 " gives 2450.5, while "2450.5"
        // and "много" give 0. The group text shows the field unchanged.
        double energy;
        // Box texts from both receives together. An empty payload shows no box; a non-empty one
        // without a usable record shows one.
        QStringList boxes;
    } cases[] = {
        {"B, C, B, D",
         {},
         bcbd,
         true,
         false,
         -1,
         {"B", "C", "D"},
         {"18-29", "30-39"},
         "Мужчины Студенты (B), 18-29 лет (2800 ккал)",
         2800,
         {}},
        {"the user picks D",
         {},
         bcbd,
         false,
         true,
         2,
         {"B", "C", "D"},
         {"60-74"},
         "Женщины Пенсионеры (D), 60-74 лет (2300 ккал)",
         2300,
         {}},
        {"same group twice: ages twice, first record wins",
         {},
         duplicates,
         true,
         false,
         -1,
         {"1,4"},
         {"18-29", "18-29"},
         "Мужчины Первая (1,4), 18-29 лет (2450 ккал)",
         2450,
         {}},
        {"empty after non-empty keeps the lists",
         bcbd,
         "",
         true,
         false,
         -1,
         {"B", "C", "D"},
         {"18-29", "30-39"},
         "Мужчины ",
         0,
         {}},
        {"empty before anything", {}, "", false, true, -1, {"old"}, {"old"}, "Женщины ", 0, {}},
        {"a trailing blank is another coefficient",
         {},
         exactness,
         true,
         false,
         1,
         {"1,4", "1,4 ", "1.4"},
         {"18-29"},
         "Мужчины B (1,4 ), 18-29 лет (3000 ккал)",
         3000,
         {}},
        {"a point is another coefficient",
         {},
         exactness,
         true,
         false,
         2,
         {"1,4", "1,4 ", "1.4"},
         {"18-29"},
         "Мужчины C (1.4), 18-29 лет (3200 ккал)",
         3200,
         {}},
        {"neither sex",
         {},
         bcbd,
         false,
         false,
         -1,
         {"B", "C", "D"},
         {"18-29", "30-39"},
         "Студенты (B), 18-29 лет (2800 ккал)",
         2800,
         {}},
        {"both boxes: the second test wins",
         {},
         bcbd,
         true,
         true,
         -1,
         {"B", "C", "D"},
         {"18-29", "30-39"},
         "Женщины Студенты (B), 18-29 лет (2800 ккал)",
         2800,
         {}},
        {"the other sex's table is listed all the same",
         duplicates,
         bcbd,
         false,
         true,
         -1,
         {"B", "C", "D"},
         {"18-29", "30-39"},
         "Женщины Студенты (B), 18-29 лет (2800 ккал)",
         2800,
         {}},
        {"field 4 no number",
         {},
         record("Группа", "1", "20", "много"),
         true,
         false,
         -1,
         {"1"},
         {"20"},
         "Мужчины Группа (1), 20 лет (много ккал)",
         0,
         {}},
        {"field 4 with a comma and blanks",
         {},
         record("Группа", "1", "20", " 2450,5 "),
         true,
         false,
         -1,
         {"1"},
         {"20"},
         "Мужчины Группа (1), 20 лет ( 2450,5  ккал)",
         2450.5,
         {}},
        {"field 4 with a point is no number",
         {},
         record("Группа", "1", "20", "2450.5"),
         true,
         false,
         -1,
         {"1"},
         {"20"},
         "Мужчины Группа (1), 20 лет (2450.5 ккал)",
         0,
         {}},
        {"short records are skipped",
         {},
         shortRecords,
         true,
         false,
         -1,
         {"1,6"},
         {"40"},
         "Мужчины Полная (1,6), 40 лет (2600 ккал)",
         2600,
         {}},
        {"fields after 4 are ignored",
         {},
         record("Г", "1", "2", "3") + "<Sc>x<Sc>y",
         true,
         false,
         -1,
         {"1"},
         {"2"},
         "Мужчины Г (1), 2 лет (3 ккал)",
         3,
         {}},
        {"no usable record: one box, lists as they were",
         bcbd,
         "1<Sc>2<Str><Str>garbage",
         true,
         false,
         -1,
         {"B", "C", "D"},
         {"18-29", "30-39"},
         "Мужчины ",
         0,
         {"Ошибка загрузки главного массива физиологических норм!"}},
        {"a lone separator is no usable record",
         {},
         "<Str>",
         true,
         false,
         -1,
         {"old"},
         {"old"},
         "Мужчины ",
         0,
         {"Ошибка загрузки главного массива физиологических норм!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NormsWindow w;
        w.man = c.man;
        w.girl = c.girl;
        if (c.before) w.receive(*c.before);
        w.receive(c.payload);
        // Picked only after the last payload, because filling the list makes its own selection.
        if (c.pick >= 0) w.pickKfa(c.pick);
        EXPECT_EQ(w.cKFA.items, c.kfa);
        EXPECT_EQ(w.cVozr.items, c.vozr);
        EXPECT_EQ(w.group(), c.group);
        // Exact comparison works here, as whole numbers and 2450.5 have exact binary forms.
        EXPECT_EQ(w.energy(), c.energy);
        EXPECT_EQ(w.boxes.texts(), c.boxes);
        for (const auto& box : w.boxes.shown) {
            EXPECT_EQ(box.icon, base::BoxIcon::None);
            EXPECT_EQ(box.buttons, base::BoxButtons::Ok);
            EXPECT_EQ(box.title, base::kApplicationTitle);
        }
        // Clearing sets the selection to -1, so 0 after a refill proves the first age was
        // selected. An untouched box starts at 0 and would prove nothing.
        if (!c.vozr.isEmpty() && c.vozr != QStringList{"old"}) {
            EXPECT_EQ(w.cVozr.selected, 0);
        }
    }
}

TEST(NormsTest, NothingSelectedMatchesNothing) {
    NormsWindow w;
    w.receive(table({record("Г", "", "", "100")}));
    // The empty coefficient and age are texts like any other.
    EXPECT_EQ(w.group(), "Мужчины Г (),  лет (100 ккал)");
    // Assigned directly, so no list is refilled; the empty texts passed below then meet a record
    // with coefficient 1 and age 2.
    w.sNorm = table({record("Г", "1", "2", "100")});
    EXPECT_EQ(GetFullGroup(w.sNorm, true, false, "", ""), "Мужчины ");
    EXPECT_EQ(GetFizEnergy(w.sNorm, "", ""), 0);
}

TEST(NormsTest, AgesOfACoefficientWithoutRecordsLeaveAnEmptyList) {
    NormsWindow w;
    w.receive(table({record("Г", "1", "20", "100")}));
    // Called without a click, for a coefficient the payload lacks. Age 20 is already listed, so an
    // empty result shows that the old list is cleared even when nothing matches.
    Form_Vozr(w.sNorm, "2", w.cVozr);
    EXPECT_TRUE(w.cVozr.items.isEmpty());
    EXPECT_EQ(w.cVozr.selected, -1);
}

// The two flags are tested independently: both set sends two commands, men first, and neither
// sends and logs nothing.
TEST(NormsTest, ZaprosFizAsksForTheCheckedSex) {
    struct {
        bool man;
        bool girl;
        QStringList commands;
        QStringList lines;
    } cases[] = {
        {true,
         false,
         {"$Get_Man_Norm"},
         {"Отправили запрос на физиологические нормы для мужчин..."}},
        {false,
         true,
         {"$Get_Girl_Norm"},
         {"Отправили запрос на физиологические нормы для женщин..."}},
        {true,
         true,
         {"$Get_Man_Norm", "$Get_Girl_Norm"},
         {"Отправили запрос на физиологические нормы для мужчин...",
          "Отправили запрос на физиологические нормы для женщин..."}},
        {false, false, {}, {}},
    };
    for (const auto& c : cases) {
        // Fresh recorders for each case, so the last one's empty lists cannot be upset by earlier
        // commands.
        testing::RecordingSender sender;
        testing::RecordingLog log;
        Zapros_Fiz(c.man, c.girl, sender, log);
        EXPECT_EQ(sender.commands, c.commands);
        EXPECT_EQ(log.lines, c.lines);
    }
}

}  // namespace
}  // namespace kormilus::calorie
