#pragma once

#include <vector>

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

// Where a line of the page lies, in twips from the page's top.
struct LineSpan {
    int top = 0;
    int bottom = 0;
};

// The keys that move the reader over the page.
enum class PageKey { LineDown, LineUp, ScreenDown, ScreenUp, Top, Bottom };

// The vertical bar's value and the line the caret is on.
struct ReadingPlace {
    int value = 0;
    int line = 0;
    friend bool operator==(const ReadingPlace&, const ReadingPlace&) = default;
};

// Where a key leaves the page and the caret. The view shows the page from
// value to value + viewHeight (twips from the page's top). Down and Up move
// the caret one line and the page by the bar's step, but never so far that the
// caret's line leaves the view: a screen reader reads every line in turn, and
// the line it reads is on the screen, where flat review and a magnifier look.
// Page Down and Page Up move the view by its height and the caret to the line
// that then starts it; Home and End go to the page's ends and the first and
// last line. Where the bar moved the page on past the caret, Down goes on from
// the view's first line; where it moved the page back, Up from its last.
ReadingPlace readingStep(PageKey key, int value, const BarRange& vs, int viewHeight,
                         const std::vector<LineSpan>& lines, int caretLine);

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
