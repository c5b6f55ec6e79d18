#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace kormilus::main_window {

// The server log as it is kept: a header and then every line, each after a
// carriage return and a line feed, never trimmed.
//
// A line costs what its characters cost: the text of all lines lies in a few
// large blocks, and a line adds four bytes of offset beside its characters.
// Appending never moves what is already kept.
//
// The log keeps every line whole up to kKeptUnits characters (64 MiB of text as
// the server sends it, a byte a character; 128 MiB held in UTF-16). Past
// that it keeps its beginning (the first quarter of the bound) and its newest
// lines, and in their place one line says how many lines and characters it
// left out. A single line longer than the newest lines' share keeps its
// beginning, with the note shownText uses.
//
// What the log box shows is given as rows: each line of the log on its own
// row, a line's own breaks as rows too, and of a long line its beginning
// (shownText without a line bound). Rows are numbered from 0 in the order shown; the
// shown text is the rows joined by "\n", and offsets into it are UTF-16 units.
class ServerLogText {
public:
    static constexpr qsizetype kKeptUnits = qsizetype(64) << 20;

    // keptUnits: the bound, for tests; at least a few thousand.
    explicit ServerLogText(const QString& header, qsizetype keptUnits = kKeptUnits);
    ~ServerLogText();
    ServerLogText(const ServerLogText&) = delete;
    ServerLogText& operator=(const ServerLogText&) = delete;

    // Appends the line, after "\r\n".
    void append(QStringView line);
    // The header and the lines, each line after "\r\n".
    QString text() const;
    // Lines kept, not counting the header nor the line about those left out.
    qint64 lineCount() const;
    qint64 leftOutLines() const { return m_leftOutLines; }
    qint64 leftOutCharacters() const { return m_leftOutUnits; }

    qint64 rowCount() const;
    QString rowText(qint64 row) const;
    // Where the row starts in the shown text; rowStart(rowCount()) is one past
    // the end of the shown text.
    qint64 rowStart(qint64 row) const;
    // The row that holds the offset (the last row for an offset past the end).
    qint64 rowAt(qint64 offset) const;
    qint64 shownSize() const { return rowStart(rowCount()) - 1; }
    // A number for the row that stays the same while the row is kept, however
    // many lines are appended or left out; it grows with the row number.
    qint64 rowSerial(qint64 row) const;
    // The row with that serial number, or -1 when it is no longer kept.
    qint64 rowOfSerial(qint64 serial) const;
    // The longest row appended so far, in UTF-16 units.
    qsizetype widestRow() const { return m_widestRow; }

    // The memory the log holds: its blocks of text and its offsets.
    std::size_t bytesHeld() const;

private:
    struct Block;
    // A line whose shown rows are not its own text on one row: it holds a
    // break, or is cut. Most lines are not, and cost nothing here.
    struct Exceptional {
        qint64 line;
        qint64 characters;       // of the whole line
        qint32 extraRows;        // rows beyond the first
        qint32 extraUnits;       // shown units (rows joined by "\n") beyond the line's own
        qint64 extraRowsBefore;  // of all exceptional lines before this one
        qint64 extraUnitsBefore;
    };
    // The lines of one part of the log (its beginning, or its newest lines).
    struct Part {
        qint64 first = 0;  // number of the first line kept
        qint64 end = 0;    // one past the last
        std::deque<Exceptional> exceptional;
        // What the lines before `first` add, counted over every line appended.
        qint64 extraRowsBase = 0;
        qint64 extraUnitsBase = 0;
    };

    QStringView line(qint64 number) const;
    qint64 storedStart(qint64 number) const;  // counted over every line appended
    const Block& blockOf(qint64 number) const;
    void store(QStringView line);
    void sealBlock();
    void dropOldest();
    QString leftOutLine() const;

    // Positions counted over every line appended, dropped ones too.
    qint64 extraRowsBefore(const Part& part, qint64 number) const;
    qint64 extraUnitsBefore(const Part& part, qint64 number) const;
    qint64 rowSerialOf(const Part& part, qint64 number) const;
    qint64 unitSerialOf(const Part& part, qint64 number) const;
    const Exceptional* exceptionalOf(const Part& part, qint64 number) const;
    // The shown rows of a line.
    QStringList rowsOf(const Part& part, qint64 number) const;

    // Shown rows and units of a part, and where a row or an offset falls in it.
    qint64 partRows(const Part& part) const;
    qint64 partUnits(const Part& part) const;
    struct Place {
        qint64 line;
        qint64 rowInLine;
    };
    Place placeOfRow(const Part& part, qint64 row) const;
    QString partRowText(const Part& part, qint64 row) const;
    qint64 partRowStart(const Part& part, qint64 row) const;
    qint64 partRowAt(const Part& part, qint64 offset) const;
    bool hasLeftOut() const { return m_leftOutLines > 0; }

    const qsizetype m_keptUnits;
    const qsizetype m_headUnits;
    std::vector<Block> m_blocks;
    std::size_t m_headBlocks = 0;  // blocks of the beginning, once it is closed
    Part m_head;
    Part m_tail;  // empty until the beginning is closed
    bool m_headClosed = false;
    qint64 m_tailUnits = 0;
    qint64 m_headStored = 0;
    qint64 m_extraRows = 0;  // over every line appended
    qint64 m_extraUnits = 0;
    qint64 m_leftOutLines = 0;
    qint64 m_leftOutUnits = 0;
    qsizetype m_widestRow = 0;
};

}  // namespace kormilus::main_window
