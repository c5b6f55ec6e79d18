#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPicture>
#include <QSize>

#include "report/page_surface.h"
#include "report/page_text.h"

namespace kormilus::report {

// A report page is black on white in every theme, on screen as on paper.
inline constexpr QColor kPageInk = QColor(0, 0, 0);
inline constexpr QColor kPageSheet = QColor(255, 255, 255);

// The page surface PI: a retained vector picture of one page in screen pixels.
// The preview paints it, and a printer replays it at its own resolution, so the
// text stays crisp on paper. Nothing is kept outside the page.
class PictureSurface : public PageSurface {
public:
    PictureSurface();
    ~PictureSurface() override;

    // Ends the recording; the surface takes no more text afterwards.
    const QPicture& finish();
    const QPicture& picture() const { return m_picture; }

    // The page size in screen pixels: 11610 × 16905 twips at the screen's twips
    // per pixel (774 × 1127 at 96 dots per inch).
    QSize pixelSize() const { return m_size; }
    // The size of every page in pixels of the screen.
    static QSize pagePixelSize();
    // Twips per pixel of the screen the picture is recorded for.
    static double twipsPerPixelX();
    static double twipsPerPixelY();

    double lineHeight() const override;
    // What is drawn on the page, line by line.
    QStringList textLines() const { return m_text.lines(); }
    // The same with where each character lies.
    std::vector<PageLine> textLayout() const { return m_text.layout(); }

protected:
    void drawText(double x, double y, const QString& line) override;

private:
    QFont currentFont() const;
    void applyFont() const;

    QPicture m_picture;
    QSize m_size;
    mutable QPainter m_painter;
    mutable PageFont m_painterFont;
    PageText m_text;
};

}  // namespace kormilus::report
