/*
 * Lays the user's edits over the rows of a log that it only reads, so that both appear as one
 * text. Edits are kept by the serials of the log rows they stand for. A query that finds edits
 * first has placed() turn the serials into current row numbers, then walks them in order, summing
 * the rows and units that each adds or takes away. replace() changes the edits and merges the ones
 * it touches into a single new one.
 */
#include "main_window/server_log_document.h"

#include <algorithm>

namespace kormilus::main_window {
namespace {

// The rows "ab" and "" count 3 + 1 = 4 units, a break being counted after the last row too.
qint64 unitsOf(const QStringList& rows) {
    qint64 units = 0;
    for (const QString& row : rows) units += row.size() + 1;
    return units;
}

}  // namespace

// The result follows the map's order, by ascending serial, which the walks below rely on. Its
// entries point into m_edits, so they must not be used once m_edits has changed.
std::vector<ServerLogDocument::Placed> ServerLogDocument::placed() const {
    std::vector<Placed> edits;
    edits.reserve(m_edits.size());
    for (const auto& [firstSerial, edit] : m_edits) {
        const qint64 first = m_log.rowOfSerial(firstSerial);
        const qint64 last = m_log.rowOfSerial(edit.lastSerial);
        if (first < 0 || last < first) continue;  // its rows are no longer kept
        edits.push_back({first, last, &edit.rows, unitsOf(edit.rows),
                         m_log.rowStart(last + 1) - m_log.rowStart(first), firstSerial,
                         edit.lastSerial});
    }
    return edits;
}

ServerLogDocument::Source ServerLogDocument::sourceOfRow(const std::vector<Placed>& edits,
                                                         qint64 row) const {
    // Log rows 2 to 4 shown as one row give a rowShift of 1 - 3 = -2, so document row 3 is log row
    // 5.
    qint64 rowShift = 0;
    qint64 unitShift = 0;
    for (const Placed& edit : edits) {
        const qint64 first = edit.firstRow + rowShift;
        // The edits come in order, so none from here on can move this row.
        if (row < first) break;
        const qint64 count = edit.rows->size();
        if (row < first + count) {
            qint64 start = m_log.rowStart(edit.firstRow) + unitShift;
            for (qint64 i = 0; i < row - first; ++i) start += (*edit.rows)[qsizetype(i)].size() + 1;
            return {&edit, row - first, start};
        }
        rowShift += count - (edit.lastRow - edit.firstRow + 1);
        unitShift += edit.units - edit.spanUnits;
    }
    return {nullptr, row - rowShift, m_log.rowStart(row - rowShift) + unitShift};
}

qint64 ServerLogDocument::rowCount() const {
    qint64 rows = m_log.rowCount();
    if (m_edits.empty()) return rows;
    for (const Placed& edit : placed()) {
        rows += edit.rows->size() - (edit.lastRow - edit.firstRow + 1);
    }
    return rows;
}

QString ServerLogDocument::rowText(qint64 row) const {
    if (m_edits.empty()) return m_log.rowText(row);
    const std::vector<Placed> edits = placed();
    const Source source = sourceOfRow(edits, row);
    return source.edit ? source.edit->rows->value(qsizetype(source.row))
                       : m_log.rowText(source.row);
}

// Must also answer for row == rowCount(), since size() is worked out from it: the walk has then
// passed all edits and asks the log for the start one past its last row.
qint64 ServerLogDocument::rowStart(qint64 row) const {
    if (m_edits.empty()) return m_log.rowStart(row);
    const std::vector<Placed> edits = placed();
    return sourceOfRow(edits, row).start;
}

qint64 ServerLogDocument::rowAt(qint64 offset) const {
    if (m_edits.empty()) return m_log.rowAt(offset);
    qint64 rowShift = 0;
    qint64 unitShift = 0;
    for (const Placed& edit : placed()) {
        const qint64 start = m_log.rowStart(edit.firstRow) + unitShift;
        if (offset < start) break;
        if (offset < start + edit.units) {
            qint64 at = start;
            qint64 row = edit.firstRow + rowShift;
            for (const QString& text : *edit.rows) {
                at += text.size() + 1;
                // A break belongs to the row it ends: with "ab" and "c" starting at 0, offset 2 is
                // in the first row and offset 3 in the second.
                if (offset < at) break;
                ++row;
            }
            return row;
        }
        rowShift += edit.rows->size() - (edit.lastRow - edit.firstRow + 1);
        unitShift += edit.units - edit.spanUnits;
    }
    return std::min(m_log.rowAt(offset - unitShift) + rowShift, rowCount() - 1);
}

QString ServerLogDocument::text(qint64 from, qint64 to) const {
    from = std::clamp<qint64>(from, 0, size());
    to = std::clamp<qint64>(to, from, size());
    QString text;
    text.reserve(qsizetype(to - from));
    for (qint64 row = rowAt(from); row < rowCount(); ++row) {
        const qint64 start = rowStart(row);
        if (start > to) break;
        QString rowText = this->rowText(row);
        // The last row gets a break here as well, but `to` is at most size(), which leaves it out
        // of the result.
        rowText += u'\n';
        // For rows "ab" and "cd", text(1, 4) takes units 1 to 3 of "ab\n" and 0 to 1 of "cd\n",
        // giving "b\nc".
        const qint64 begin = std::max<qint64>(from - start, 0);
        const qint64 end = std::min<qint64>(to - start, rowText.size());
        if (begin < end) text += QStringView(rowText).mid(qsizetype(begin), qsizetype(end - begin));
        if (start + rowText.size() >= to) break;
    }
    return text;
}

void ServerLogDocument::replace(qint64 from, qint64 to, const QString& text) {
    from = std::clamp<qint64>(from, 0, size());
    to = std::clamp<qint64>(to, from, size());
    const std::vector<Placed> edits = placed();
    const Source first = sourceOfRow(edits, rowAt(from));
    const Source last = sourceOfRow(edits, rowAt(to));
    const auto textOf = [&](const Source& source) {
        return source.edit ? (*source.edit->rows)[qsizetype(source.row)]
                           : m_log.rowText(source.row);
    };
    QStringList rows;
    // The new edit takes over a touched edit whole, so its rows before the change, and below those
    // after it, keep what the user typed.
    if (first.edit) rows = first.edit->rows->mid(0, qsizetype(first.row));
    const QString joined = textOf(first).left(qsizetype(from - first.start)) + text +
                           textOf(last).mid(qsizetype(to - last.start));
    // Splitting an empty string still gives one empty row, so an edit has at least one row.
    rows += joined.split(u'\n');
    if (last.edit) rows += last.edit->rows->mid(qsizetype(last.row) + 1);
    const qint64 firstSerial = first.edit ? first.edit->firstSerial : m_log.rowSerial(first.row);
    const qint64 lastSerial = last.edit ? last.edit->lastSerial : m_log.rowSerial(last.row);

    // The edits within the new one's rows, and those of rows no longer kept, go.
    for (auto at = m_edits.begin(); at != m_edits.end();) {
        const bool within = at->first >= firstSerial && at->first <= lastSerial;
        const bool gone =
            m_log.rowOfSerial(at->first) < 0 || m_log.rowOfSerial(at->second.lastSerial) < 0;
        at = within || gone ? m_edits.erase(at) : std::next(at);
    }
    m_edits.emplace(firstSerial, Edit{lastSerial, std::move(rows)});
}

}  // namespace kormilus::main_window
