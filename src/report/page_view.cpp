/*
 * Paints the retained page picture and answers assistive technology about its text. setTextLines
 * joins the lines into one string and notes where each begins; these starts translate between
 * offsets, lines and character boxes. PageAccessible holds no text of its own but asks the
 * PageView each time, so it reflects the current lines and caret.
 */
#include "report/page_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "base/qt_accessibility.h"
#include "report/picture_surface.h"

namespace kormilus::report {
namespace {

// The page as assistive technology sees it: a read-only document whose text
// is the report's lines, with a caret that the arrow keys move over them.
class PageAccessible : public QAccessibleWidget, public base::ReadOnlyAccessibleText {
public:
    explicit PageAccessible(PageView* page) : QAccessibleWidget(page, QAccessible::Document) {}

    // The cast to the text interface is needed because it is a second base class, whose address
    // may differ from that of the object.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        return state;
    }

    using QAccessibleWidget::text;
    using ReadOnlyAccessibleText::text;
    QString wholeText() const override { return page().text(); }
    int cursorPosition() const override { return page().caretOffset(); }
    QRect characterRect(int offset) const override {
        // Boxes are in widget pixels and callers expect screen coordinates. An unknown box is
        // returned empty rather than moved to the screen.
        const QRect box = page().characterBox(offset);
        if (box.isEmpty()) return QRect();
        return QRect(page().mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return page().offsetAt(page().mapFromGlobal(point));
    }

private:
    // The cast holds because pageFactory creates this object for a PageView and nothing else.
    const PageView& page() const { return *static_cast<const PageView*>(widget()); }
};

// Tests the object itself: PageView has no Q_OBJECT, so the class name passed in can't identify
// it. Returning nullptr leaves other widgets to other factories.
QAccessibleInterface* pageFactory(const QString&, QObject* object) {
    if (auto* page = dynamic_cast<PageView*>(object)) return new PageAccessible(page);
    return nullptr;
}

// Rounds outward so that no part of a character is cut off. The second corner of a QRect is
// inclusive, hence the - 1: left 10.4 and width 5.2 cover pixels 10 to 15.
QRect pixels(const CharacterBox& box) {
    const int left = int(std::floor(box.left));
    const int top = int(std::floor(box.top));
    return QRect(QPoint(left, top), QPoint(int(std::ceil(box.left + box.width)) - 1,
                                           int(std::ceil(box.top + box.height)) - 1));
}

}  // namespace

// Keeps a reference to the picture, which must outlive the widget. The static installs the factory
// once, however many pages are opened.
PageView::PageView(const QPicture& page, QWidget* parent) : QWidget(parent), m_page(page) {
    static const bool installed = [] {
        QAccessible::installFactory(pageFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("PI"));
    setAccessibleName(QStringLiteral("Страница отчета"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Lines "ab" and "cde" give "ab\ncde" with starts 0 and 3. The caret returns to the first line
// without an event being sent.
void PageView::setTextLines(std::vector<PageLine> lines) {
    m_lines = std::move(lines);
    m_starts.clear();
    m_text.clear();
    for (const PageLine& line : m_lines) {
        if (!m_starts.empty()) m_text += u'\n';
        m_starts.push_back(int(m_text.size()));
        m_text += line.text;
    }
    m_caretLine = 0;
}

// Out-of-range indexes stop at the first or last line, and a move that changes nothing sends no
// event.
void PageView::setCaretLine(int index) {
    if (m_lines.empty()) return;
    index = std::clamp(index, 0, lineCount() - 1);
    if (index == m_caretLine) return;
    m_caretLine = index;
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(this, caretOffset());
        QAccessible::updateAccessibility(&event);
    }
}

int PageView::caretOffset() const {
    return m_starts.empty() ? 0 : m_starts.at(size_t(m_caretLine));
}

int PageView::lineAt(int offset) const {
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return int(after - m_starts.begin()) - 1;
}

QRect PageView::characterBox(int offset) const {
    if (offset < 0 || offset >= m_text.size()) return QRect();
    const int index = lineAt(offset);
    if (index < 0) return QRect();
    const PageLine& line = m_lines.at(size_t(index));
    const size_t at = size_t(offset - m_starts.at(size_t(index)));
    if (at < line.boxes.size()) return pixels(line.boxes[at]);
    // The line's end ("\n"), or a character beyond the page's edge: a narrow
    // box after the last one known.
    if (line.boxes.empty()) return QRect();
    const CharacterBox& last = line.boxes.back();
    return pixels({last.left + last.width, line.top, 1, line.height});
}

// Ranges exclude their right and bottom edges, so a border shared by two characters belongs to the
// later one. Boxes of width 0 can't match, so a point on a surrogate pair gives its first half.
int PageView::offsetAt(const QPoint& point) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const PageLine& line = m_lines[i];
        if (point.y() < line.top || point.y() >= line.top + line.height) continue;
        for (size_t c = 0; c < line.boxes.size(); ++c) {
            const CharacterBox& box = line.boxes[c];
            if (point.x() >= box.left && point.x() < box.left + box.width) {
                return m_starts[i] + int(c);
            }
        }
    }
    return -1;
}

// The fill must cover the whole widget, because WA_OpaquePaintEvent tells Qt not to clear the
// background first.
void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPageSheet);
    painter.setPen(kPageInk);
    painter.drawPicture(0, 0, m_page);
}

}  // namespace kormilus::report
