/*
 * Checks how server replies become list entries, from the plain splitting of text up to the two
 * fill functions. Payloads are fed to form_Bases_Bl and Fill_Dishes together with a fake window
 * whose list boxes keep their entries and a log of calls. Selecting a base in the fake list runs
 * its click hook, which puts a dish request into the recording sender, so a test sees the whole
 * chain from payload to command. Message boxes are scripted, and a test can look at the lists
 * while one is open.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "recipes/recipe_lists.h"
#include "recipes/text_split.h"
#include "support/print_to.h"
#include "support/recorders.h"
#include "support/scripted_boxes.h"

namespace kormilus::recipes {
namespace {

TEST(SplitTextTest, PiecesAtEveryExactSeparator) {
    // Each row is checked both ways, split and joined. In "<Sc<Sc>>" the first three characters
    // begin a separator but do not complete it, so the match starts at the fourth and leaves "<Sc"
    // and ">".
    struct {
        QString text;
        QString separator;
        QStringList pieces;
    } cases[] = {
        {"A<TB>x", "<TB>", {"A", "x"}},
        {"", "<EB>", {}},
        {"A", "<EB>", {"A"}},
        {"<EB>", "<EB>", {"", ""}},
        {"A<EB><EB>B", "<EB>", {"A", "", "B"}},
        {"A<EB>", "<EB>", {"A", ""}},
        {"a<eb>b", "<EB>", {"a<eb>b"}},          // letter case matters
        {" A <EB> B ", "<EB>", {" A ", " B "}},  // nothing trimmed
        {"<Sc<Sc>>", "<Sc>", {"<Sc", ">"}},
        {"aaaa", "aa", {"", "", ""}},  // from the left, without overlap
        {"aaa", "aa", {"", "a"}},
    };
    for (const auto& c : cases) {
        const QStringList pieces = splitText(c.text, c.separator);
        EXPECT_EQ(pieces, c.pieces) << c.text.toStdString();
        // Joining must restore the text exactly, which is why a separator at the end has to leave
        // an empty last piece: "A<EB>" gives "A" and "", and these join to "A<EB>" again.
        EXPECT_EQ(joinText(pieces, c.separator), c.text) << c.text.toStdString();
    }
    // No pieces and one empty piece join to the same empty text, so the way back is a matter of
    // choice: the table settles it as no pieces.
    EXPECT_EQ(joinText({}, u"<Sc>"), QString());
    EXPECT_EQ(joinText({""}, u"<Sc>"), QString());
}

// A list box that records what is done to it; selecting runs the click hook.
class RecordingList : public ListBox {
public:
    void clear() override {
        items.clear();
        log << "clear";
    }
    void addItem(const QString& text) override { items << text; }
    // Replaces the entries without a log line, unlike clear, so the log alone does not tell that a
    // list was filled.
    void setItems(const QString& text, QStringView separator) override {
        items = splitText(text, separator);
    }
    int count() const override { return static_cast<int>(items.size()); }
    // The index must be that of an existing entry, because the hook is given the entry's text
    // through items.at.
    void selectIndex(int i) override {
        selected = i;
        log << "select " + QString::number(i);
        if (onClick) onClick(items.at(i));
    }
    void setEnabled(bool on) override {
        enabled = on;
        log << (on ? "enable" : "disable");
    }
    void repaint() override { log << "repaint"; }

    // The entry "old" is a marker: it must be gone after a fill and still there in a list that the
    // call has no business with.
    QStringList items{"old"};
    QStringList log;
    int selected = -1;
    bool enabled = true;
    std::function<void(const QString&)> onClick;
};

class RecordingWindow : public RecipeListWindow {
public:
    RecordingWindow() {
        // The click of lBases, as the calorie window handles it.
        bases.onClick = [this](const QString& base) { sender.SendCommand("$GetDishes=" + base); };
    }
    ListBox& lBases() override { return bases; }
    ListBox& lDishes() override { return dishes; }
    void showWindow() override { events << "show"; }
    void focusWindow() override { events << "focus"; }

    RecordingList bases;
    RecordingList dishes;
    QStringList events;
    testing::RecordingSender sender;
};

TEST(FormBasesTest, BaseListReplies) {
    const QString errorBox = QStringLiteral(
        "Ошибка выполнения функции.\rПустая запись в списке рецептурных баз\rDish_Cli\r"
        "form_Bases_Bl\rКод: 9");
    // Records end at <EB> and fields at <TB>. A record that is empty as a whole costs one box and
    // no entry, so "<EB>" alone gives two boxes; "<TB>x" is not empty and lists its empty first
    // field.
    struct {
        const char* name;
        QString payload;
        QStringList items;
        QStringList sent;
        int boxes;
    } cases[] = {
        {"two bases", "A<TB>1<EB>B<TB>2", {"A", "B"}, {"$GetDishes=A"}, 0},
        {"empty payload", "", {}, {}, 0},
        {"ends in <EB>", "A<TB>1<EB>B<EB>", {"A", "B"}, {"$GetDishes=A"}, 1},
        {"starts with two empty", "<EB><EB>C", {"C"}, {"$GetDishes=C"}, 2},
        {"only a separator", "<EB>", {}, {}, 2},
        {"no <TB>",
         "Whole base name<EB>B",
         {"Whole base name", "B"},
         {"$GetDishes=Whole base name"},
         0},
        {"empty field 0", "<TB>x", {""}, {"$GetDishes="}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow window;
        testing::ScriptedBoxes boxes;
        form_Bases_Bl(c.payload, window, boxes);
        EXPECT_EQ(window.bases.items, c.items);
        EXPECT_EQ(window.sender.commands, c.sent);
        // The first listed base is selected, and that click is what sends the one request; with
        // nothing listed the index stays at -1 and nothing is sent.
        EXPECT_EQ(window.bases.selected, c.items.isEmpty() ? -1 : 0);
        // Stops this test on a wrong count, before the texts are compared.
        ASSERT_EQ(static_cast<int>(boxes.shown.size()), c.boxes);
        for (const auto& box : boxes.shown) {
            EXPECT_EQ(box.text, errorBox);
            EXPECT_EQ(box.icon, base::BoxIcon::Error);
        }
        // The window comes to the front in every case, after the list is done.
        EXPECT_EQ(window.events, QStringList({"show", "focus"}));
        EXPECT_EQ(window.bases.log.last(), "repaint");
        EXPECT_EQ(window.bases.log.first(), "clear");
        EXPECT_EQ(window.dishes.items, QStringList{"old"});  // the dishes stay
    }
}

TEST(FormBasesTest, BoxesComeWhereTheRecordFails) {
    // A box is shown while the earlier bases are already listed and before the
    // later ones: the fill goes on after each failure.
    RecordingWindow window;
    testing::ScriptedBoxes boxes;
    QStringList listedWhileOpen;
    // Runs while a box is open and takes a snapshot of the entries at that moment.
    boxes.whileOpen = [&](const auto&) { listedWhileOpen << window.bases.items.join('|'); };
    // The records are "A", "", "B" and "". The second and the fourth fail, so the snapshots hold
    // "A" and then "A|B".
    form_Bases_Bl("A<EB><EB>B<EB>", window, boxes);
    EXPECT_EQ(listedWhileOpen, QStringList({"A", "A|B"}));
}

TEST(FillDishesTest, DishListReplies) {
    struct {
        const char* name;
        QString payload;
        QStringList items;
        bool enabled;
        bool shown;
    } cases[] = {
        {"no dishes, small letters", "$no_dishes", {"База не содержит рецептур"}, false, false},
        {"no dishes", "$NO_DISHES", {"База не содержит рецептур"}, false, false},
        {"no dishes and a blank", "$NO_DISHES ", {"$NO_DISHES "}, true, true},
        {"long s is no s", "$NO_DIſHES", {"$NO_DIſHES"}, true, true},
        {"empty name between", "Борщ<BL><BL>Щи", {"Борщ", "", "Щи"}, true, true},
        {"empty payload", "", {}, true, true},
        {"one dish", "Щи", {"Щи"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingWindow window;
        // Starts from the opposite state, so the check below passes only if the call itself sets
        // it.
        window.dishes.enabled = !c.enabled;
        Fill_Dishes(c.payload, window);
        EXPECT_EQ(window.dishes.items, c.items);
        EXPECT_EQ(window.dishes.enabled, c.enabled);
        EXPECT_EQ(window.dishes.selected, -1);  // nothing is chosen for the user
        // The dish list shows the window without focusing it, and a reply without dishes does not
        // even show it.
        EXPECT_EQ(window.events, c.shown ? QStringList{"show"} : QStringList{});
        EXPECT_EQ(window.bases.items, QStringList{"old"});
    }
}

TEST(FillDishesTest, ADisabledListIsEnabledByTheNextReply) {
    RecordingWindow window;
    Fill_Dishes("$NO_DISHES", window);
    Fill_Dishes("Борщ", window);
    EXPECT_EQ(window.dishes.items, QStringList{"Борщ"});
    EXPECT_TRUE(window.dishes.enabled);
}

}  // namespace
}  // namespace kormilus::recipes
