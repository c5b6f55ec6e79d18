/*
 * Compares the server log with a plain QString model, as the text it keeps, as the rows it shows,
 * and through an editable document laid over it. Lines go into both sides; shownByHand turns the
 * model's lines into the expected shown text, and expectRows splits that into rows and compares
 * counts, starts and offsets. The tests with a small bound fill the log until lines are left out
 * or shortened. In the document tests the log and the document are live together: appends go to
 * the log, edits to the document, and the model receives both in the same order.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include "base/shown_text.h"
#include "main_window/server_log.h"
#include "main_window/server_log_document.h"

namespace kormilus::main_window {
namespace {

const QString kHeader = QStringLiteral("Лог сервера:\r\n");

// The shown text as a text widget would show the whole log: every line of
// text() after the shown rule, its breaks as "\n".
QString shownByHand(const QStringList& lines) {
    QStringList shown;
    for (const QString& line : lines) {
        QString text = base::shownText(line, base::kNoLineBound);
        // The pair has to become one break before a lone \r is handled. The other way round,
        // "C\r\nD" would turn into "C\n\nD" and gain an empty row.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        shown << text;
    }
    return shown.join(u'\n');
}

// Every row, its start and every offset of the shown text against `expected`.
void expectRows(const ServerLogText& log, const QString& expected) {
    const QStringList rows = expected.split(u'\n');
    // A failed ASSERT here leaves only this helper, and the calling test goes on. Both sizes are
    // compared first because the loop below takes its row numbers from `expected` and would
    // otherwise ask the log for rows it may not have.
    ASSERT_EQ(log.rowCount(), rows.size());
    ASSERT_EQ(log.shownSize(), expected.size());
    qint64 start = 0;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(log.rowText(row), rows[row]);
        EXPECT_EQ(log.rowStart(row), start);
        EXPECT_EQ(log.rowAt(start), row);
        EXPECT_EQ(log.rowAt(start + rows[row].size()), row) << "the end of the row is in it";
        EXPECT_EQ(log.rowOfSerial(log.rowSerial(row)), row);
        if (row > 0) {
            EXPECT_GT(log.rowSerial(row), log.rowSerial(row - 1));
        }
        start += rows[row].size() + 1;
    }
    // The start one past the last row counts a break after that row although the text has none.
    // For "ab\nc" the size is 4, the rows start at 0 and 3, and rowStart(2) is 5.
    EXPECT_EQ(log.rowStart(rows.size()), expected.size() + 1);
}

TEST(ServerLogTextTest, KeepsEveryLineWholeAndShowsEachAsItsRows) {
    const QString longLine = QStringLiteral("Неизвестная команда сервера: ") +
                             QString(3 * base::kShownTextMaxChars, u'ж');
    QString tall;
    for (int i = 1; i <= 30; ++i) tall += QStringLiteral("строка %1\r\n").arg(i);
    const QStringList lines = {
        QStringLiteral("Подключаемся к серверу: 127.0.0.1 через порт 400"),
        QString(),
        QStringLiteral("<b>не разметка</b>"),
        QStringLiteral("Неизвестная команда сервера: $A\rB\nC\r\nD"),
        longLine,
        // Tall but within the character bound: every row is shown.
        QStringLiteral("Неизвестная команда сервера: ") + tall,
        QStringLiteral("Подключислись к серверу!"),
    };
    ServerLogText log(kHeader);
    QString whole = kHeader;
    for (const QString& line : lines) {
        log.append(line);
        whole += QStringLiteral("\r\n") + line;
    }
    // The kept text holds longLine in full; shortening belongs to the rows alone. The header ends
    // with its own break and another one joins the first line, so an empty row stands between
    // them.
    EXPECT_EQ(log.text(), whole);
    EXPECT_EQ(log.lineCount(), lines.size());
    EXPECT_EQ(log.leftOutLines(), 0);
    expectRows(log, shownByHand(QStringList{kHeader} + lines));
    // Row 9 is longLine: the header gives rows 0 and 1, the first three lines give rows 2 to 4,
    // and the line with "\r", "\n" and "\r\n" gives rows 5 to 8. Adding a line or a break above it
    // shifts this number.
    EXPECT_TRUE(log.rowText(9).endsWith(
        QStringLiteral("… (показано начало, всего символов: %1)").arg(longLine.size())));
    EXPECT_EQ(log.rowText(9).size(), base::kShownTextMaxChars +
                                         base::shownText(longLine, base::kNoLineBound).size() -
                                         base::kShownTextMaxChars);
}

TEST(ServerLogTextTest, PastItsBoundKeepsItsBeginningAndNewestLinesAndSaysWhatItLeftOut) {
    constexpr qsizetype kKept = 40'000;  // the beginning: a quarter
    ServerLogText log(kHeader, kKept);
    QStringList all;
    for (int i = 0; i < 3000; ++i) {
        // Some lines hold breaks, so that rows and lines differ.
        all << (i % 7 == 0 ? QStringLiteral("строка %1\r\nеё продолжение").arg(i)
                           : QStringLiteral("строка номер %1").arg(i));
        log.append(all.back());
    }
    // The split also cuts lines that hold a break, so indexes into `kept` count rows, not log
    // lines. Line counts have to come from lineCount() and leftOutLines().
    const QStringList kept = log.text().split(QStringLiteral("\r\n"));
    ASSERT_GT(log.leftOutLines(), 0);
    // The bound is not exact: two characters are allowed for the break of each line held, and 200
    // for the header and the line telling what was left out.
    EXPECT_LE(log.text().size(), kKept + log.lineCount() * 2 + 200);
    EXPECT_EQ(log.lineCount() + log.leftOutLines(), all.size());
    // The beginning, whole.
    const qsizetype head = kept.indexOf(
        QStringLiteral("… здесь пропущено строк лога: %1, символов: %2 (хранятся начало лога и его "
                       "последние строки)")
            .arg(log.leftOutLines())
            .arg(log.leftOutCharacters()));
    ASSERT_GT(head, 2);
    EXPECT_EQ(kept.mid(0, 2), (QStringList{QStringLiteral("Лог сервера:"), QString()}));
    const QString joined = all.join(QStringLiteral("\r\n"));
    const QString beginning = kept.mid(2, head - 2).join(QStringLiteral("\r\n"));
    EXPECT_TRUE(joined.startsWith(beginning + QStringLiteral("\r\n"))) << "the first lines";
    EXPECT_GT(beginning.size(), kKept / 4 - 100);
    // The newest, whole and in order, up to the last one.
    const QString newest = kept.mid(head + 1).join(QStringLiteral("\r\n"));
    EXPECT_TRUE(all.join(QStringLiteral("\r\n")).endsWith(newest));
    EXPECT_TRUE(newest.endsWith(all.back()));
    // The gap runs from `beginning` to `newest`. The 4 are the two breaks at its edges, and n
    // lines left out have n - 1 breaks between them. Three lines of 10 characters would make a gap
    // of 34 without the edges, less 4, which is 30. Breaks inside a line do count as characters.
    EXPECT_EQ(log.leftOutCharacters(),
              joined.size() - beginning.size() - newest.size() - 4 - 2 * (log.leftOutLines() - 1))
        << "every character between the two, without the breaks";
    // The shown rows follow the text kept, the line about what was left out among them.
    expectRows(log, shownByHand(QStringList{kHeader} +
                                log.text().mid(kHeader.size() + 2).split(QStringLiteral("\r\n"))));
}

TEST(ServerLogTextTest, ALineLongerThanTheNewestLinesShareKeepsItsBeginning) {
    constexpr qsizetype kKept = 40'000;
    ServerLogText log(kHeader, kKept);
    log.append(QStringLiteral("первая"));
    // This line alone is as long as the whole bound, so it cannot be kept in full beside the
    // others. The mark after its shortened text still names the original 40'000 characters, and
    // the short lines on both sides survive.
    const QString huge(kKept, u'ж');
    log.append(huge);
    log.append(QStringLiteral("последняя"));
    const QString text = log.text();
    EXPECT_LE(text.size(), kKept);
    EXPECT_TRUE(text.startsWith(kHeader + QStringLiteral("\r\nпервая\r\nжжж")));
    EXPECT_TRUE(text.contains(QStringLiteral("… (показано начало, всего символов: %1)\r\n"
                                             "последняя")
                                  .arg(kKept)));
}

TEST(ServerLogTextTest, ALineCostsItsCharactersAndFourBytes) {
    ServerLogText log(kHeader);
    const QString line = QStringLiteral("Неизвестная команда сервера: $Unknown=Основная база");
    constexpr int kLines = 200'000;
    for (int i = 0; i < kLines; ++i) log.append(line);
    // QString stores UTF-16, two bytes a character, so 2.0 * size is the cost of the characters.
    // What remains is the overhead of a line; costs that do not grow with the lines almost vanish
    // when divided by 200'000.
    const double perLine = double(log.bytesHeld()) / kLines - 2.0 * line.size();
    EXPECT_LT(perLine, 16.0) << "bytes beside the characters";
}

// The document with random edits against a plain text given the same edits.
TEST(ServerLogDocumentTest, EditsChangeWhatIsShownAsInAPlainText) {
    QRandomGenerator random(20261225);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ServerLogText log(kHeader, 20'000);
        // The document is attached while the log holds just its header. The appends below go to
        // the log and never to the document, so the comparison also proves that the document
        // follows a log that grows after edits were made.
        ServerLogDocument document(log);
        QString expected = shownByHand({kHeader});
        const auto appendLine = [&](int i) {
            const QString line = i % 5 == 0 ? QStringLiteral("многострочная %1\r\nвторая").arg(i)
                                            : QStringLiteral("строка %1").arg(i);
            log.append(line);
            expected += u'\n' + shownByHand({line});
        };
        for (int i = 0; i < 30; ++i) appendLine(i);
        for (int step = 0; step < 40; ++step) {
            const qint64 from = random.bounded(int(expected.size() + 1));
            // bounded(n) yields 0 to n - 1, hence the + 1 here and above: an edit may start at the
            // very end and may reach it. The remainder is then at least 1, so bounded is never
            // given 0. Every third step removes up to 199 characters, often several rows; the
            // others remove at most 5.
            const qint64 to = from + random.bounded(int(std::min<qint64>(expected.size() - from + 1,
                                                                         step % 3 == 0 ? 200 : 6)));
            const QString typed = step % 4 == 0   ? QStringLiteral("ввод\nи ещё")
                                  : step % 4 == 1 ? QString()
                                                  : QStringLiteral("x");
            document.replace(from, to, typed);
            expected.replace(qsizetype(from), qsizetype(to - from), typed);
            if (step % 10 == 9) appendLine(100 + step);
            ASSERT_EQ(document.text(0, document.size()), expected) << step;
            const QStringList rows = expected.split(u'\n');
            ASSERT_EQ(document.rowCount(), rows.size());
            qint64 start = 0;
            for (qsizetype row = 0; row < rows.size(); ++row) {
                ASSERT_EQ(document.rowText(row), rows[row]) << row;
                ASSERT_EQ(document.rowStart(row), start) << row;
                ASSERT_EQ(document.rowAt(start + rows[row].size()), row) << row;
                start += rows[row].size() + 1;
            }
        }
        // The log kept is as it was: the edits are the box's only.
        EXPECT_TRUE(log.text().startsWith(
            kHeader + QStringLiteral("\r\nмногострочная 0\r\nвторая\r\nстрока 1")));
    }
}

TEST(ServerLogDocumentTest, EditedRowsTheLogLeavesOutGoWithThem) {
    ServerLogText log(kHeader, 8'000);
    ServerLogDocument document(log);
    for (int i = 0; i < 400; ++i) log.append(QStringLiteral("строка %1").arg(i));
    ASSERT_EQ(log.leftOutLines(), 0);
    // Equal ends make replace a pure insertion. Row 2 is the first appended line, because the
    // header takes rows 0 and 1; it lies in the beginning that stays, while the last row edited
    // below is in the part left out later.
    document.replace(document.rowStart(2), document.rowStart(2), QStringLiteral("мой "));
    const qint64 last = document.rowCount() - 1;
    document.replace(document.rowStart(last), document.rowStart(last), QStringLiteral("мой "));
    EXPECT_EQ(document.rowText(last), QStringLiteral("мой строка 399"));
    for (int i = 400; i < 3000; ++i) log.append(QStringLiteral("строка %1").arg(i));
    ASSERT_GT(log.leftOutLines(), 400);
    EXPECT_EQ(document.rowCount(), log.rowCount());
    // The breaks are normalised first, as the next replacement looks for "\n" on both sides of the
    // line. Those breaks tie the match to the whole row, so "строка 0" is edited and no other row
    // is touched.
    EXPECT_EQ(document.text(0, document.size()),
              log.text()
                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                  .replace(QStringLiteral("\nстрока 0\n"), QStringLiteral("\nмой строка 0\n")))
        << "the edit of the beginning stays, the other went with its row";
}

}  // namespace
}  // namespace kormilus::main_window
