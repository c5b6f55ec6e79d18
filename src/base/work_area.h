#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

namespace kormilus::base {

// Where a window's frame goes so that all of it lies in the work area (the
// screen less the panels' strips), moved as little as it can: nullopt when it
// lies there already. A frame larger than the area keeps its top left corner
// in the area, so that its title bar can be reached.
std::optional<QPoint> placeInside(const QRect& frame, const QRect& workArea);

}  // namespace kormilus::base
