#pragma once

#include <QPicture>
#include <QStringList>
#include <QWidget>

namespace kormilus::report {

// PI, the page: the white sheet repainted from the retained picture. It takes
// the keyboard focus, and it offers assistive technology the text it shows,
// line by line, so that a screen reader reads the report before it is printed.
class PageView : public QWidget {
public:
    PageView(const QPicture& page, QWidget* parent);

    // The lines of the page, top to bottom, as the picture shows them.
    void setTextLines(const QStringList& lines);
    // The whole text, one line each, separated by "\n".
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const QPicture& m_page;
    QString m_text;
};

}  // namespace kormilus::report
