#pragma once

#include <QRect>
#include <QtGlobal>
#include <cmath>

// Design places and sizes are twips, 1440 to the inch, from the top left corner
// of a window's client area. The windows turn them into pixels of the screen;
// the roundings below differ only for a value that falls on an exact half, and
// each window keeps the one it was measured with.
namespace kormilus::base {

inline constexpr int kTwipsPerInch = 1440;

// A rectangle in twips: whole twips for the main window and the preview
// (TwipsRect), single precision for the calorie window, whose resize rules work
// on the values as the window toolkit keeps them (TwipsRectF).
template <class T>
struct BasicTwipsRect {
    T left = 0;
    T top = 0;
    T width = 0;
    T height = 0;
    friend bool operator==(const BasicTwipsRect&, const BasicTwipsRect&) = default;
};
using TwipsRect = BasicTwipsRect<int>;
using TwipsRectF = BasicTwipsRect<float>;

// The twips per pixel of a window in single precision, one value per axis.
struct TwipsGrid {
    float x = 0;
    float y = 0;
};

// Twips per pixel at a resolution; 15, as at 96 dpi, when a device reports none.
inline double twipsPerPixel(int dpi) { return dpi > 0 ? double(kTwipsPerInch) / dpi : 15.0; }

// Rounds to the nearest whole number, halves to the even neighbour (1234.5 gives
// 1234, 1235.5 gives 1236): the rounding of the report page and its preview
// (page size, pixel rows, scroll limits).
inline double roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5) {
        return floor + 1;
    }
    if (fraction < 0.5) {
        return floor;
    }
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

// The main window: twips × dpi / 1440, halves away from zero. Multiplying first
// keeps an exact half exact at every resolution.
inline int pixelsAtDpi(int twips, int dpi) { return qRound(double(twips) * dpi / kTwipsPerInch); }
inline QRect pixelsAtDpi(const TwipsRect& r, int dpiX, int dpiY) {
    return QRect(pixelsAtDpi(r.left, dpiX), pixelsAtDpi(r.top, dpiY), pixelsAtDpi(r.width, dpiX),
                 pixelsAtDpi(r.height, dpiY));
}

// The report page and the preview: twips over twips per pixel, halves to even.
inline int pixelsHalfEven(double twips, double twipsPerPixel) {
    return int(roundHalfEven(twips / twipsPerPixel));
}
inline QRect pixelsHalfEven(const TwipsRect& r, double twipsPerPixelX, double twipsPerPixelY) {
    return QRect(pixelsHalfEven(r.left, twipsPerPixelX), pixelsHalfEven(r.top, twipsPerPixelY),
                 pixelsHalfEven(r.width, twipsPerPixelX), pixelsHalfEven(r.height, twipsPerPixelY));
}

// The calorie window: single precision over its grid, halves away from zero.
inline int pixelsOnGrid(float twips, float twipsPerPixel) {
    return int(std::lround(twips / twipsPerPixel));
}
inline QRect pixelsOnGrid(const TwipsRectF& r, TwipsGrid grid) {
    return QRect(pixelsOnGrid(r.left, grid.x), pixelsOnGrid(r.top, grid.y),
                 pixelsOnGrid(r.width, grid.x), pixelsOnGrid(r.height, grid.y));
}
// Back from pixels to twips on the grid, exactly (no rounding).
inline TwipsRectF twipsOnGrid(const QRect& r, TwipsGrid grid) {
    return {r.x() * grid.x, r.y() * grid.y, r.width() * grid.x, r.height() * grid.y};
}

}  // namespace kormilus::base
