#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "base/boxes.h"

namespace kormilus::testing {

// Boxes that tests answer in advance. Every box is recorded; a Yes/No box takes
// the next queued answer (No when none is queued), an input box the next queued
// text (empty, as if cancelled, when none is queued). whileOpen runs while a box
// is "open", to stand for events the nested loop of a real box would deliver.
class ScriptedBoxes : public base::Boxes {
public:
    struct Shown {
        QString text;
        base::BoxIcon icon;
        base::BoxButtons buttons;
        QString title;
    };

    base::BoxAnswer message(const QString& text, base::BoxIcon icon, base::BoxButtons buttons,
                            const QString& title) override {
        shown.push_back({text, icon, buttons, title});
        if (whileOpen) {
            auto hook = whileOpen;
            hook(shown.back());
        }
        if (buttons == base::BoxButtons::Ok) {
            return base::BoxAnswer::Ok;
        }
        if (answers.empty()) {
            return base::BoxAnswer::No;
        }
        const base::BoxAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QString input(const QString& prompt, const QString& title) override {
        prompts.push_back(prompt + u'|' + title);
        if (inputs.empty()) {
            return QString();
        }
        const QString text = inputs.front();
        inputs.pop_front();
        return text;
    }

    QStringList texts() const {
        QStringList all;
        for (const Shown& box : shown) all << box.text;
        return all;
    }

    std::vector<Shown> shown;
    std::deque<base::BoxAnswer> answers;
    std::deque<QString> inputs;
    QStringList prompts;
    std::function<void(const Shown&)> whileOpen;
};

}  // namespace kormilus::testing
