#pragma once

#include "base/twips.h"

namespace kormilus::report {

// The rules of the preview's viewport, in twips: the limits and steps of the two
// scroll bars, the arrow keys and the places of the viewport and its bars after a
// resize. The window only applies what these return.

// Design values of the preview's controls.
inline constexpr int kPageWidth = 11610;
inline constexpr int kPageHeight = 16905;
inline constexpr int kHsLargeStep = 10000;

struct ScrollSizes {
    int pageTop = 0;  // top of PI inside piBack
    int pageWidth = 0;
    int pageHeight = 0;
    int viewportInnerWidth = 0;
    int viewportInnerHeight = 0;
    int vsWidth = 0;
    int hsHeight = 0;
};

struct BarRange {
    int minimum = 0;
    int maximum = 0;
    int smallStep = 1;
    int largeStep = 1;

    friend bool operator==(const BarRange&, const BarRange&) = default;
};

struct ScrollRanges {
    BarRange hs;
    BarRange vs;
};

// Both bars start at minus the page's top offset (the top, for the horizontal bar
// too) and end where the far edge of the page plus the other bar meets the
// viewport. Results are rounded halves to even and kept in 16 bits. When the
// viewport is larger than the page the maximum is held at the minimum and the
// steps at 1, so the arrow keys still work and the bar stays put.
ScrollRanges Init_Scroll(const ScrollSizes& sizes);

// The value after one arrow key: a step towards the limit, or the limit itself
// when the step would reach or pass it.
int stepForward(int value, const BarRange& bar);
int stepBack(int value, const BarRange& bar);

struct PreviewLayout {
    base::TwipsRect piBack;
    base::TwipsRect vs;
    base::TwipsRect hs;
};

// Places piBack and its two bars for a window of the given outer size (frame
// included). px and py are the screen's twips per pixel. piBack keeps its top and
// the bars their thickness; a size that would come out negative is held at 0.
PreviewLayout resizeLayout(int windowWidth, int windowHeight, int piBackTop, int vsWidth,
                           int hsHeight, double px, double py);

}  // namespace kormilus::report
