#include "base/shown_text.h"

#include <algorithm>

namespace kormilus::base {
namespace {

bool isLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }
bool isHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }

// Where the shown beginning of the text ends: at the first line break past the
// line limit, or at the character limit; text.size() when it is shown whole.
qsizetype cutPosition(QStringView text, int maxLines) {
    const qsizetype scanned = maxLines > 0 ? std::min(text.size(), kShownTextMaxChars + 1) : 0;
    int lines = 1;
    for (qsizetype i = 0; i < scanned; ++i) {
        const char16_t ch = text[i].unicode();
        if (ch != u'\r' && ch != u'\n') continue;
        if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        if (i + 1 < text.size() && ++lines > maxLines) {
            return text[i] == u'\n' && i > 0 && text[i - 1] == u'\r' ? i - 1 : i;
        }
    }
    if (text.size() <= kShownTextMaxChars) return text.size();
    qsizetype at = kShownTextMaxChars;
    // Neither half of a pair nor of a "\r\n" stands alone.
    if (isHighSurrogate(text[at - 1].unicode()) && isLowSurrogate(text[at].unicode())) --at;
    if (text[at - 1] == u'\r' && text[at] == u'\n') --at;
    return at;
}

QString withNote(QStringView beginning, qsizetype characters) {
    QString shown = beginning.toString();
    shown += QStringLiteral("… (показано начало, всего символов: ");
    shown += QString::number(characters);
    shown += u')';
    return shown;
}

}  // namespace

qsizetype characterCount(QStringView text) {
    // Counted in one pass the compiler can vectorise: a message may be megabytes.
    qsizetype pairs = 0;
    const char16_t* data = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) pairs += isLowSurrogate(data[i]) ? 1 : 0;
    // A low surrogate without its high one is a character of its own.
    for (qsizetype i = 0; pairs > 0 && i < text.size(); ++i) {
        if (isLowSurrogate(data[i]) && (i == 0 || !isHighSurrogate(data[i - 1]))) --pairs;
    }
    return text.size() - pairs;
}

bool isShownWhole(QStringView text, int maxLines) {
    return cutPosition(text, maxLines) == text.size();
}

QString shownText(const QString& text, int maxLines) {
    const qsizetype at = cutPosition(text, maxLines);
    if (at == text.size()) return text;
    return withNote(QStringView(text).left(at), characterCount(text));
}

QString shownText(QStringView text, int maxLines, qsizetype characters) {
    const qsizetype at = cutPosition(text, maxLines);
    if (at == text.size()) return text.toString();
    return withNote(text.left(at), characters);
}

}  // namespace kormilus::base
