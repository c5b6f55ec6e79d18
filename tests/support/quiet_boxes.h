#pragma once

#include "link/base/boxes.h"

namespace kormilus::testing {

// Boxes that only count: a fuzz run must never wait for an answer.
class QuietBoxes : public link::Boxes {
public:
    link::BoxAnswer message(const QString&, link::BoxIcon, link::BoxButtons,
                            const QString&) override {
        ++shown;
        return link::BoxAnswer::Ok;
    }
    QString input(const QString&, const QString&) override { return QString(); }
    int shown = 0;
};

}  // namespace kormilus::testing
