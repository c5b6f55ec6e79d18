#include "report/picture_surface.h"

#include <QFontMetricsF>

#include "base/twips.h"
#include "report/scroll_rules.h"

namespace kormilus::report {

namespace {

// A picture's resolution is the screen's; asking a picture keeps the page size
// and the resolution that drawPicture converts from one and the same.
double twipsPerPixel(bool horizontal) {
    QPicture probe;
    return base::twipsPerPixel(horizontal ? probe.logicalDpiX() : probe.logicalDpiY());
}

}  // namespace

PictureSurface::PictureSurface() : m_size(pagePixelSize()) {
    m_picture.setBoundingRect(QRect(QPoint(0, 0), m_size));
    m_painter.begin(&m_picture);
    m_painter.setClipRect(QRect(QPoint(0, 0), m_size));
    // A picture records a pen only when it changes, and its painter starts with
    // a black one: set apart from that, the black ink is recorded, and the page
    // replays black wherever it is painted, whatever colour the painter there
    // starts with (a widget's is the theme's text colour).
    m_painter.setPen(Qt::NoPen);
    m_painter.setPen(kPageInk);
    m_painterFont.name.clear();
    m_painterFont.points = -1;
}

PictureSurface::~PictureSurface() {
    if (m_painter.isActive()) {
        m_painter.end();
    }
}

const QPicture& PictureSurface::finish() {
    if (m_painter.isActive()) {
        m_painter.end();
        m_picture.setBoundingRect(QRect(QPoint(0, 0), m_size));
    }
    return m_picture;
}

QSize PictureSurface::pagePixelSize() {
    return QSize(base::pixelsHalfEven(kPageWidth, twipsPerPixelX()),
                 base::pixelsHalfEven(kPageHeight, twipsPerPixelY()));
}

double PictureSurface::twipsPerPixelX() { return twipsPerPixel(true); }

double PictureSurface::twipsPerPixelY() { return twipsPerPixel(false); }

QFont PictureSurface::currentFont() const {
    QFont font(this->font().name);
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(this->font().points);
    font.setBold(this->font().bold);
    return font;
}

void PictureSurface::applyFont() const {
    if (m_painterFont == font() || !m_painter.isActive()) {
        return;
    }
    m_painter.setFont(currentFont());
    m_painterFont = font();
}

double PictureSurface::lineHeight() const {
    return QFontMetricsF(currentFont(), &m_picture).height();
}

void PictureSurface::drawText(double x, double y, const QString& line) {
    // A line whose top is below the page would only be clipped away; a dish name
    // of megabytes must not fill the picture with such lines.
    if (!m_painter.isActive() || y >= m_size.height()) {
        return;
    }
    applyFont();
    const QFontMetricsF metrics(m_painter.font(), &m_picture);
    m_painter.drawText(QPointF(x, y + metrics.ascent()), line);
    // Where each character lies, for a screen reader's review and a magnifier:
    // one character after the other, as far as the page reaches.
    std::vector<double> edges;
    double right = 0;
    for (qsizetype i = 0; i < line.size() && x + right <= m_size.width(); ++i) {
        const bool pair = line.at(i).isHighSurrogate() && i + 1 < line.size();
        right += metrics.horizontalAdvance(line.mid(i, pair ? 2 : 1));
        edges.push_back(right);
        if (pair) {
            edges.push_back(right);  // the second half of the pair
            ++i;
        }
    }
    m_text.add(x, y, line, metrics.height(), std::move(edges));
}

}  // namespace kormilus::report
