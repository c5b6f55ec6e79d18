#pragma once

#include <QString>

#include "base/boxes.h"

// Filling the recipe-base list lBases ("$BB=" reply) and the dish list lDishes
// ("$Dishes=" reply) of the calorie request window.
namespace kormilus::recipes {

// A list box of the calorie request window, as these fills need it.
class ListBox {
public:
    virtual ~ListBox() = default;
    virtual void clear() = 0;
    // Adds an entry at the end, shown as plain text.
    virtual void addItem(const QString& text) = 0;
    // Replaces every entry by the pieces of `text` cut at `separator`, as
    // splitText cuts them; a list of 100 000 dishes is filled in one go from
    // the reply itself.
    virtual void setItems(const QString& text, QStringView separator) = 0;
    virtual int count() const = 0;
    // Selects entry i (0 is the first). Contract: this raises the list's click
    // handling exactly as a selection by the user does, once, and before it
    // returns; for lBases that handling sends "$GetDishes=" with the entry's
    // text. The click handling runs even when the toolkit already had entry i
    // current (a Qt list may make row 0 current on its own).
    virtual void selectIndex(int i) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void repaint() = 0;
};

// What the fills need of the calorie request window fEnergy. The caller gets
// the window first, creating (and so loading) it when it does not exist, and
// then calls form_Bases_Bl or Fill_Dishes with it.
class RecipeListWindow {
public:
    virtual ~RecipeListWindow() = default;
    virtual ListBox& lBases() = 0;
    virtual ListBox& lDishes() = 0;
    // Shows the window without blocking the other windows.
    virtual void showWindow() = 0;
    // Gives the window the focus (brings it to the front).
    virtual void focusWindow() = 0;
};

// The dish list's text for a base without dishes.
inline const QString kNoDishesEntry = QStringLiteral("База не содержит рецептур");

// The box code of an empty base record: it has no field 0, an index out of range.
inline constexpr qint32 kEmptyBaseRecordCode = 9;

// "$BB=": replaces lBases with field 0 of every base record, in order; selects
// entry 0 when there is one (its click asks for that base's dishes); repaints
// lBases; shows the window and gives it the focus. An empty base record (two
// "<EB>" in a row, or "<EB>" at the start or end) is not listed: it gives one
// error box "Ошибка выполнения функции.\r<description>" from module "Dish_Cli",
// procedure "form_Bases_Bl", code kEmptyBaseRecordCode, and the fill goes on.
void form_Bases_Bl(const QString& payload, RecipeListWindow& window, base::Boxes& boxes);

// "$Dishes=": replaces lDishes with the dish names, in order (an empty name is
// an empty entry), enables it and shows the window, without moving the focus or
// selecting anything. The payload "$NO_DISHES" (any letter case, nothing
// around it) lists only kNoDishesEntry, disables lDishes and does not show the
// window. Never fails.
void Fill_Dishes(const QString& payload, RecipeListWindow& window);

}  // namespace kormilus::recipes
