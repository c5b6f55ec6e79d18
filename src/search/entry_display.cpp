/*
 * Decides, from plain values and without a widget, how an unfocused list marks its selection and
 * whether an entry needs a tooltip.
 */
#include "search/entry_display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kormilus::search {

HighlightColours InactiveHighlight(const HighlightColours& active, const HighlightColours& inactive,
                                   Rgb base, Rgb text) {
    const Rgb& a = active.background;
    const Rgb& b = inactive.background;
    const int apart =
        std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
    if (apart >= kPlainlyApart) return inactive;
    // For example, a channel of 0 over a base of 255 gives 153.
    const auto mix = [](int over, int under) {
        return int(std::lround(kInactiveShare * over + (1 - kInactiveShare) * under));
    };
    return {{mix(a.red, base.red), mix(a.green, base.green), mix(a.blue, base.blue)}, text};
}

QString TipText(const QString& entry) { return base::shownText(entry); }

bool IsCut(const QString& entry, int textWidth, int room) {
    // The first test must not depend on the width, as callers pass 0 for texts too long to
    // measure.
    return !base::isShownWhole(entry) || textWidth > room;
}

std::optional<QString> CutEntryTip(const QString& entry, int textWidth, int room) {
    // An empty entry is ruled out first, since its width of 0 would still exceed a negative room.
    if (entry.isEmpty() || !IsCut(entry, textWidth, room)) return std::nullopt;
    return TipText(entry);
}

}  // namespace kormilus::search
