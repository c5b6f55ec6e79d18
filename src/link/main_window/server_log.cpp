/*
 * Keeps the lines apart and joins them on request in two passes, the first adding up the lengths
 * so that the second fills one reserved block.
 */
#include "link/main_window/server_log.h"

namespace kormilus::link {

ServerLogText::ServerLogText(QString header) : m_header(std::move(header)) {}

void ServerLogText::append(const QString& line) { m_lines.push_back(line); }

QString ServerLogText::text() const {
    qsizetype size = m_header.size();
    // An upper bound: a line that finds the text still empty gets no separator.
    for (const QString& line : m_lines) size += 2 + line.size();
    QString text;
    text.reserve(size);
    text += m_header;
    for (const QString& line : m_lines) {
        if (!text.isEmpty()) text += QStringLiteral("\r\n");
        text += line;
    }
    return text;
}

}  // namespace kormilus::link
