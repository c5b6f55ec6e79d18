#pragma once

#include <QString>
#include <optional>

#include "base/shown_text.h"

// How the entries of a list (a list box or the list of a combo box) are shown
// beyond their text: which highlight marks the selected entry, and when an
// entry is cut at the list's edge and what its tooltip then holds.
namespace kormilus::search {

// A colour, 0 to 255 a channel.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colours of a selected entry: its background and its text.
struct HighlightColours {
    Rgb background;
    Rgb text;
    friend bool operator==(const HighlightColours&, const HighlightColours&) = default;
};

// A keyboard user must see which list the keys go to: only the list that has
// the keyboard focus shows its selection in the active highlight, the others
// in the inactive one. That is the inactive highlight: the palette's own when its background
// is plainly apart from the active one (no channel within kPlainlyApart);
// otherwise (many palettes give both groups one colour) the active
// background let through at kInactiveShare over the list's base, under the
// list's ordinary text colour, which reads well on so pale a background.
inline constexpr int kPlainlyApart = 48;
inline constexpr double kInactiveShare = 0.4;
HighlightColours InactiveHighlight(const HighlightColours& active, const HighlightColours& inactive,
                                   Rgb base, Rgb text);

// The role under which a list's model gives an entry's whole text when what it
// shows (its display role) is only the beginning of a long one.
inline constexpr int kWholeTextRole = Qt::UserRole;

// What of an entry's text is measured and shown in its tooltip: what every
// control shows of a long server text (the whole text up to kTipCharacters, so
// that a name of megabytes costs no more than a long one; longer texts keep
// their beginning and a note of their full length).
inline constexpr qsizetype kTipCharacters = base::kShownTextMaxChars;
QString TipText(const QString& entry);

// An entry is cut when its text (`textWidth` wide) is wider than the room the
// list gives it, or when the list shows only its beginning; the width of such
// a long text is never needed, so it is measured only up to kTipCharacters.
bool IsCut(const QString& entry, int textWidth, int room);

// The tooltip of an entry: its TipText when it is cut, none when it fits. The
// tooltip must show it as plain text.
std::optional<QString> CutEntryTip(const QString& entry, int textWidth, int room);

}  // namespace kormilus::search
