/*
 * Drives the list search through FindKeyPress, FindKeyUp and FindGotFocus, using in-memory lists,
 * labels and a window. A string of typed keys is replayed one by one in the order a list box would
 * deliver them, so every step works on the state the previous one left in the lists and labels.
 * The results are the selected entry, each change of the selection on the way, the echo caption
 * and whether the key was swallowed, which the search signals by setting it to 0.
 */
#include "search/list_search.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

namespace kormilus::search {
namespace {

class FakeLabel : public SearchLabel {
public:
    QString Tag() const override { return tag; }
    void setTag(const QString& value) override { tag = value; }
    void setCaption(const QString& value) override { caption = value; }
    QString tag;
    QString caption = QString(26, u' ');
};

class FakeList : public SearchList {
public:
    FakeList(QString tag, QStringList entries) : tag(std::move(tag)), entries(std::move(entries)) {}
    QString Tag() const override { return tag; }
    void setTag(const QString& value) override { tag = value; }
    int ListCount() const override { return int(entries.size()); }
    QString List(int index) const override { return entries.at(index); }
    int ListIndex() const override { return index; }
    void setListIndex(int value) override {
        // Selecting the selected entry again records nothing, so a search that finds the same
        // entry twice leaves a single item in the expected sequence.
        if (value != index) selections << value;  // a click per change, as the list raises it
        index = value;
    }
    QString tag;
    QStringList entries;
    int index = -1;
    QList<int> selections;
};

class FakeWindow : public SearchWindow {
public:
    SearchControl* focusedControl() override { return focused; }
    // Gives null when the focused control is no list box, which is how a test puts the focus
    // outside the lists.
    SearchList* focusedList() override { return dynamic_cast<SearchList*>(focused); }
    // An unknown name gives null, so removing a label from the map is enough to test a list whose
    // echo is missing.
    SearchLabel* labelNamed(const QString& name) override { return labels.value(name, nullptr); }
    SearchControl* focused = nullptr;
    QHash<QString, SearchLabel*> labels;
};

// One typed key: a character, or one of these markers.
constexpr char16_t kDown = u'↓';     // the list moves one entry down, then the key comes up
constexpr char16_t kUp = u'↑';       // the list moves one entry up, then the key comes up
constexpr char16_t kRefocus = u'⇄';  // the focus goes to the other list and comes back

struct Fixture {
    FakeLabel lFindD;
    FakeLabel lFindBB;
    FakeList lDishes{QStringLiteral("lFindD"),
                     {QStringLiteral("Борщ"), QStringLiteral("Суп"), QStringLiteral("Кислые щи")}};
    FakeList lBases{QStringLiteral("lFindBB"), {QStringLiteral("База 1")}};
    FakeWindow window;
    // Being nonzero, it counts as not swallowed in a run that holds only arrows.
    char16_t lastKey = 0xFFFF;  // no key pressed yet

    Fixture() {
        window.labels.insert(QStringLiteral("lFindD"), &lFindD);
        window.labels.insert(QStringLiteral("lFindBB"), &lFindBB);
        // The keys are aimed at lDishes; lBases gets the focus only for the first half of
        // kRefocus.
        window.focused = &lDishes;
    }

