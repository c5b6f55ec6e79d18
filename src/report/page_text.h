#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kormilus::report {

// Where a character lies on the page, in its pixels.
struct CharacterBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const CharacterBox&, const CharacterBox&) = default;
};

// One line of the page as a screen reader reads it, with the boxes of its
// characters: boxes[i] is the box of text[i]. A line running off the page's
// right edge keeps boxes only up to that edge.
struct PageLine {
    QString text;
    std::vector<CharacterBox> boxes;
    double top = 0;
    double height = 0;
};

// The text of a page as a screen reader reads it: what is drawn, line by line
// from the top, each line's pieces from the left. Pieces drawn at the same y
// (the figures of a row and its dish name) make one line, one blank between
// them.
class PageText {
public:
    // A piece drawn with its top-left corner at (x, y), its characters' right
    // edges at x + edges[i] (as far as they are known), its line height given.
    void add(double x, double y, const QString& text, double height = 0,
             std::vector<double> edges = {});
    QStringList lines() const;
    std::vector<PageLine> layout() const;

private:
    struct Piece {
        double x;
        double y;
        QString text;
        double height;
        std::vector<double> edges;
    };
    std::vector<const Piece*> inReadingOrder() const;
    std::vector<Piece> m_pieces;
};

}  // namespace kormilus::report
