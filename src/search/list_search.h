#pragma once

#include <QString>

// The incremental search of a list box: each typed character extends a search
// text, and the list selects the first entry, from the top, that contains it
// whatever its case. The search keeps no state of its own: the search text lives
// in the Tag of the echo label that the list's Tag names, and the label's
// caption shows it.
namespace kormilus::search {

// A control of the window as the search sees it: its free text property Tag.
class SearchControl {
public:
    virtual ~SearchControl() = default;
    virtual QString Tag() const = 0;
    virtual void setTag(const QString& tag) = 0;
};

// The echo label: its Tag keeps the search text between key presses.
class SearchLabel : public SearchControl {
public:
    virtual void setCaption(const QString& caption) = 0;
};

// A list box, entries counted from 0.
class SearchList : public SearchControl {
public:
    virtual int ListCount() const = 0;
    virtual QString List(int index) const = 0;
    // -1 for none.
    virtual int ListIndex() const = 0;
    // Raises the list's click handling exactly as a selection by the user does.
    virtual void setListIndex(int index) = 0;
    // Whether entry i, lower-cased, contains lowerText (already lower-cased). An
    // empty entry matches nothing, not even the empty text.
    bool entryContains(int index, const QString& lowerText) const;
    // The first entry from `from` on, in the direction of step (+1 down, -1
    // up), that entryContains; -1 when none does. Lists of many entries
    // override it with texts lower-cased once per fill (LowerCaseIndex).
    virtual int findEntry(const QString& lowerText, int from, int step) const;
};

// The focused control and the active window, through which the three
// procedures find what they work on.
class SearchWindow {
public:
    virtual ~SearchWindow() = default;
    // The control that has the focus; null when nothing has it.
    virtual SearchControl* focusedControl() = 0;
    // The focused control when it is a list box, else null.
    virtual SearchList* focusedList() = 0;
    // The active window's label of that name; null when it has no such label.
    virtual SearchLabel* labelNamed(const QString& name) = 0;
};

// Character codes of the keys that edit the search text instead of extending it.
inline constexpr char16_t kKeyBackspace = 8;
inline constexpr char16_t kKeyEscape = 27;
// The character that Ctrl+Backspace produces.
inline constexpr char16_t kKeyCtrlBackspace = 127;
// Key codes of the arrow keys on key up.
inline constexpr int kKeyCodeUp = 38;
inline constexpr int kKeyCodeDown = 40;

// A key press in the focused list. key is the typed character; it is set to 0
// when the key is swallowed, so that the list must not act on it. An empty
// labelName means the label named by the focused list's Tag; the resolved name
// is written back.
void FindKeyPress(SearchWindow& window, char16_t& key, QString& labelName);

// A key release in the focused list, after the list has handled the key itself:
// with a search text, the arrow keys step on to the next entry in their
// direction that contains it.
void FindKeyUp(SearchWindow& window, int keyCode, QString& labelName);

// The focused list has just gained the focus: its search text starts afresh.
void FindGotFocus(SearchWindow& window, QString& labelName);

}  // namespace kormilus::search
