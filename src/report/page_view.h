#pragma once

#include <QPicture>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <vector>

#include "report/page_text.h"

namespace kormilus::report {

// PI, the page: the white sheet repainted from the retained picture. It takes
// the keyboard focus, and it offers assistive technology the text it shows,
// line by line, with a caret on one line and where every character lies, so
// that a screen reader reads the report before it is printed and a magnifier
// follows it.
class PageView : public QWidget {
public:
    PageView(const QPicture& page, QWidget* parent);

    // The lines of the page, top to bottom, as the picture shows them.
    void setTextLines(std::vector<PageLine> lines);
    // The whole text, one line each, separated by "\n".
    const QString& text() const { return m_text; }
    int lineCount() const { return int(m_lines.size()); }
    const PageLine& line(int index) const { return m_lines.at(size_t(index)); }

    // The line the caret is on; moving it tells assistive technology.
    int caretLine() const { return m_caretLine; }
    void setCaretLine(int index);
    // The offset in text() where the caret's line begins.
    int caretOffset() const;
    // The box of the character at an offset of text(), in this widget's
    // pixels; an empty box where none is known.
    QRect characterBox(int offset) const;
    // The offset of the character under a point of this widget, or -1.
    int offsetAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The line that holds an offset of text() (a line's "\n" counts to it).
    int lineAt(int offset) const;

    const QPicture& m_page;
    std::vector<PageLine> m_lines;
    std::vector<int> m_starts;  // offset in m_text where each line begins
    QString m_text;
    int m_caretLine = 0;
};

}  // namespace kormilus::report
