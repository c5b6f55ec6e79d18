#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace kormilus::report {

// The text of a page as a screen reader reads it: what is drawn, line by line
// from the top, each line's pieces from the left. Pieces drawn at the same y
// (the figures of a row and its dish name) make one line, one blank between
// them.
class PageText {
public:
    void add(double x, double y, const QString& text);
    QStringList lines() const;

private:
    struct Piece {
        double x;
        double y;
        QString text;
    };
    std::vector<Piece> m_pieces;
};

}  // namespace kormilus::report
