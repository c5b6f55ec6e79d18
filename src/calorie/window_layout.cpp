#include "calorie/window_layout.h"

#include <cmath>

namespace kormilus::calorie {
namespace {

float snap(float value, float step) { return step > 0 ? std::round(value / step) * step : value; }

// One step: all values of the control at once, or none when a size is negative.
void place(base::TwipsRectF& control, const base::TwipsRectF& wanted, base::TwipsGrid grid) {
    if (wanted.width < 0 || wanted.height < 0) {
        return;
    }
    control = {snap(wanted.left, grid.x), snap(wanted.top, grid.y), snap(wanted.width, grid.x),
               snap(wanted.height, grid.y)};
}

void move(base::TwipsRectF& control, float left, float top, base::TwipsGrid grid) {
    place(control, {left, top, control.width, control.height}, grid);
}

}  // namespace

CalorieLayout LayOutCalorieWindow(float W, float H, const CalorieLayout& controls,
                                  base::TwipsGrid grid) {
    CalorieLayout c = controls;
    // The top row chains left to right: lKFA, a 30-twip gap, cKFA, lVozr, cVozr.
    move(c.cKFA, c.lKFA.left + c.lKFA.width + 30, c.cKFA.top, grid);
    move(c.lVozr, c.cKFA.left + c.cKFA.width, c.lVozr.top, grid);
    move(c.cVozr, c.lVozr.left + c.lVozr.width, c.cVozr.top, grid);
    // The lists: a third of the width for the bases, the dishes twice as wide
    // less 300; 4000 twips of the outer height stay below their top.
    place(c.lBases, {c.lBases.left, c.lBases.top, W / 3, H - c.lBases.top - 4000}, grid);
    move(c.lFindBB, c.lBases.left, c.lBases.top + c.lBases.height + 50, grid);
    place(c.lDishes,
          {c.lBases.left + c.lBases.width + 100, c.lDishes.top, 2 * c.lBases.width - 300,
           c.lBases.height},
          grid);
    move(c.lFindD, c.lDishes.left, c.lDishes.top + c.lDishes.height + 50, grid);
    // The report buttons stack upwards from the lower right corner.
    move(c.cPrint, W - c.cPrint.width - 200, H - c.cPrint.height - 700, grid);
    move(c.cClearall, c.cPrint.left, c.cPrint.top - c.cClearall.height, grid);
    move(c.cAdd, c.cClearall.left, c.cClearall.top - c.cAdd.height, grid);
    // The portion row under the base list's echo, then the composition.
    move(c.lOut, c.lBases.left, c.lFindBB.top + c.lFindBB.height + 100, grid);
    move(c.tOut, c.lBases.left + c.lOut.width, c.lFindBB.top + c.lFindBB.height + 100, grid);
    move(c.cClear, c.tOut.left + c.tOut.width, c.tOut.top + 10, grid);
    place(c.lHS,
          {c.lOut.left, c.tOut.top + c.tOut.height + 20, c.cPrint.left - c.lHS.left - 100,
           H - c.tOut.top - c.tOut.height - 800},
          grid);
    return c;
}

}  // namespace kormilus::calorie
