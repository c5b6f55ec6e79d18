/*
 * Prints text line by line; splitting an empty text yields one empty line, so y still moves down.
 */
#include "report/page_surface.h"

#include <QStringList>

namespace kormilus::report {

void PageSurface::print(const QString& text) {
    const QStringList lines = text.split(QChar(13));
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            drawText(m_x, m_y, line);
        }
        m_x = 0;
        m_y += lineHeight();
    }
}

}  // namespace kormilus::report
