/*
 * Works out scroll ranges, key steps and control places in twips, in functions that hold no state.
 * Init_Scroll builds the range of each bar; stepForward, stepBack and readingStep take such a
 * range with the current value and return the next value, which the caller keeps and passes in
 * again. resizeLayout stands apart from these and places the bars relative to piBack's own corner.
 */
#include "report/scroll_rules.h"

#include <algorithm>

#include "base/twips.h"

namespace kormilus::report {

namespace {

// Scroll bar values, limits and steps are 16-bit signed integers.
int toBarValue(double value) {
    // Clamped while still a double, so a value such as 40000 becomes 32767 before it is converted.
    return int(std::clamp(base::roundHalfEven(value), -32768.0, 32767.0));
}

int toTwips(double value) { return std::max(0, int(base::roundHalfEven(value))); }

BarRange barRange(int pageTop, double maximum) {
    BarRange bar;
    bar.minimum = toBarValue(-pageTop);
    bar.maximum = std::max(bar.minimum, toBarValue(maximum));
    // Taken from the maximum as passed in, not the one raised to the minimum: 2865 gives 286
    // (286.5 to even), while 5 or a negative maximum gives 1, so a key press always has a step.
    bar.smallStep = std::max(1, toBarValue(maximum / 10));
    bar.largeStep = bar.smallStep;
    return bar;
}

// The first line whose top is at or below y, or lines.size().
int firstLineFrom(const std::vector<LineSpan>& lines, int y) {
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [y](const LineSpan& line) { return line.top >= y; });
    return int(at - lines.begin());
}

// The last line whose bottom is at or above y, or -1.
int lastLineTo(const std::vector<LineSpan>& lines, int y) {
    int found = -1;
    // Stops at the first line that ends below y, so the lines must be ordered from top to bottom.
    for (size_t i = 0; i < lines.size() && lines[i].bottom <= y; ++i) found = int(i);
    return found;
}

}  // namespace

ReadingPlace readingStep(PageKey key, int value, const BarRange& vs, int viewHeight,
                         const std::vector<LineSpan>& lines, int caretLine) {
    const auto bar = [&vs](int v) {
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // does not allow.
        return std::clamp(v, vs.minimum, std::max(vs.minimum, vs.maximum));
    };
    // Without lines there is no caret to keep in view, so only the page moves.
    if (lines.empty()) {
        switch (key) {
            case PageKey::LineDown:
                return {stepForward(value, vs), 0};
            case PageKey::LineUp:
                return {stepBack(value, vs), 0};
            case PageKey::ScreenDown:
                return {bar(value + viewHeight), 0};
            case PageKey::ScreenUp:
                return {bar(value - viewHeight), 0};
            case PageKey::Top:
                return {vs.minimum, 0};
            case PageKey::Bottom:
                return {bar(vs.maximum), 0};
        }
    }
    const int last = int(lines.size()) - 1;
    const int caret = std::clamp(caretLine, 0, last);
    int line = caret;
    int target = value;
    switch (key) {
        case PageKey::LineDown:
            line = std::max(caret + 1, firstLineFrom(lines, value));
            target = stepForward(value, vs);
            break;
        case PageKey::LineUp:
            line = std::min(caret - 1, lastLineTo(lines, value + viewHeight));
            target = stepBack(value, vs);
            break;
        case PageKey::ScreenDown:
            // The first line not wholly in the view before.
            line = std::max(caret + 1, lastLineTo(lines, value + viewHeight) + 1);
            target = bar(value + viewHeight);
            break;
        case PageKey::ScreenUp:
            // The target is set first here, because the line is looked up in the view as it will
            // be after the move.
            target = bar(value - viewHeight);
            line = std::min(caret - 1, firstLineFrom(lines, target));
            break;
        case PageKey::Top:
            line = 0;
            target = vs.minimum;
            break;
        case PageKey::Bottom:
            line = last;
            target = bar(vs.maximum);
            break;
    }
    // The choices above can run one past either end, such as caret + 1 on the last line or -1 from
    // lastLineTo.
    line = std::clamp(line, 0, last);
    // The page goes no further than keeps the caret's line in view; where the
    // line is taller than the view, its top shows.
    const LineSpan& shown = lines[size_t(line)];
    // With a view of 3000 and a line from 5000 to 5400, a target of 2000 is raised to 2400. The
    // limit to the line's top must come second, so that it wins for a tall line.
    target = std::max(target, shown.bottom - viewHeight);
    target = std::min(target, shown.top);
    return {bar(target), line};
}

ScrollRanges Init_Scroll(const ScrollSizes& s) {
    ScrollRanges ranges;
    ranges.hs = barRange(s.pageTop, double(s.pageWidth) - s.viewportInnerWidth + s.vsWidth);
    // Replaces the large step that barRange made equal to the small one; the vertical bar keeps
    // them equal.
    ranges.hs.largeStep = kHsLargeStep;
    ranges.vs = barRange(s.pageTop, double(s.pageHeight) - s.viewportInnerHeight + s.hsHeight);
    return ranges;
}

int stepForward(int value, const BarRange& bar) {
    // With a maximum of 2865 and a step of 286, 2600 goes to 2865, not 2886.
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
    // Leaves 5 pixels on either side: at 15 twips per pixel a window 12000 wide gives a left of 75
    // and a width of 11850.
    back.width = toTwips(windowWidth - 10 * px);
    // The horizontal pixel size serves this vertical margin too, as it always has.
    back.height = toTwips(windowHeight - piBackTop - 10 * px);

    layout.vs.left = toTwips(back.width - vsWidth - 2 * px);
    layout.vs.top = 0;
    layout.vs.width = vsWidth;
    layout.vs.height = toTwips(back.height - hsHeight - 25 * px);

    layout.hs.left = 0;
    layout.hs.top = toTwips(back.height - hsHeight - 24 * py);
    // The same sum as vs.left, so the horizontal bar ends where the vertical one begins.
    layout.hs.width = toTwips(back.width - 2 * px - vsWidth);
    layout.hs.height = hsHeight;
    return layout;
}

}  // namespace kormilus::report
