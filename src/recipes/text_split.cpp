/*
 * Cuts text into pieces by a left-to-right search and joins them again; the QString overload
 * settles the uncut case itself.
 */
#include "recipes/text_split.h"

namespace kormilus::recipes {

QStringList splitText(QStringView text, QStringView separator) {
    QStringList pieces;
    if (text.isEmpty() || separator.isEmpty()) {
        if (!text.isEmpty()) pieces << text.toString();
        return pieces;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseSensitive);
        if (at < 0) break;
        pieces << text.mid(from, at - from).toString();
        // Skips the whole separator: "aaa" cut at "aa" gives "" and "a".
        from = at + separator.size();
    }
    pieces << text.mid(from).toString();
    return pieces;
}

QStringList splitText(const QString& text, QStringView separator) {
    if (!separator.isEmpty() && !text.isEmpty() && !text.contains(separator)) return {text};
    // The explicit view selects the other overload; passing text itself would recurse endlessly.
    return splitText(QStringView(text), separator);
}

QString joinText(const QStringList& pieces, QStringView separator) {
    return pieces.join(separator);
}

}  // namespace kormilus::recipes
