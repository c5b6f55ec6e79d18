#pragma once

#include <QString>

namespace kormilus::report {

// The text state of a page: font name, size in points, bold flag.
struct PageFont {
    QString name;
    double points = 10;
    bool bold = false;

    friend bool operator==(const PageFont&, const PageFont&) = default;
};

// A page that text is printed on, in pixel coordinates with the origin at the
// top-left corner. It keeps the text state and the current position; a concrete
// page only draws one line of text and tells the height of a line.
class PageSurface {
public:
    virtual ~PageSurface() = default;

    void setFontName(const QString& name) { m_font.name = name; }
    void setFontSize(double points) { m_font.points = points; }
    double fontSize() const { return m_font.points; }
    void setFontBold(bool bold) { m_font.bold = bold; }
    const PageFont& font() const { return m_font; }

    void setCurrentX(double x) { m_x = x; }
    double currentX() const { return m_x; }
    void setCurrentY(double y) { m_y = y; }
    double currentY() const { return m_y; }

    // Draws the text in the current font with its top at the current y, then moves
    // to the next line (x back to 0, y one line lower). A carriage return inside
    // the text breaks the line: what follows is drawn one line lower from x = 0.
    // An empty text only moves to the next line.
    void print(const QString& text);

    // The height of one line of the current font, in pixels.
    virtual double lineHeight() const = 0;

protected:
    // One line without line breaks, never empty, in font(), its top at y.
    virtual void drawText(double x, double y, const QString& line) = 0;

private:
    PageFont m_font;
    double m_x = 0;
    double m_y = 0;
};

}  // namespace kormilus::report
