#include "report/scroll_rules.h"

#include <algorithm>

#include "base/twips.h"

namespace kormilus::report {

namespace {

// Scroll bar values, limits and steps are 16-bit signed integers.
int toBarValue(double value) {
    return int(std::clamp(base::roundHalfEven(value), -32768.0, 32767.0));
}

int toTwips(double value) { return std::max(0, int(base::roundHalfEven(value))); }

BarRange barRange(int pageTop, double maximum) {
    BarRange bar;
    bar.minimum = toBarValue(-pageTop);
    bar.maximum = std::max(bar.minimum, toBarValue(maximum));
    bar.smallStep = std::max(1, toBarValue(maximum / 10));
    bar.largeStep = bar.smallStep;
    return bar;
}

}  // namespace

ScrollRanges Init_Scroll(const ScrollSizes& s) {
    ScrollRanges ranges;
    ranges.hs = barRange(s.pageTop, double(s.pageWidth) - s.viewportInnerWidth + s.vsWidth);
    ranges.hs.largeStep = kHsLargeStep;
    ranges.vs = barRange(s.pageTop, double(s.pageHeight) - s.viewportInnerHeight + s.hsHeight);
    return ranges;
}

int stepForward(int value, const BarRange& bar) {
    return value + bar.smallStep < bar.maximum ? value + bar.smallStep : bar.maximum;
}

int stepBack(int value, const BarRange& bar) {
    return value - bar.smallStep > bar.minimum ? value - bar.smallStep : bar.minimum;
}

PreviewLayout resizeLayout(int windowWidth, int windowHeight, int piBackTop, int vsWidth,
                           int hsHeight, double px, double py) {
    PreviewLayout layout;
    base::TwipsRect& back = layout.piBack;
    back.left = toTwips(5 * px);
    back.top = piBackTop;
    back.width = toTwips(windowWidth - 10 * px);
    // The horizontal pixel size serves this vertical margin too, as it always has.
    back.height = toTwips(windowHeight - piBackTop - 10 * px);

    layout.vs.left = toTwips(back.width - vsWidth - 2 * px);
    layout.vs.top = 0;
    layout.vs.width = vsWidth;
    layout.vs.height = toTwips(back.height - hsHeight - 25 * px);

    layout.hs.left = 0;
    layout.hs.top = toTwips(back.height - hsHeight - 24 * py);
    layout.hs.width = toTwips(back.width - 2 * px - vsWidth);
    layout.hs.height = hsHeight;
    return layout;
}

}  // namespace kormilus::report
