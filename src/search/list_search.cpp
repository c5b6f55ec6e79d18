#include "search/list_search.h"

namespace kormilus::search {
namespace {

// The label named by labelName, resolving an empty name through the Tag of the
// focused control (and writing the resolved name back).
SearchLabel* resolveLabel(SearchWindow& window, QString& labelName) {
    if (labelName.isEmpty()) {
        SearchControl* focused = window.focusedControl();
        if (focused == nullptr) {
            return nullptr;
        }
        labelName = focused->Tag();
    }
    if (labelName.isEmpty()) {
        return nullptr;
    }
    return window.labelNamed(labelName);
}

// Selects the first entry at or after `from` (step +1) or at or before it
// (step -1) that contains lowerText; leaves the selection alone when none does.
void selectMatch(SearchList& list, const QString& lowerText, int from, int step) {
    const int match = list.findEntry(lowerText, from, step);
    if (match >= 0) {
        list.setListIndex(match);
    }
}

}  // namespace

bool SearchList::entryContains(int index, const QString& lowerText) const {
    const QString entry = List(index);
    return !entry.isEmpty() && entry.toLower().contains(lowerText);
}

int SearchList::findEntry(const QString& lowerText, int from, int step) const {
    const int count = ListCount();
    for (int i = from; i >= 0 && i < count; i += step) {
        if (entryContains(i, lowerText)) return i;
    }
    return -1;
}

void FindKeyPress(SearchWindow& window, char16_t& key, QString& labelName) {
    SearchList* list = window.focusedList();
    if (list == nullptr) {
        return;
    }
    if (labelName.isEmpty()) {
        if (list->Tag().isEmpty()) {
            return;  // a list without an echo label takes no part
        }
        labelName = list->Tag();
    }
    SearchLabel* label = window.labelNamed(labelName);
    if (label == nullptr) {
        return;
    }

    QString text = label->Tag();
    switch (key) {
        case kKeyEscape:
            text.clear();
            break;
        case kKeyBackspace:
            if (text.isEmpty()) {
                return;  // nothing typed: the key is the list's
            }
            text.chop(1);
            break;
        case kKeyCtrlBackspace:
            if (text.isEmpty()) {
                return;
            }
            text.clear();
            break;
        default:
            // The echo starts with a capital; matching ignores the case anyway.
            text += text.isEmpty() ? QChar(key).toUpper() : QChar(key);
            break;
    }

    selectMatch(*list, text.toLower(), 0, +1);
    key = 0;
    label->setTag(text);
    label->setCaption(text);
}

void FindKeyUp(SearchWindow& window, int keyCode, QString& labelName) {
    SearchLabel* label = resolveLabel(window, labelName);
    if (label == nullptr) {
        return;
    }
    const QString text = label->Tag();
    if (text.isEmpty()) {
        return;
    }
    SearchList* list = window.focusedList();
    if (list == nullptr) {
        return;
    }
    // The list has already moved by one entry; the entry it moved to counts.
    if (keyCode == kKeyCodeDown) {
        selectMatch(*list, text.toLower(), qMax(list->ListIndex(), 0), +1);
    } else if (keyCode == kKeyCodeUp) {
        selectMatch(*list, text.toLower(), list->ListIndex(), -1);
    }
}

void FindGotFocus(SearchWindow& window, QString& labelName) {
    SearchLabel* label = resolveLabel(window, labelName);
    if (label == nullptr || window.focusedList() == nullptr) {
        return;
    }
    label->setCaption(QString());
    label->setTag(QString());
}

}  // namespace kormilus::search
