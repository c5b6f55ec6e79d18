#pragma once

#include <QString>
#include <deque>

namespace kormilus::link {

// The server log as it is kept: a header and then every line, each after a
// carriage return and a line feed, never trimmed. What the log box shows of a
// line is bounded (shownText); the whole text of every line is kept here.
//
// Appending costs the same however long the log is: each line is stored on its
// own (sharing the caller's characters), and nothing already kept is moved. The
// joined text is made only when asked for.
class ServerLogText {
public:
    explicit ServerLogText(QString header);

    // Appends the line, after "\r\n" unless the log is still empty.
    void append(const QString& line);
    // The header and the lines, each line after "\r\n".
    QString text() const;
    qsizetype lineCount() const { return qsizetype(m_lines.size()); }

private:
    QString m_header;
    std::deque<QString> m_lines;
};

}  // namespace kormilus::link
