/*
 * Clamps the frame's position on each axis separately; an empty rectangle yields no move.
 */
#include "base/work_area.h"

#include <algorithm>

namespace kormilus::base {

std::optional<QPoint> placeInside(const QRect& frame, const QRect& workArea) {
    if (frame.isEmpty() || workArea.isEmpty() || workArea.contains(frame)) return std::nullopt;
    const auto along = [](int at, int length, int first, int areaLength) {
        const int last = first + areaLength - length;  // the far edge just inside
        // A length of 1200 in an area from 30, 1000 long, makes last -170; the outer max still
        // gives 30.
        return std::max(first, std::min(at, last));
    };
    const QPoint placed(along(frame.x(), frame.width(), workArea.x(), workArea.width()),
                        along(frame.y(), frame.height(), workArea.y(), workArea.height()));
    if (placed == frame.topLeft()) return std::nullopt;
    return placed;
}

}  // namespace kormilus::base
