#include "report/page_text.h"

#include <algorithm>

namespace kormilus::report {

void PageText::add(double x, double y, const QString& text) { m_pieces.push_back({x, y, text}); }

QStringList PageText::lines() const {
    std::vector<const Piece*> order;
    order.reserve(m_pieces.size());
    for (const Piece& piece : m_pieces) order.push_back(&piece);
    std::stable_sort(order.begin(), order.end(), [](const Piece* a, const Piece* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    QStringList lines;
    for (qsizetype i = 0; i < qsizetype(order.size()); ++i) {
        if (i > 0 && order[i]->y == order[i - 1]->y) {
            lines.back() += u' ' + order[i]->text;
        } else {
            lines.append(order[i]->text);
        }
    }
    return lines;
}

}  // namespace kormilus::report
