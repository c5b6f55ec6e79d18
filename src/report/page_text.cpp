/*
 * Gathers the pieces of text in the order they are drawn and turns them into reading lines on
 * request. Both lines and layout go through the same sort, so they agree on the order.
 */
#include "report/page_text.h"

#include <algorithm>

namespace kormilus::report {

void PageText::add(double x, double y, const QString& text, double height,
                   std::vector<double> edges) {
    // Surplus edges are cut so that boxes can't outnumber characters; too few edges mean the rest
    // of the piece has no known place.
    if (edges.size() > size_t(text.size())) edges.resize(size_t(text.size()));
    m_pieces.push_back({x, y, text, height, std::move(edges)});
}

// The pointers lead into m_pieces and hold until the next add. Pieces at the same point keep their
// drawing order.
std::vector<const PageText::Piece*> PageText::inReadingOrder() const {
    std::vector<const Piece*> order;
    order.reserve(m_pieces.size());
    for (const Piece& piece : m_pieces) order.push_back(&piece);
    std::stable_sort(order.begin(), order.end(), [](const Piece* a, const Piece* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    return order;
}

QStringList PageText::lines() const {
    QStringList lines;
    for (const PageLine& line : layout()) lines.append(line.text);
    return lines;
}

std::vector<PageLine> PageText::layout() const {
    const std::vector<const Piece*> order = inReadingOrder();
    std::vector<PageLine> lines;
    for (size_t i = 0; i < order.size(); ++i) {
        const Piece& piece = *order[i];
        // The comparison is exact, so pieces of one row must be drawn at the identical y.
        const bool joins = i > 0 && piece.y == order[i - 1]->y;
        if (!joins) {
            lines.push_back({QString(), {}, piece.y, piece.height});
        }
        PageLine& line = lines.back();
        line.height = std::max(line.height, piece.height);
        // The blank between two pieces spans the gap between them. Boxes are
        // kept only while every box before them is known.
        const bool complete = line.boxes.size() == size_t(line.text.size());
        if (joins) {
            if (complete) {
                // If the last box ends at 340 and the next piece starts at 380, the blank is 40
                // wide; overlapping pieces give it width 0.
                const double from =
                    line.boxes.empty() ? piece.x : line.boxes.back().left + line.boxes.back().width;
                line.boxes.push_back({from, piece.y, std::max(0.0, piece.x - from), piece.height});
            }
            line.text += u' ';
        }
        // After a piece with missing edges the later ones add no boxes, which keeps boxes[i]
        // matched to text[i].
        if (complete) {
            double left = piece.x;
            for (const double edge : piece.edges) {
                const double right = piece.x + edge;
                line.boxes.push_back({left, piece.y, std::max(0.0, right - left), piece.height});
                left = right;
            }
        }
        line.text += piece.text;
    }
    return lines;
}

}  // namespace kormilus::report
