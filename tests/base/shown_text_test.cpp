/*
 * Checks how a text too long to show is cut to its beginning plus a note giving its full length.
 * Expected strings are built from the limits of the code under test, so the cases move with them.
 * Most inputs go through both isShownWhole and shownText, since a text reported as whole must come
 * back unchanged. The limit counts UTF-16 units, but the number in the note counts characters, a
 * surrogate pair as one.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "base/shown_text.h"

namespace kormilus::base {
namespace {

const QString kNoteStart = QStringLiteral("… (показано начало, всего символов: ");

// Takes the count in characters, so size() is wrong for text with surrogate pairs: the pair case
// below has kShownTextMaxChars + 2 units but expects kShownTextMaxChars + 1.
QString note(qsizetype total) { return kNoteStart + QString::number(total) + u')'; }

// n lines "строка i" joined by the given break.
QString lines(int n, const QString& lineBreak) {
    QStringList list;
    for (int i = 1; i <= n; ++i) list << QStringLiteral("строка %1").arg(i);
    // The break goes only between lines: three lines hold two breaks and end without one.
    return list.join(lineBreak);
}

TEST(ShownTextTest, TextWithinBothLimitsIsShownUnchanged) {
    // Exactly at the limit, which is inclusive; the first text to be cut is one unit longer.
    const QString atLimit(kShownTextMaxChars, u'ж');
    const QString cases[] = {
        QString(),
        QStringLiteral("Неизвестная команда сервера: $BB"),
        atLimit,
        lines(kShownTextMaxLines, QStringLiteral("\r\n")),
        // A break at the very end starts no further line.
        lines(kShownTextMaxLines, QStringLiteral("\r")) + u'\r',
    };
    for (const QString& text : cases) {
        EXPECT_TRUE(isShownWhole(text)) << text.size();
        EXPECT_EQ(shownText(text), text);
    }
}

TEST(ShownTextTest, LongTextShowsItsBeginningAndItsLength) {
    struct Case {
        const char* what;
        QString text;
        QString expected;
    };
    const QString word(kShownTextMaxChars + 1, u'ы');
    QString words;
    while (words.size() < 5 * kShownTextMaxChars) words += QStringLiteral("борщ с капустой ");
    // A surrogate pair (U+1F372) that the character limit would cut in two.
    QString pair = QString(kShownTextMaxChars - 1, u'a') + QString::fromUcs4(U"\U0001F372") + u'b';
    // "\r\n" straddling the character limit.
    QString crlf = QString(kShownTextMaxChars - 1, u'a') + QStringLiteral("\r\nb");
    // A cut by lines also drops the break after the last kept line. With a limit of 3 lines, the
    // eight breaks of the "empty lines" case would shrink to two, which separate three empty
    // lines.
    const Case cases[] = {
        {"one word", word, QString(kShownTextMaxChars, u'ы') + note(kShownTextMaxChars + 1)},
        {"words", words, words.left(kShownTextMaxChars) + note(words.size())},
        {"pair not split", pair,
         QString(kShownTextMaxChars - 1, u'a') + note(kShownTextMaxChars + 1)},
        {"crlf not split", crlf,
         QString(kShownTextMaxChars - 1, u'a') + note(kShownTextMaxChars + 2)},
        {"crlf lines", lines(kShownTextMaxLines + 1, QStringLiteral("\r\n")),
         lines(kShownTextMaxLines, QStringLiteral("\r\n")) +
             note(lines(kShownTextMaxLines + 1, QStringLiteral("\r\n")).size())},
        {"lone cr lines", lines(100, QStringLiteral("\r")),
         lines(kShownTextMaxLines, QStringLiteral("\r")) +
             note(lines(100, QStringLiteral("\r")).size())},
        {"lone lf lines", lines(100, QStringLiteral("\n")),
         lines(kShownTextMaxLines, QStringLiteral("\n")) +
             note(lines(100, QStringLiteral("\n")).size())},
        {"empty lines", QString(kShownTextMaxLines + 5, u'\r'),
         QString(kShownTextMaxLines - 1, u'\r') + note(kShownTextMaxLines + 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(isShownWhole(c.text));
        EXPECT_EQ(shownText(c.text), c.expected);
        // The note comes on top of the character limit. size() is never below the character count,
        // so the note built from it is at least as long as the real one.
        EXPECT_LE(shownText(c.text).size(), kShownTextMaxChars + note(c.text.size()).size());
    }
}

// Without the line bound (a box, the log) only the character bound cuts: a
// text of many short lines is whole up to kShownTextMaxChars, and the note
// follows the line the character bound falls in.
TEST(ShownTextTest, WithoutTheLineBoundOnlyTheCharacterBoundCuts) {
    const QString thirty = lines(30, QStringLiteral("\r"));
    EXPECT_TRUE(isShownWhole(thirty, kNoLineBound));
    EXPECT_EQ(shownText(thirty, kNoLineBound), thirty);
    EXPECT_FALSE(isShownWhole(thirty)) << "entries keep the line bound";

    const QString many = lines(300, QStringLiteral("\r\n"));
    // The 300 lines make 3490 units. The plain left() expected below also needs the limit not to
    // fall between '\r' and '\n', where the cut would move back by one.
    ASSERT_GT(many.size(), kShownTextMaxChars);
    EXPECT_FALSE(isShownWhole(many, kNoLineBound));
    EXPECT_EQ(shownText(many, kNoLineBound), many.left(kShownTextMaxChars) + note(many.size()));
    const QString empty(kShownTextMaxChars + 5, u'\n');
    EXPECT_EQ(shownText(empty, kNoLineBound),
              QString(kShownTextMaxChars, u'\n') + note(kShownTextMaxChars + 5));
}

TEST(ShownTextTest, CharacterCountTakesAPairAsOneCharacter) {
    const QString pair = QString::fromUcs4(U"\U0001F372");
    EXPECT_EQ(characterCount(QString()), 0);
    EXPECT_EQ(characterCount(QStringLiteral("щи\r\n")), 4);
    EXPECT_EQ(characterCount(pair + pair + u'x'), 3);
    // Halves without their partner count one each.
    EXPECT_EQ(characterCount(pair.right(1) + pair.left(1)), 2);
    // A high half followed by anything but a low half stands alone, so this is 1 + 1 + 1.
    EXPECT_EQ(characterCount(pair.left(1) + u'x' + pair.right(1)), 3);
}

}  // namespace
}  // namespace kormilus::base
