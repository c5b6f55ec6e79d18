#pragma once

// The arrangement of the calorie request window: its controls' design places
// and the rules that re-arrange them whenever the window's size changes. All
// values are twips (1440 to the inch) from the top left corner of the client
// area, in single precision as the window toolkit keeps them.
#include "base/twips.h"

namespace kormilus::calorie {

// The controls that the window places; check boxes keep their design places.
struct CalorieLayout {
    base::TwipsRectF lBases, lDishes, cMan, cGirl, lKFA, cKFA, lVozr, cVozr, lFindBB, lFindD, lOut,
        tOut, cClear, lHS, cAdd, cClearall, cPrint;
    friend bool operator==(const CalorieLayout&, const CalorieLayout&) = default;
};

// The window's outer size (frame and title bar included) as designed.
inline constexpr float kDesignWindowWidth = 11400;
inline constexpr float kDesignWindowHeight = 7695;

// The design places and sizes of the controls.
inline constexpr CalorieLayout kDesignLayout = {
    .lBases = {0, 840, 4095, 3390},
    .lDishes = {4200, 840, 6975, 3390},
    .cMan = {120, 240, 975, 495},
    .cGirl = {960, 240, 975, 495},
    .lKFA = {2040, 240, 1005, 555},
    .cKFA = {3120, 120, 2895, 675},
    .lVozr = {6000, 240, 1800, 555},
    .cVozr = {8160, 120, 2895, 675},
    .lFindBB = {0, 4320, 2340, 435},
    .lFindD = {4200, 4320, 2340, 435},
    .lOut = {840, 5040, 1365, 555},
    .tOut = {3120, 4920, 1815, 615},
    .cClear = {4920, 4920, 495, 615},
    .lHS = {120, 5520, 6135, 1815},
    .cAdd = {7680, 5040, 3495, 735},
    .cClearall = {7680, 5760, 3495, 735},
    .cPrint = {7680, 6480, 3495, 735},
};

// The resize rules for an outer window size of W × H twips, applied in order to
// the controls as they stand. A rule reads the values earlier rules have set.
// A rule whose width or height would be negative (a very small or minimized
// window) is skipped whole; the rules after it still run. The grid says how
// finely the toolkit can place a control: twips per pixel in each direction.
// Every value a rule sets lands on this grid before the next rule reads it, as
// it does in the toolkit; 0 keeps exact values.
CalorieLayout LayOutCalorieWindow(float W, float H, const CalorieLayout& controls,
                                  base::TwipsGrid grid = {});

}  // namespace kormilus::calorie
