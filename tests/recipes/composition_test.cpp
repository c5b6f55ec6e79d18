/*
 * Checks how a dish record becomes a caption of figures, and how a typed portion weight scales it
 * into an entry of the report list. The record lives in program-wide values; FakeWindow feeds
 * arrivals, typing and clicks to the functions under test and runs the change handling when the
 * text of tOut changes, so ShowComposition can re-enter itself. An add combines the stored record
 * with the text of tOut, and the list's accessors read the entry back. Tables cover chosen inputs,
 * and a randomized test at the end checks that scaling is numerically right and leaves other
 * fields alone.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <random>

#include "recipes/composition.h"
#include "recipes/numbers.h"
#include "recipes/program_values.h"
#include "recipes/text_split.h"
#include "support/print_to.h"
#include "support/scripted_boxes.h"

namespace kormilus::recipes {
namespace {

// Part 0 holds protein, fat and two carbohydrate figures, part 1 the name and the yield that those
// figures belong to. The energy is 10 x 4 + 5 x 9 + 20 x 3.8 + 10 x 4.1 = 202 kcal, and the
// caption shows the two carbohydrates as one sum, 30.
const QString kBorscht = QStringLiteral("10<Sc>5<Sc>20<Sc>10<Str>Борщ<Sc>250");
// The ampersand tells a button never touched from one reset by cClearall_Click, which leaves
// "Добавить" without it.
const QString kDesigned = QStringLiteral("&Добавить");

QString warningBox(const QString& message) { return message + "\r\r\rКод: 0"; }

// The digits of the mantissa without leading and trailing zeros.
int significantDigits(const QString& number) {
    // The exponent goes first, since its digits are not part of the precision. "0,0120E5" leaves
    // "00120", then "12", so the result is 2; a plain zero leaves nothing and gives 0.
    QString mantissa = number.section(u'E', 0, 0);
    mantissa.remove(u'-').remove(u',');
    while (mantissa.startsWith(u'0')) mantissa.remove(0, 1);
    while (mantissa.endsWith(u'0')) mantissa.chop(1);
    return static_cast<int>(mantissa.size());
}

// The calorie window as far as the composition needs it, with program-wide
// values of its own. tOut keeps the contract of the real box: a different text
// raises the change handling (ShowComposition with the flag clear) at once,
// the same text raises nothing.
class FakeWindow : public CompositionControls {
public:
    QString tOutText() const override { return tOut; }
    void setTOutText(const QString& text) override {
        ++tOutSets;
        // This early return is what ends the recursion: when ShowComposition writes a text that is
        // already there, no further change handling starts.
        if (text == tOut) return;
        // The new text must be stored before onChange runs, because ShowComposition reads it back
        // through tOutText().
        tOut = text;
        onChange();
    }
    void focusTOut() override { ++focused; }
    void setLHSCaption(const QString& caption) override { lHS = caption; }
    void setCAddCaption(const QString& caption) override { cAdd = caption; }

    // The user types: the box's text changes and its change handling runs.
    void type(const QString& text) { setTOutText(text); }
    // A "$HSDishes=" reply.
    void arrive(const QString& record) {
        // The record is stored before it is shown. Showing it may change tOut, and the nested
        // change handling then reads CurrentComposition(); in the reverse order it would scale the
        // previous record.
        values.CurrentComposition() = record;
        ShowComposition(values.CurrentComposition(), true, *this, boxes);
    }
    void add() { cAdd_Click(values.CurrentComposition(), *this, values.reportList(), boxes); }

    QString tOut;
    QString lHS;
    QString cAdd = kDesigned;
    int focused = 0;
    int tOutSets = 0;
    int depth = 0;
    // The deepest nesting since the window was made. It is not reset between steps, so a limit
    // checked late in a test covers all the steps before it.
    int maxDepth = 0;
    testing::ScriptedBoxes boxes;
    ProgramValues values;

private:
    void onChange() {
        // Five nested runs are let through; a sixth is reported as a test failure and cut off,
        // where endless recursion would otherwise exhaust the stack.
        if (depth > 4) {
            ADD_FAILURE() << "ShowComposition does not stop calling itself";
            return;
        }
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        ShowComposition(values.CurrentComposition(), false, *this, boxes);
        --depth;
    }
};

class CompositionTest : public ::testing::Test {
protected:
    FakeWindow window;
    // A reference into `window`, so it has to be declared after it: members are initialized in the
    // order of their declaration. Each test gets a new fixture and with it an empty list.
    ReportList& list = window.values.reportList();
};

TEST_F(CompositionTest, WorkedExampleBorscht) {
    enum Action { kArrive, kType, kAdd, kClear, kClearAll };
    const QString borschtFigures =
        QStringLiteral("Белки-10,0г, Жиры-5,0г, Углеводы-30,0г, Калорийность-202ккал");
    const QString doubleFigures =
        QStringLiteral("Белки-20,0г, Жиры-10,0г, Углеводы-60,0г, Калорийность-404ккал");
    const QString halfFigures =
        QStringLiteral("Белки-1,0г, Жиры-0,5г, Углеводы-0,0г, Калорийность-9ккал");
    const QString limitBox = warningBox("Один отчет может содержать не больше 25 рецептур!");
    // The steps share one window, so each row depends on those above it. "250/250" weighs 500 and
    // doubles the figures like "500" does; an emptied box gets the yield 250 back. One add and 24
    // more fill the 25 slots, and the next two clicks are refused. For 300 the factor is 1.2: 202
    // becomes 242.4, shown as 242.
    struct {
        Action action;
        QString input;
        int times;
        QString tOut;
        QString lHS;
        QString cAdd;
        int entries;
        QString lastBox;
    } steps[] = {
        {kArrive, kBorscht, 1, "250", borschtFigures, kDesigned, 0, ""},
        {kType, "500", 1, "500", doubleFigures, kDesigned, 0, ""},
        {kType, "250/250", 1, "250/250", doubleFigures, kDesigned, 0, ""},
        {kType, "", 1, "250", borschtFigures, kDesigned, 0, ""},
        {kType, "500", 1, "500", doubleFigures, kDesigned, 0, ""},
        {kAdd, "", 1, "500", doubleFigures, "Добавить (1)", 1, ""},
        // 1 g protein and 0,5 g fat: 8.5 kcal, shown and stored as 9.
        {kArrive, "1<Sc>0,5<Sc>0<Sc>0<Str>Half<Sc>100", 1, "100", halfFigures, "Добавить (1)", 1,
         ""},
        {kAdd, "", 24, "100", halfFigures, "Добавить (25)", 25, ""},
        {kAdd, "", 1, "100", halfFigures, "Добавить (25)", 25, limitBox},
        {kAdd, "", 1, "100", halfFigures, "Добавить (25)", 25, limitBox},
        {kClearAll, "", 1, "100", halfFigures, "Добавить", 0, limitBox},
        {kArrive, kBorscht, 1, "250", borschtFigures, "Добавить", 0, limitBox},
        {kType, "300", 1, "300",
         QStringLiteral("Белки-12,0г, Жиры-6,0г, Углеводы-36,0г, Калорийность-242ккал"), "Добавить",
         0, limitBox},
        {kClear, "", 1, "250", borschtFigures, "Добавить", 0, limitBox},
        {kAdd, "", 1, "250", borschtFigures, "Добавить (1)", 1, limitBox},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(QString("action %1 \"%2\"").arg(step.action).arg(step.input).toStdString());
        for (int n = 0; n < step.times; ++n) {
            switch (step.action) {
                case kArrive:
                    window.arrive(step.input);
                    break;
                case kType:
                    window.type(step.input);
                    break;
                case kAdd:
                    window.add();
                    break;
                case kClear:
                    cClear_Click(window);
                    break;
                case kClearAll:
                    cClearall_Click(window, list);
                    break;
            }
        }
        EXPECT_EQ(window.tOut, step.tOut);
        EXPECT_EQ(window.lHS, step.lHS);
        EXPECT_EQ(window.cAdd, step.cAdd);
        EXPECT_EQ(list.entryCount(), step.entries);
        // Before the first box the index is -1. QStringList::value then returns an empty string
        // instead of failing, which matches the "" in the early rows. Later rows repeat limitBox
        // because it stays the last box shown.
        EXPECT_EQ(window.boxes.texts().value(window.boxes.texts().size() - 1), step.lastBox);
        // Two levels are needed when the box is emptied: the change handling writes the yield
        // back, and that write raises it once more. The second run finds a usable text and writes
        // nothing new.
        EXPECT_LE(window.maxDepth, 2);
    }
    EXPECT_EQ(window.boxes.shown.size(), 2u);
    EXPECT_EQ(window.focused, 1);
    EXPECT_EQ(list.slotText(1), "10<Sc>5<Sc>20<Sc>10<Str>Борщ<Sc>250");
}

TEST_F(CompositionTest, AccessorsOfTheBorschtEntry) {
    window.arrive(kBorscht);
    window.type("500");
    window.add();
    EXPECT_EQ(list.slotText(1), "20<Sc>10<Sc>40<Sc>20<Str>Борщ<Sc>500");
    EXPECT_EQ(list.GetDishName(1), "Борщ");
    EXPECT_EQ(list.GetDishProt(1), 20);
    EXPECT_EQ(list.GetDishFat(1), 10);
    EXPECT_EQ(list.GetDishCarbA(1), 40);
    EXPECT_EQ(list.GetDishCarbB(1), 20);
    EXPECT_EQ(list.GetDishKkal(1), 404);
    EXPECT_EQ(list.GetDishOut(1), "500");
    // Slot 2 is past the single entry, 0 and -1 lie below the first slot, and 26 is above the
    // limit of 25. None of them is an error: the accessors answer with an empty name, zeros, and
    // the text "0" for the portion.
    for (int slot : {2, 0, -1, 26}) {
        EXPECT_EQ(list.GetDishName(slot), "") << slot;
        EXPECT_EQ(list.GetDishKkal(slot), 0) << slot;
        EXPECT_EQ(list.GetDishProt(slot), 0) << slot;
        EXPECT_EQ(list.GetDishFat(slot), 0) << slot;
        EXPECT_EQ(list.GetDishCarbA(slot), 0) << slot;
        EXPECT_EQ(list.GetDishCarbB(slot), 0) << slot;
        EXPECT_EQ(list.GetDishOut(slot), "0") << slot;
    }
}

TEST_F(CompositionTest, TheEmptyStateIsOneEmptySlot) {
    EXPECT_TRUE(list.isEmpty());
    // slotCount() is 1 both for an empty list and for a list with one entry, as the first add
    // fills the slot already there. isEmpty() or entryCount() has to be used to tell them apart.
    EXPECT_EQ(list.slotCount(), 1);
    EXPECT_EQ(list.entryCount(), 0);
    EXPECT_EQ(list.GetDishName(1), "");
    EXPECT_EQ(list.GetDishKkal(1), 0);
    EXPECT_EQ(list.GetDishOut(1), "0");
    EXPECT_FALSE(list.add(QString()));  // would be taken for the empty state
    EXPECT_TRUE(list.isEmpty());
    ASSERT_TRUE(list.add("x"));
    EXPECT_FALSE(list.isEmpty());
    EXPECT_EQ(list.slotCount(), 1);
    EXPECT_EQ(list.entryCount(), 1);
}

TEST_F(CompositionTest, AccessorsOfEntriesThatCannotBeRead) {
    // One unreadable field makes the whole energy 0: with "x" for protein, the fat of 1 does not
    // contribute its 9 kcal. A name can still be read from such an entry. A portion that is
    // present but empty gives "", whereas a missing one gives "0".
    struct {
        QString entry;
        QString name;
        double protein;
        double kkal;
        QString out;
    } cases[] = {
        {"abc", "", 0, 0, "0"},
        {"1<Sc>2<Sc>3<Str>Щи", "Щи", 1, 0, "0"},  // three fields: no energy
        {"x<Sc>1<Sc>1<Sc>1<Str>Щи<Sc>", "Щи", 0, 0, ""},
        {"1<Sc>1<Sc>1<Sc>1,5<Str><Sc>7", "", 1, 23, "7"},     // 9 + 4 + 3.8 + 6.15 = 22.95
        {"1.5<Sc>0<Sc>0<Sc>0<Str>Щи<Sc>1", "Щи", 0, 0, "1"},  // a point makes no number
    };
    for (const auto& c : cases) {
        ReportList one;
        ASSERT_TRUE(one.add(c.entry));
        EXPECT_EQ(one.GetDishName(1), c.name) << c.entry.toStdString();
        EXPECT_EQ(one.GetDishProt(1), c.protein) << c.entry.toStdString();
        EXPECT_EQ(one.GetDishKkal(1), c.kkal) << c.entry.toStdString();
        EXPECT_EQ(one.GetDishOut(1), c.out) << c.entry.toStdString();
    }
}

TEST_F(CompositionTest, CalcKkalFactorsPerField) {
    EXPECT_EQ(CalcKkal({"1", "0", "0", "0"}, false), 4);
    EXPECT_EQ(CalcKkal({"0", "1", "0", "0"}, false), 9);
    EXPECT_EQ(CalcKkal({"0", "0", "1", "0"}, false), 3.8);
    EXPECT_EQ(CalcKkal({"0", "0", "0", "1"}, false), 4.1);
    EXPECT_EQ(CalcKkal({"0", "0", "0", "1", "1000"}, false), 4.1);  // further fields ignored
    EXPECT_EQ(CalcKkal({"1", "0,5", "0", "0"}, false), 8.5);
    EXPECT_EQ(CalcKkal({"1", "0,5", "0", "0"}, true), 9);
    // With true the result is rounded to whole kilocalories, halves away from zero: 8.5 gives 9
    // and -8.5 gives -9. Rounding halves to even would give 8 and -8.
    EXPECT_EQ(CalcKkal({"-1", "-0,5", "0", "0"}, true), -9);
    EXPECT_EQ(CalcKkal({"0", "0", "1,2", "0"}, true), 5);  // 4.56
    // In double precision fat x 9 comes first: 0,1 x 9 + 0,7 x 4 is a hair
    // above 3.7, 0,7 x 4 + 0,1 x 9 a hair below.
    EXPECT_EQ(CalcKkal({"0,7", "0,1", "0", "0"}, false), 0.1 * 9 + 0.7 * 4);
}

TEST_F(CompositionTest, RecordsThatCannotBeShown) {
    // A record needs part 1 with a name and a yield, and four readable numbers in part 0. The
    // cases lack, in turn, everything, part 1, the fourth number and the yield; the last writes
    // 2.5 with a point, which part 0 does not accept.
    struct {
        QString record;
        QString box;
    } cases[] = {
        {"", warningBox("Рецептура не загружена")},
        {"10<Sc>5<Sc>20<Sc>10", warningBox("Ошибка загрузки рецептуры!")},
        {"10<Sc>5<Sc>20<Str>Щи<Sc>250", warningBox("Ошибка загрузки рецептуры!")},
        {"10<Sc>5<Sc>20<Sc>10<Str>Щи", warningBox("Ошибка загрузки рецептуры!")},
        {"10<Sc>5<Sc>2.5<Sc>10<Str>Щи<Sc>250", warningBox("Ошибка загрузки рецептуры!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.toStdString());
        FakeWindow w;
        // Set directly, not through setTOutText, so no change handling runs and no box appears
        // before the record arrives.
        w.tOut = "123";
        w.lHS = "last";
        w.arrive(c.record);
        w.type("5");
        EXPECT_EQ(w.tOut, "5");
        EXPECT_EQ(w.lHS, "last");
        // One box comes from the arrival and one from the change handling after typing: a bad
        // record stays stored, so it is reported again at the next change.
        EXPECT_EQ(w.boxes.texts(), QStringList({c.box, c.box}));
        EXPECT_EQ(w.boxes.shown[0].icon, base::BoxIcon::Error);
        EXPECT_EQ(w.boxes.shown[0].title, base::kErrorBoxTitle);
    }
}

TEST_F(CompositionTest, NoFigureWithoutAScalingFactor) {
    // The last caption stays and no box comes while the user types; the click
    // of cAdd says what is wrong and adds nothing.
    const QString portionBox = warningBox(kMsgUnreadablePortion);
    const QString yieldBox = warningBox(kMsgUnusableYield);
    const QString rangeBox = warningBox(kMsgFiguresOutOfRange);
    // A yield that sums to 0, such as "0/0", cannot be divided by. 1E-300 and 1E300 can each be
    // read, but their quotient 1E600 is beyond a double, which ends near 1.8E308. In "1E308/1E308"
    // the sum of the addends already overflows, so the portion itself counts as unreadable.
    struct {
        QString yield;
        QString typed;
        QString addBox;
    } cases[] = {
        {"250", ",", portionBox}, {"250", "1,2,3", portionBox},  {"250", "abc", portionBox},
        {"0", "100", yieldBox},   {"0/0", "100", yieldBox},      {"", "100", yieldBox},
        {"abc", "100", yieldBox}, {"1E-300", "1E300", rangeBox}, {"250", "1E308/1E308", portionBox},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.yield + " / " + c.typed).toStdString());
        FakeWindow w;
        w.arrive("10<Sc>5<Sc>20<Sc>10<Str>Щи<Sc>" + c.yield);
        EXPECT_EQ(w.tOut, c.yield);
        // A new record is shown unscaled, whatever its own portion weight.
        const QString unscaled = "Белки-10,0г, Жиры-5,0г, Углеводы-30,0г, Калорийность-202ккал";
        EXPECT_EQ(w.lHS, unscaled);
        w.type(c.typed);
        EXPECT_EQ(w.tOut, c.typed);
        EXPECT_EQ(w.lHS, unscaled);
        EXPECT_TRUE(w.boxes.shown.empty());
        w.add();
        EXPECT_EQ(w.boxes.texts(), QStringList{c.addBox});
        EXPECT_TRUE(w.values.reportList().isEmpty());
        EXPECT_EQ(w.cAdd, kDesigned);
    }
}

TEST_F(CompositionTest, ZeroPortionIsAFigureToo) {
    window.arrive(kBorscht);
    // 0 is a valid numerator and gives the factor 0 / 250 = 0. It differs from an emptied box,
    // where the yield is put back, and from a yield of 0, which allows no factor.
    window.type("0");
    EXPECT_EQ(window.lHS, "Белки-0,0г, Жиры-0,0г, Углеводы-0,0г, Калорийность-0ккал");
}

TEST_F(CompositionTest, AddingWithoutARecord) {
    window.add();
    ASSERT_EQ(window.boxes.shown.size(), 1u);
    const auto& box = window.boxes.shown[0];
    EXPECT_EQ(box.text, "Не загружена рецептура!");
    EXPECT_EQ(box.icon, base::BoxIcon::None);
    EXPECT_EQ(box.buttons, base::BoxButtons::Ok);
    EXPECT_EQ(box.title, base::kApplicationTitle);
    EXPECT_EQ(window.cAdd, kDesigned);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(CompositionTest, AddingAnUnreadableRecord) {
    window.values.CurrentComposition() = "garbage";
    // Assigned directly so that ShowComposition does not run and raise its own box; the single box
    // expected below is then the one from the click.
    window.tOut = "100";
    window.add();
    EXPECT_EQ(window.boxes.texts(), QStringList{warningBox("Ошибка загрузки рецептуры!")});
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(CompositionTest, EntriesCarryFieldsAlong) {
    // Numbers in part 0 are multiplied by portion / yield; fields that are no numbers stay as they
    // are. For 150 of 100 the factor is 1.5, so 7,5 becomes 11,25 and "н/д" remains. The portion
    // is stored as typed: "100\\100" weighs 200, equal to the yield "150/50", and keeps its
    // backslash. Part 2 and beyond are dropped.
    struct {
        const char* name;
        QString record;
        QString typed;
        QString entry;
    } cases[] = {
        {"part 2 dropped", "10<Sc>5<Sc>20<Sc>10<Str>Щи<Sc>250<Str>extra<Sc>1", "500",
         "20<Sc>10<Sc>40<Sc>20<Str>Щи<Sc>500"},
        {"fifth no number, sixth scaled", "10<Sc>5<Sc>20<Sc>10<Sc>н/д<Sc>7,5<Str>Щи<Sc>100", "150",
         "15<Sc>7,5<Sc>30<Sc>15<Sc>н/д<Sc>11,25<Str>Щи<Sc>150"},
        {"typed addends kept", "10<Sc>5<Sc>20<Sc>10<Str>Щи<Sc>150/50", "100\\100",
         "10<Sc>5<Sc>20<Sc>10<Str>Щи<Sc>100\\100"},
        {"part 1 further fields kept", "1<Sc>2<Sc>3<Sc>4<Str>Щи<Sc>1<Sc>a<Sc><Sc>b", "3",
         "3<Sc>6<Sc>9<Sc>12<Str>Щи<Sc>3<Sc>a<Sc><Sc>b"},
        {"empty fields of part 0 kept", "1<Sc>2<Sc>3<Sc>4<Sc><Sc>  <Str>Щи<Sc>2", "2.5",
         "1,25<Sc>2,5<Sc>3,75<Sc>5<Sc><Sc>  <Str>Щи<Sc>2.5"},
        {"thirds", "1<Sc>1<Sc>1<Sc>1<Str>Щи<Sc>3", "1",
         "0,333333333333333<Sc>0,333333333333333<Sc>0,333333333333333<Sc>0,333333333333333<Str>"
         "Щи<Sc>1"},
        {"empty typed portion weighs 0", "1<Sc>1<Sc>1<Sc>1<Str>Щи<Sc>3", "",
         "0<Sc>0<Sc>0<Sc>0<Str>Щи<Sc>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Called without a window, so an empty portion reaches the calculation and weighs 0. In
        // the window, ShowComposition would already have replaced it with the yield.
        const ReportEntry made = makeReportEntry(c.record, c.typed);
        EXPECT_EQ(made.problem, EntryProblem::kNone);
        EXPECT_EQ(made.entry, c.entry);
    }
}

TEST_F(CompositionTest, TheSameDishTwiceGivesTwoEntries) {
    window.arrive(kBorscht);
    window.add();
    window.add();
    EXPECT_EQ(list.entryCount(), 2);
    // Equal entries are neither merged nor refused; each click takes a slot of its own and counts
    // in the caption.
    EXPECT_EQ(list.slotText(1), list.slotText(2));
    EXPECT_EQ(window.cAdd, "Добавить (2)");
}

TEST_F(CompositionTest, ANewRecordReplacesTheTypedPortion) {
    window.arrive(kBorscht);
    window.type("300");
    window.arrive("1<Sc>1<Sc>1<Sc>1<Str>Щи<Sc>180");
    EXPECT_EQ(window.tOut, "180");
    EXPECT_EQ(window.lHS, "Белки-1,0г, Жиры-1,0г, Углеводы-2,0г, Калорийность-21ккал");
    // The arrival writes 180 over the typed 300, which raises the change handling once. That run
    // must not write tOut again, so the nesting stays at one.
    EXPECT_LE(window.maxDepth, 1);
}

TEST_F(CompositionTest, AfterTheWindowIsCreatedAgainTheLastRecordStillCounts) {
    window.values.CurrentComposition() = kBorscht;  // the window starts with empty tOut and lHS
    window.type("500");
    EXPECT_EQ(window.lHS, "Белки-20,0г, Жиры-10,0г, Углеводы-60,0г, Калорийность-404ккал");
    window.add();
    EXPECT_EQ(list.GetDishKkal(1), 404);
}

TEST_F(CompositionTest, TheViewFunctionSetsOnlyWhatChanges) {
    // This overload takes the text of the box and returns what should be set, without touching any
    // control. A member without a value means that the box or caption is left as it is.
    CompositionView view = ShowComposition(kBorscht, true, "250");
    EXPECT_FALSE(view.tOutText);  // setting the same text would raise nothing anyway
    EXPECT_TRUE(view.caption);
    view = ShowComposition(kBorscht, true, "300");
    EXPECT_EQ(view.tOutText, QString("250"));
    view = ShowComposition(kBorscht, false, "");
    EXPECT_EQ(view.tOutText, QString("250"));
    view = ShowComposition(kBorscht, false, ",");
    EXPECT_FALSE(view.tOutText);
    EXPECT_FALSE(view.caption);
    EXPECT_TRUE(view.warning.isEmpty());
}

// Random readable records and typed portions: every scaled field of the entry
// reads back to value x portion / yield within 15 significant digits, and
// every other field passes unchanged.
TEST_F(CompositionTest, PropertyScaledFieldsReadBack) {
    // A fixed seed repeats the same records from run to run with one standard library. The
    // distribution's algorithm is not fixed by the standard, so another library may draw different
    // ones.
    std::mt19937 random(20261222);
    auto pick = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    auto digits = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i) text += QChar(u'0' + pick(0, 9));
        return text;
    };
    auto numberText = [&]() {
        QString text = QString(pick(0, 3), u' ');
        if (pick(0, 3) == 0) text += pick(0, 1) ? u'-' : u'+';
        const int whole = pick(0, 6);
        text += digits(whole);
        // With no whole digits, a comma and at least one decimal follow, so the text always
        // contains a digit. With whole digits the comma may end the number, as in "12,".
        if (whole == 0 || pick(0, 1)) text += u',' + digits(whole == 0 ? pick(1, 8) : pick(0, 8));
        if (pick(0, 5) == 0) {
            text += pick(0, 1) ? u'E' : u'e';
            if (pick(0, 1)) text += pick(0, 1) ? u'-' : u'+';
            // Exponents up to 40 keep values below about 1E46, so multiplying by the portion stays
            // far from overflow and the expected value is finite.
            text += QString::number(pick(0, 40));
        }
        return text + QString(pick(0, 2), u' ');
    };
    auto portionText = [&]() {
        QString text;
        const int addends = pick(1, 3);
        for (int i = 0; i < addends; ++i) {
            if (i > 0) text += QStringList({"/", "\\", "<DR>"}).at(pick(0, 2));
            // Addends start at 1, so a portion never weighs 0 and can serve as the yield as well
            // as the typed text.
            QString addend = QString::number(pick(1, 999));
            if (pick(0, 1)) addend += QStringList({",", "."}).at(pick(0, 1)) + digits(pick(1, 3));
            text += addend;
        }
        return text;
    };
    // Both uses below draw an index with pick(0, 8), so that range has to change along with the
    // nine entries.
    const QStringList notNumbers = {"", "abc", "12.5", "1,2,3", " ", "н/д", "-", ",", "1E"};

    for (int round = 0; round < 3000; ++round) {
        QStringList part0;
        const int fields = pick(4, 9);
        for (int f = 0; f < fields; ++f) {
            // The first four fields must be numbers or the record would not be readable. From the
            // fifth on, one in three is drawn from notNumbers.
            part0 << (f < 4 || pick(0, 2) ? numberText() : notNumbers.at(pick(0, 8)));
        }
        QStringList part1 = {"Блюдо " + QString::number(round), portionText()};
        for (int f = pick(0, 2); f > 0; --f) part1 << notNumbers.at(pick(0, 8));
        QString record =
            joinText(part0, base::kSepSc) + base::kSepStr + joinText(part1, base::kSepSc);
        if (pick(0, 3) == 0) record += base::kSepStr + "tail<Sc>1";
        const QString typed = portionText();
        SCOPED_TRACE((record + " | " + typed).toStdString());

        ASSERT_TRUE(isReadableRecord(record));
        const ReportEntry made = makeReportEntry(record, typed);
        ASSERT_EQ(made.problem, EntryProblem::kNone);
        const QStringList parts = splitText(made.entry, base::kSepStr);
        ASSERT_EQ(parts.size(), 2);
        const QStringList entry0 = splitText(parts[0], base::kSepSc);
        const QStringList entry1 = splitText(parts[1], base::kSepSc);
        ASSERT_EQ(entry0.size(), part0.size());
        const double factorTyped = *StrToNum(typed);
        const double yield = *StrToNum(part1[1]);
        for (int f = 0; f < part0.size(); ++f) {
            const std::optional<double> value = ReadNumber(part0[f]);
            if (!value) {
                EXPECT_EQ(entry0[f], part0[f]);
                continue;
            }
            const double expected = *value * factorTyped / yield;
            const std::optional<double> back = ReadNumber(entry0[f]);
            ASSERT_TRUE(back) << entry0[f].toStdString();
            // Rounding to 15 significant digits moves a value by at most 5e-15 of itself, the
            // worst case being a mantissa just above 1. The remaining 0.5e-15 covers the double
            // arithmetic. For an expected 0 the tolerance is 0 too, so the field has to read back
            // as exactly 0.
            EXPECT_NEAR(*back, expected, std::fabs(expected) * 5.5e-15) << entry0[f].toStdString();
            EXPECT_LE(significantDigits(entry0[f]), 15) << entry0[f].toStdString();
        }
        EXPECT_EQ(entry1[0], part1[0]);
        EXPECT_EQ(entry1[1], typed);
        EXPECT_EQ(entry1.mid(2), part1.mid(2));
    }
}

}  // namespace
}  // namespace kormilus::recipes