    // The calls the list's own key and focus handlers make.
    void type(const QString& keys) {
        for (const QChar ch : keys) {
            // Starts empty for each key, so the label has to be found through the Tag of the
            // focused list.
            QString name;
            if (ch == kDown || ch == kUp) {
                const int step = ch == kDown ? 1 : -1;
                const int target = lDishes.index + step;
                // At either end the list stays where it is, but the key-up call still follows, as
                // with a real key.
                if (target >= 0 && target < lDishes.ListCount()) lDishes.setListIndex(target);
                FindKeyUp(window, ch == kDown ? kKeyCodeDown : kKeyCodeUp, name);
            } else if (ch == kRefocus) {
                window.focused = &lBases;
                FindGotFocus(window, name);
                // The second call must find its label from the tag of lDishes; a name kept from
                // the first could still point at lFindBB.
                name.clear();
                window.focused = &lDishes;
                FindGotFocus(window, name);
            } else {
                lastKey = ch.unicode();
                FindKeyPress(window, lastKey, name);
                if (lastKey != 0) {  // not swallowed: the list box acts on it itself
                    continue;
                }
                EXPECT_EQ(name, QStringLiteral("lFindD")) << "the resolved name is written back";
            }
        }
    }
};

struct Case {
    const char* name;
    QString keys;
    int index;              // selected entry afterwards
    QString echo;           // caption of the echo label afterwards
    bool swallowed;         // whether the last key press was swallowed
    QList<int> selections;  // every change of the selection, in order
};

// Must equal the initial caption of FakeLabel. A caption that still holds these blanks was never
// written, while a cleared echo is empty.
const QString kBlanks(26, u' ');

TEST(ListSearchTest, BorschtSoupSourCabbageSoup) {
    // Take "щ↓↓↑": щ selects 0. The first ↓ moves the list to 1 and the search goes on to 2. The
    // second cannot move past 2 and finds 2 again, so nothing is recorded. ↑ moves to 1 and the
    // search goes up to 0, which gives {0, 1, 2, 1, 0}.
    const Case cases[] = {
        {"FirstCharacterMatchesAnywhere", u"щ"_qs, 0, u"Щ"_qs, true, {0}},
        {"SecondCharacterNarrows", u"щи"_qs, 2, u"Щи"_qs, true, {0, 2}},
        {"LowerCaseTypedFindsSoup", u"суп"_qs, 1, u"Суп"_qs, true, {1}},
        {"UpperCaseTypedFindsSoupAndEchoesAsTyped", u"СУП"_qs, 1, u"СУП"_qs, true, {1}},
        {"NoMatchKeepsSelectionAndEchoes", u"щж"_qs, 0, u"Щж"_qs, true, {0}},
        {"BackspaceWithNothingTypedIsTheLists", u"\b"_qs, -1, kBlanks, false, {}},
        {"BackspaceShortensAndSearchesFromTop", u"щи\b"_qs, 0, u"Щ"_qs, true, {0, 2, 0}},
        {"EscapeEmptiesAndSelectsFirst", u"суп\x1b"_qs, 0, QString(), true, {1, 0}},
        {"CtrlBackspaceEmptiesAndSelectsFirst", u"суп\x7f"_qs, 0, QString(), true, {1, 0}},
        {"CtrlBackspaceWithNothingTypedIsTheLists", u"\x7f"_qs, -1, kBlanks, false, {}},
        {"DownArrowStepsToNextMatchAtOrBelow", u"щ↓"_qs, 2, u"Щ"_qs, true, {0, 1, 2}},
        {"DownArrowKeepsMatchItMovedTo", u"с↓"_qs, 2, u"С"_qs, true, {1, 2}},
        {"DownArrowWithoutFurtherMatchStaysWhereListMoved", u"суп↓"_qs, 2, u"Суп"_qs, true, {1, 2}},
        {"UpArrowStepsToPreviousMatch", u"щ↓↓↑"_qs, 0, u"Щ"_qs, true, {0, 1, 2, 1, 0}},
        {"ArrowsWithNothingTypedActAsInAnyList", u"↓↓↑"_qs, 0, kBlanks, false, {0, 1, 0}},
        {"RefocusClearsEchoAndSearchText", u"щи⇄с"_qs, 1, u"С"_qs, true, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.type(c.keys);
        EXPECT_EQ(f.lDishes.index, c.index);
        EXPECT_EQ(f.lFindD.caption, c.echo);
        // Arrows and refocusing leave lastKey alone, so this judges the last character typed, even
        // when other keys follow it.
        EXPECT_EQ(f.lastKey == 0, c.swallowed);
        EXPECT_EQ(f.lDishes.selections, c.selections);
        // Passing through lBases empties its echo too; without kRefocus that label must stay
        // untouched.
        EXPECT_EQ(f.lFindBB.caption, c.keys.contains(kRefocus) ? QString() : kBlanks)
            << "the other list's echo is its own";
    }
}

TEST(ListSearchTest, EmptyTextMatchesEveryEntryButAnEmptyOne) {
    Fixture f;
    f.lDishes.entries = {QString(), QStringLiteral("Суп")};
    // Escape empties the search text and searches from the top; entry 0 is empty and does not
    // match, so entry 1 is selected.
    f.type(u"\x1b"_qs);
    EXPECT_EQ(f.lDishes.index, 1);
}

TEST(ListSearchTest, ListWithoutTagTakesNoPart) {
    Fixture f;
    f.lDishes.tag.clear();
    f.type(u"щ"_qs);
    EXPECT_EQ(f.lastKey, u'щ') << "the key reaches the list unchanged";
    EXPECT_EQ(f.lDishes.index, -1);
    EXPECT_EQ(f.lFindD.caption, kBlanks);
}

TEST(ListSearchTest, MissingEchoLabelChangesNothing) {
    Fixture f;
    f.window.labels.remove(QStringLiteral("lFindD"));
    // The arrow moves the list from -1 to 0 by itself; neither the key-up search nor the focus
    // change may add to that.
    f.type(u"щ↓⇄"_qs);
    EXPECT_EQ(f.lastKey, u'щ');
    EXPECT_EQ(f.lDishes.selections, QList<int>{0}) << "only the list's own arrow move";
}

TEST(ListSearchTest, FocusOnSomethingElseIsLeftAlone) {
    Fixture f;
    FakeLabel box;  // a control that is no list box, its Tag naming the echo
    box.tag = QStringLiteral("lFindD");
    // A known value in the tag, next to the blank caption, reveals any write to the label that the
    // box's tag names.
    f.lFindD.tag = QStringLiteral("Щ");
    f.window.focused = &box;
    char16_t key = u'а';
    QString name;
    FindKeyPress(f.window, key, name);
    EXPECT_EQ(key, u'а');
    FindGotFocus(f.window, name);
    FindKeyUp(f.window, kKeyCodeDown, name);
    EXPECT_EQ(f.lFindD.tag, QStringLiteral("Щ"));
    EXPECT_EQ(f.lFindD.caption, kBlanks);
}

TEST(ListSearchTest, GivenLabelNameOverridesTag) {
    Fixture f;
    char16_t key = u'с';
    // Only the echo is redirected: the search still runs in the focused lDishes, where "с" first
    // occurs in entry 1.
    QString name = QStringLiteral("lFindBB");
    FindKeyPress(f.window, key, name);
    EXPECT_EQ(f.lFindBB.caption, QStringLiteral("С"));
    EXPECT_EQ(f.lFindD.caption, kBlanks);
    EXPECT_EQ(f.lDishes.index, 1);
}

}  // namespace
}  // namespace kormilus::search
