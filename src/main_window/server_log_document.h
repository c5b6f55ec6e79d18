#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "main_window/server_log.h"

namespace kormilus::main_window {

// What the log box holds: the shown rows of the server log with what the user
// typed into them. The box is not locked, so the user may type, delete and
// paste there; that changes only what the box shows, never the log kept
// (ServerLogText), and rows the user never touched cost nothing here.
//
// Offsets are UTF-16 units into the document's text, its rows joined by "\n".
// An edited row that the log no longer keeps goes with it.
class ServerLogDocument {
public:
    explicit ServerLogDocument(const ServerLogText& log) : m_log(log) {}

    qint64 rowCount() const;
    QString rowText(qint64 row) const;
    // Where the row starts; rowStart(rowCount()) is size() + 1.
    qint64 rowStart(qint64 row) const;
    // The row that holds the offset; the last row for an offset past the end.
    qint64 rowAt(qint64 offset) const;
    qint64 size() const { return rowStart(rowCount()) - 1; }
    QString text(qint64 from, qint64 to) const;

    // Puts `text` in place of [from, to); a "\n" in it starts a new row.
    void replace(qint64 from, qint64 to, const QString& text);
    bool hasEdits() const { return !m_edits.empty(); }

private:
    // Rows of the log, given by their serial numbers, shown as `rows` instead.
    struct Edit {
        qint64 lastSerial;
        QStringList rows;
    };
    // An edit placed among the log's rows as they are now.
    struct Placed {
        qint64 firstRow;
        qint64 lastRow;
        const QStringList* rows;
        qint64 units;      // of its rows, each with its "\n"
        qint64 spanUnits;  // of the log rows it stands for, each with its "\n"
        qint64 firstSerial;
        qint64 lastSerial;
    };
    std::vector<Placed> placed() const;
    // Where a row of the document comes from: an edit's row or a log row.
    struct Source {
        const Placed* edit;  // nullptr: the log's row `row`
        qint64 row;          // within the edit, or of the log
        qint64 start;        // offset of the row in the document
    };
    Source sourceOfRow(const std::vector<Placed>& edits, qint64 row) const;

    const ServerLogText& m_log;
    std::map<qint64, Edit> m_edits;  // by the serial of their first row
};

}  // namespace kormilus::main_window
