#pragma once

#include <QString>
#include <vector>

#include "report/page_surface.h"

namespace kormilus::testing {

// A page that records every line of text drawn on it. Its line height is a
// fraction of a pixel off whole numbers, so that rows that are not rounded to
// whole pixels show up.
class RecordingSurface : public report::PageSurface {
public:
    struct Drawn {
        double x;
        double y;
        report::PageFont font;
        QString text;
    };

    static double heightOf(double points) { return points * 1.57; }
    double lineHeight() const override { return heightOf(font().points); }

    std::vector<Drawn> drawn;

protected:
    void drawText(double x, double y, const QString& line) override {
        drawn.push_back({x, y, font(), line});
    }
};

}  // namespace kormilus::testing
