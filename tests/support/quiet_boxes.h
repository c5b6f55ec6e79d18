#pragma once

#include "base/boxes.h"

namespace kormilus::testing {

// Boxes that only count: a fuzz run must never wait for an answer.
class QuietBoxes : public base::Boxes {
public:
    base::BoxAnswer message(const QString&, base::BoxIcon, base::BoxButtons,
                            const QString&) override {
        ++shown;
        return base::BoxAnswer::Ok;
    }
    QString input(const QString&, const QString&) override { return QString(); }
    int shown = 0;
};

}  // namespace kormilus::testing
