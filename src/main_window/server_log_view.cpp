/*
 * Shows a log as an editable text box, painting only the rows on screen, and turns keys, mouse,
 * input methods and requests of assistive technology into caret moves and text changes. The user's
 * moves go through setSelection() and changes through replaceText(); both bring the caret into
 * view and report to assistive technology. The vertical scroll bar counts rows, the horizontal one
 * pixels. logAppended() puts off the scroll to the end until the event loop runs, so a pending one
 * is carried out before the caret is shown or text replaced; otherwise it would later pull the
 * view away.
 */
#include "main_window/server_log_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <utility>

namespace kormilus::main_window {
namespace {

constexpr int kMargin = 4;  // pixels between the frame and the text

// What assistive technology reads of the box: an editable text of several
// lines, with its caret and selection. Its offsets are those of the document;
// a line is a row.
class ServerLogAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
public:
    explicit ServerLogAccessible(ServerLogView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    ServerLogView* view() const { return static_cast<ServerLogView*>(widget()); }

    // The casts matter: each interface is a separate base with its own address, and the caller
    // gets only a void pointer.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) {
            return static_cast<QAccessibleEditableTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) return QString();  // the text interface reads it
        return QAccessibleWidget::text(kind);
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // There is one selection at most, so index 0 is the only one with a range. The caret may
        // lie before the anchor, hence the ordering below.
        if (index != 0 || view()->caret() == view()->anchor()) return;
        *start = int(std::min(view()->caret(), view()->anchor()));
        *end = int(std::max(view()->caret(), view()->anchor()));
    }
    int selectionCount() const override { return view()->caret() == view()->anchor() ? 0 : 1; }
    // With a single selection in the view, adding one replaces the one there is.
    void addSelection(int start, int end) override { view()->setSelection(start, end); }
    // An empty selection at the caret: the caret stays where it is.
    void removeSelection(int) override { view()->setSelection(view()->caret(), view()->caret()); }
    void setSelection(int, int start, int end) override { view()->setSelection(start, end); }
    int cursorPosition() const override { return int(view()->caret()); }
    void setCursorPosition(int position) override { view()->setSelection(position, position); }
    // A negative end means up to the end of the document.
    QString text(int start, int end) const override {
        return view()->document().text(start, end < 0 ? view()->document().size() : end);
    }
    int characterCount() const override { return int(view()->document().size()); }
    QRect characterRect(int offset) const override {
        const QRect rect = view()->characterRect(offset);
        // A null rectangle means the offset is outside the document; mapping it to the screen
        // would give it a position.
        if (rect.isNull()) return rect;
        return QRect(view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return int(view()->offsetAt(view()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int start, int end) override {
        const qint64 anchor = view()->anchor();
        const qint64 caret = view()->caret();
        view()->setSelection(end, start);  // shows the start
        view()->setSelection(anchor, caret);
    }
    // The text has no formatting, so one run without attributes covers all of it.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }
    // The boundaries within the rows around the offset: the whole log may be
    // tens of megabytes, which the toolkit's own helpers would copy each time.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        return around(offset, type, 0, start, end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        return around(offset, type, -1, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        return around(offset, type, 1, start, end);
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { view()->replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override {
        view()->replaceText(offset, offset, text);
    }
    void replaceText(int start, int end, const QString& text) override {
        view()->replaceText(start, end, text);
    }

private:
    // Finds the unit of text at the offset (step 0), before it (-1) or after it (1). When there is
    // none, the result is empty and both bounds stay -1.
    QString around(int offset, QAccessible::TextBoundaryType type, int step, int* start,
                   int* end) const {
        const ServerLogDocument& document = view()->document();
        const qint64 size = document.size();
        *start = *end = -1;
        // An offset of -2 stands for the caret; other negative offsets find nothing.
        if (offset == -2) offset = int(view()->caret());
        if (offset < 0 || offset > size) return QString();
        if (type == QAccessible::NoBoundary) {
            // The whole text has nothing before or after it.
            if (step != 0) return QString();
            *start = 0;
            *end = int(size);
            return document.text(0, size);
        }
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary ||
            type == QAccessible::SentenceBoundary) {
            // All three kinds are served by whole rows. With rows "ab" and "cd", offset 1 gives 0
            // to 3, "ab\n". The last row has no break: its end would be 6 and is cut to the size,
            // 5.
            const qint64 row = document.rowAt(offset) + step;
            if (row < 0 || row >= document.rowCount()) return QString();
            *start = int(document.rowStart(row));
            // A line ends with its break, as the toolkit's own text boxes say.
            *end = int(std::min(document.rowStart(row + 1), size));
            return document.text(*start, *end);
        }
        // Characters and words: within the row and its neighbours.
        const qint64 row = document.rowAt(offset);
        // One row more on each side lets the unit before or after lie across a row's break, while
        // at most three rows are copied.
        const qint64 from = document.rowStart(std::max<qint64>(row - 1, 0));
        const qint64 to = std::min(document.rowStart(std::min(row + 2, document.rowCount())), size);
        const QString text = document.text(from, to);
        const int local = int(offset - from);
        QTextBoundaryFinder finder(type == QAccessible::WordBoundary
                                       ? QTextBoundaryFinder::Word
                                       : QTextBoundaryFinder::Grapheme,
                                   text);
        finder.setPosition(local);
        // In "foo bar" with word boundaries, offset 5 is inside "bar": begin becomes 4 and finish
        // 7.
        int begin = finder.isAtBoundary() ? local : int(finder.toPreviousBoundary());
        if (begin < 0) begin = 0;
        finder.setPosition(begin);
        int finish = int(finder.toNextBoundary());
        // The finder returns -1 when it finds no further boundary; the end of the copied text then
        // serves as one.
        if (finish < 0) finish = int(text.size());
        if (step < 0) {
            finder.setPosition(begin);
            // The unit before ends where the current one begins. In "foo bar" at offset 5 that is
            // 3 to 4, the space, since gaps between words are units too.
            finish = begin;
            begin = std::max(int(finder.toPreviousBoundary()), 0);
        } else if (step > 0) {
            // The unit after begins where the current one ends. After "bar" in "foo bar" nothing
            // is left, so begin equals finish and the result is empty.
            begin = finish;
            finder.setPosition(begin);
            finish = int(finder.toNextBoundary());
            if (finish < 0) finish = int(text.size());
        }
        if (begin >= finish) return QString();
        *start = int(from) + begin;
        *end = int(from) + finish;
        return text.mid(begin, finish - begin);
    }
};

// Qt asks the installed factories about objects of many classes; a null answer lets it go on to
// the others.
QAccessibleInterface* accessibleLog(const QString&, QObject* object) {
    if (auto* view = qobject_cast<ServerLogView*>(object)) return new ServerLogAccessible(view);
    return nullptr;
}

// Keys such as Escape bring a control character as their text, and a lone modifier key brings
// none. Both are refused here, so keyPressEvent() can pass them on.
bool isTyped(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar ch : text) {
        if (ch.category() == QChar::Other_Control) return false;
    }
    return true;
}

}  // namespace

ServerLogView::ServerLogView(const ServerLogText& log, QWidget* parent)
    : QAbstractScrollArea(parent), m_document(log) {
    // The factory serves the whole process, so the static installs it with the first view and not
    // again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleLog);
        return true;
    }();
    (void)factoryInstalled;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // A bar that is always there keeps the width of the text area the same while the log grows
    // past one screen.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The height is a divisor in shownRows() and offsetAt(), so it must not be 0.
    m_rowHeight = std::max(fontMetrics().lineSpacing(), 1);
    // Puts the caret at the end of the rows already there. The scroll is queued, so it uses the
    // size the box has by then.
    logAppended();
}

void ServerLogView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_rowHeight = std::max(fontMetrics().lineSpacing(), 1);
        // The layouts are looked up by text alone, so those made with the old font would be found
        // again. The widest row was measured with that font too and is counted anew from 0.
        m_painted.clear();
        m_widest = 0;
        updateScrollBars();
    }
}

int ServerLogView::rowHeight() const { return m_rowHeight; }

// Counts whole rows only: a height of 215 with rows of 20 gives (215 - 8) / 20 = 10. At least one
// is returned, so paging still moves in a very low box.
int ServerLogView::shownRows() const {
    return std::max((viewport()->height() - 2 * kMargin) / rowHeight(), 1);
}

qint64 ServerLogView::firstShownRow() const { return verticalScrollBar()->value(); }

// Lays the text out as one unwrapped line, which the callers read as lineAt(0). Painting, hit
// testing and caret movement all use it, so their positions agree.
void ServerLogView::layoutRow(QTextLayout& layout, const QString& text) const {
    layout.setText(text);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(INT_MAX / 256);
    layout.endLayout();
}

void ServerLogView::updateScrollBars() {
    const qint64 rows = m_document.rowCount();
    verticalScrollBar()->setPageStep(shownRows());
    verticalScrollBar()->setSingleStep(1);
    // The value is the first row shown: with 100 rows and 20 on screen it ends at 80, where rows
    // 80 to 99 fill the box.
    verticalScrollBar()->setRange(0, int(std::max<qint64>(rows - shownRows(), 0)));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth() * 4);
    // m_widest is the widest row painted or visited by the caret so far, as measuring the whole
    // log would mean laying out each row.
    horizontalScrollBar()->setRange(0, std::max(m_widest + 2 * kMargin - viewport()->width(), 0));
}

void ServerLogView::logAppended() {
    // Only the first call since the last scroll notes the size and queues a scroll; later ones in
    // the same burst share it.
    if (!m_endPending) {
        m_endPending = true;
        m_appendedFrom = m_document.size();
        QMetaObject::invokeMethod(
            this, [this] { scrollToEnd(); }, Qt::QueuedConnection);
    }
    // Done on each call, which also drops the selection.
    m_caret = m_anchor = m_document.size();
}

void ServerLogView::scrollToEnd() {
    // The queued call and the direct ones can come in either order; clearing the flag lets the
    // first do the work and makes the others return at once.
    if (!std::exchange(m_endPending, false)) return;
    // The range has to grow first, since a scroll bar cuts a new value to its range.
    updateScrollBars();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    // A burst of lines is one change to assistive technology.
    const qint64 end = m_document.size();
    if (QAccessible::isActive() && end > m_appendedFrom) {
        QAccessibleTextInsertEvent inserted(this, int(m_appendedFrom),
                                            m_document.text(m_appendedFrom, end));
        QAccessible::updateAccessibility(&inserted);
        announceCaret();
    }
}

void ServerLogView::announceCaret() {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent moved(this, int(m_caret));
    QAccessible::updateAccessibility(&moved);
}

// Both ends are clamped, so callers may pass offsets beyond the text. The caret may come before
// the anchor; the order is kept, as Shift with a move goes on from the anchor.
void ServerLogView::setSelection(qint64 anchor, qint64 caret) {
    const qint64 size = m_document.size();
    m_anchor = std::clamp<qint64>(anchor, 0, size);
    m_caret = std::clamp<qint64>(caret, 0, size);
    ensureCaretShown();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent selected(this, int(std::min(m_anchor, m_caret)),
                                               int(std::max(m_anchor, m_caret)));
        QAccessible::updateAccessibility(&selected);
        announceCaret();
    }
}

QString ServerLogView::selectedText() const {
    return m_document.text(std::min(m_anchor, m_caret), std::max(m_anchor, m_caret));
}

void ServerLogView::replaceText(qint64 from, qint64 to, const QString& text) {
    scrollToEnd();  // what was appended comes first
    // Callers pass the anchor and the caret as they are, in either order.
    if (from > to) std::swap(from, to);
    QString typed = text;
    // Rows are split at "\n" alone. The pair goes first: a lone "\r" rule applied before it would
    // turn "\r\n" into two breaks.
    typed.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    typed.replace(u'\r', u'\n');
    if (QAccessible::isActive() && from != to) {
        // Sent before the change, while the text to be removed can still be read from the
        // document.
        QAccessibleTextRemoveEvent removed(this, int(from), m_document.text(from, to));
        QAccessible::updateAccessibility(&removed);
    }
    m_document.replace(from, to, typed);
    m_caret = m_anchor = std::min(from, m_document.size()) + typed.size();
    if (QAccessible::isActive() && !typed.isEmpty()) {
        QAccessibleTextInsertEvent inserted(this, int(from), typed);
        QAccessible::updateAccessibility(&inserted);
    }
    // The row count may have changed, and ensureCaretShown() can scroll only within the current
    // range.
    updateScrollBars();
    ensureCaretShown();
    viewport()->update();
    announceCaret();
}

void ServerLogView::ensureCaretShown() {
    scrollToEnd();  // what was appended comes first
    const qint64 row = m_document.rowAt(m_caret);
    QScrollBar* vertical = verticalScrollBar();
    if (row < vertical->value()) {
        vertical->setValue(int(row));
    } else if (row >= vertical->value() + shownRows()) {
        // Makes the caret's row the last whole one: for row 50 with 20 rows shown, the first
        // becomes 31.
        vertical->setValue(int(row - shownRows() + 1));
    }
    QTextLayout layout;
    layoutRow(layout, m_document.rowText(row));
    const int x = int(layout.lineAt(0).cursorToX(int(m_caret - m_document.rowStart(row))));
    // The caret's row may be wider than those painted so far. The range must take it in before the
    // horizontal value is set below, or that value would be cut short.
    m_widest = std::max(m_widest, int(layout.lineAt(0).naturalTextWidth()));
    updateScrollBars();
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width() - 2 * kMargin;
    if (x < horizontal->value()) {
        // Leaving a third of the width beyond the caret avoids scrolling at each further step.
        // With a width of 600, a caret at 900 and the bar at 0, the other branch scrolls to 500,
        // so the caret stands at 400.
        horizontal->setValue(std::max(x - width / 3, 0));
    } else if (x > horizontal->value() + width) {
        horizontal->setValue(x - width * 2 / 3);
    }
}

// The result is in the viewport's coordinates and lies outside it when the row is scrolled away.
QRect ServerLogView::characterRect(qint64 offset) const {
    if (offset < 0 || offset > m_document.size()) return QRect();
    const qint64 row = m_document.rowAt(offset);
    QTextLayout layout;
    const QString text = m_document.rowText(row);
    layoutRow(layout, text);
    const int column = int(offset - m_document.rowStart(row));
    const QTextLine line = layout.lineAt(0);
    const qreal left = line.cursorToX(column);
    // At a row's end there is no next character to measure, so the break gets the average width.
    const qreal right =
        column < text.size() ? line.cursorToX(column + 1) : left + fontMetrics().averageCharWidth();
    const int top = kMargin + int(row - firstShownRow()) * rowHeight();
    const int x = kMargin - horizontalScrollBar()->value();
    return QRect(x + int(left), top, std::max(int(right - left), 1), rowHeight());
}

qint64 ServerLogView::offsetAt(QPoint point) const {
    const qint64 rows = m_document.rowCount();
    // With rows of 20 and row 5 on top, y = 47 gives 5 + 43 / 20 = row 7. Points above or below
    // the box give rows out of view, up to the first or last, which lets a drag scroll.
    const qint64 row =
        std::clamp<qint64>(firstShownRow() + (point.y() - kMargin) / rowHeight(), 0, rows - 1);
    QTextLayout layout;
    layoutRow(layout, m_document.rowText(row));
    const int x = point.x() - kMargin + horizontalScrollBar()->value();
    return m_document.rowStart(row) + layout.lineAt(0).xToCursor(x);
}

void ServerLogView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const qint64 rows = m_document.rowCount();
    const qint64 first = firstShownRow();
    // One row more than fits whole, for the part of a row left at the bottom edge.
    const qint64 last = std::min(rows, first + shownRows() + 1);
    const qint64 selectionStart = std::min(m_anchor, m_caret);
    const qint64 selectionEnd = std::max(m_anchor, m_caret);
    const int x = kMargin - horizontalScrollBar()->value();
    const QPalette& colours = palette();
    int widest = m_widest;
    for (qint64 row = first; row < last; ++row) {
        const QString text = m_document.rowText(row);
        const qint64 start = m_document.rowStart(row);
        const QTextLayout& layout = shownLayout(text);
        const QTextLine line = layout.lineAt(0);
        widest = std::max(widest, int(line.naturalTextWidth()));
        const int top = kMargin + int(row - first) * rowHeight();
        QList<QTextLayout::FormatRange> selections;
        // A row takes part if the selection covers any of its units, its break included.
        if (selectionStart < start + text.size() + 1 && selectionEnd > start) {
            QTextLayout::FormatRange selected;
            selected.start = int(std::max<qint64>(selectionStart - start, 0));
            // For a row of 5 units starting at 10 and a selection from 12 to 20, start is 2 and
            // length 5 - 2 = 3. The break is not in the layout, so it is painted separately below.
            selected.length =
                int(std::min<qint64>(selectionEnd - start, text.size())) - selected.start;
            selected.format.setBackground(colours.brush(QPalette::Highlight));
            selected.format.setForeground(colours.brush(QPalette::HighlightedText));
            selections << selected;
            if (selectionEnd > start + text.size()) {
                // The row's break is selected too.
                const int end = x + int(line.naturalTextWidth());
                painter.fillRect(QRect(end, top, fontMetrics().averageCharWidth(), rowHeight()),
                                 colours.brush(QPalette::Highlight));
            }
        }
        painter.setPen(colours.color(QPalette::Text));
        layout.draw(&painter, QPointF(x, top), selections);
        // The caret may stand after the last character. The next row starts one unit further on,
        // past the break, so no two rows draw it.
        if (hasFocus() && m_caret >= start && m_caret <= start + text.size()) {
            layout.drawCursor(&painter, QPointF(x, top), int(m_caret - start), 1);
        }
    }
    // Keeps the layouts used in this painting for the next one and lets go of the rest, so the
    // store never outgrows what was last painted.
    m_painted.swap(m_painting);
    m_painting.clear();
    if (hasFocus()) {
        // The window's focus ring lies outside a control, and the box is as
        // wide as the window: the box rings itself, inside its edge.
        const QColor ring = colours.color(QPalette::Active, QPalette::Highlight);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
    }
    if (widest > m_widest) {
        // The range grows once the painting is done.
        m_widest = widest;
        QMetaObject::invokeMethod(
            this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
    }
}

// Looks among the layouts of this painting, then those of the last, and lays the text out only if
// neither has it. Rows with equal text share one layout, and scrolling by a row needs few new
// ones.
const QTextLayout& ServerLogView::shownLayout(const QString& text) {
    std::shared_ptr<QTextLayout>& layout = m_painting[text];
    if (!layout) {
        layout = m_painted.value(text);
        if (!layout) {
            layout = std::make_shared<QTextLayout>();
            layoutRow(*layout, text);
        }
    }
    return *layout;
}

void ServerLogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Must be read before the range changes. With 100 rows at value 80, shrinking from 20 shown
    // rows to 10 moves the maximum to 90; without the step below the last ten rows would drop out
    // of view.
    const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    updateScrollBars();
    if (atEnd) verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// The vertical distance is in rows, not pixels, so the picture cannot simply be shifted by it.
void ServerLogView::scrollContentsBy(int, int) { viewport()->update(); }

// With select the anchor stays, so the selection stretches to the new place; otherwise both ends
// meet there.
void ServerLogView::moveCaret(qint64 to, bool select) { setSelection(select ? m_anchor : to, to); }

qint64 ServerLogView::verticalMove(qint64 rows) const {
    const qint64 row = m_document.rowAt(m_caret);
    const qint64 target = std::clamp<qint64>(row + rows, 0, m_document.rowCount() - 1);
    // There is no row further on: moving up goes to the start of the first row, moving down leaves
    // the caret in place.
    if (target == row) return rows < 0 ? m_document.rowStart(row) : m_caret;
    QTextLayout from;
    layoutRow(from, m_document.rowText(row));
    // The column is carried over as a pixel position, because the same index can lie elsewhere in
    // a row with other characters.
    const qreal x = from.lineAt(0).cursorToX(int(m_caret - m_document.rowStart(row)));
    QTextLayout to;
    layoutRow(to, m_document.rowText(target));
    return m_document.rowStart(target) + to.lineAt(0).xToCursor(x);
}

// Steps by the layout's cursor positions and not by units, so a character made of two units is
// never cut in half.
qint64 ServerLogView::nextPosition(qint64 from, bool forward, bool word) const {
    const qint64 row = m_document.rowAt(from);
    const qint64 start = m_document.rowStart(row);
    const QString text = m_document.rowText(row);
    const int column = int(from - start);
    // Across a row's end: the break is one character.
    if (forward && column >= text.size()) return std::min(from + 1, m_document.size());
    if (!forward && column == 0) return std::max<qint64>(from - 1, 0);
    QTextLayout layout;
    layoutRow(layout, text);
    const QTextLayout::CursorMode mode =
        word ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    return start + (forward ? layout.nextCursorPosition(column, mode)
                            : layout.previousCursorPosition(column, mode));
}

void ServerLogView::keyPressEvent(QKeyEvent* event) {
    const bool select = event->modifiers() & Qt::ShiftModifier;
    const bool word = event->modifiers() & Qt::ControlModifier;
    // The standard shortcuts are matched before single keys, since some share a key with them:
    // where Shift+Delete means cut, it must not reach the Delete case.
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::Cut) {
        // The copy comes first, as replaceText() removes the selected text and collapses the
        // selection.
        copy();
        replaceText(m_anchor, m_caret, QString());
    } else if (event == QKeySequence::Paste) {
        paste();
    } else if (event == QKeySequence::SelectAll) {
        setSelection(0, m_document.size());
    } else {
        switch (event->key()) {
            case Qt::Key_Left:
                moveCaret(nextPosition(m_caret, false, word), select);
                break;
            case Qt::Key_Right:
                moveCaret(nextPosition(m_caret, true, word), select);
                break;
            case Qt::Key_Up:
                moveCaret(verticalMove(-1), select);
                break;
            case Qt::Key_Down:
                moveCaret(verticalMove(1), select);
                break;
            case Qt::Key_PageUp:
                // The view scrolls first and the caret follows by as many rows, so it keeps its
                // height on screen: with 20 rows shown, first row 40 and caret row 45 become 20
                // and 25.
                verticalScrollBar()->setValue(verticalScrollBar()->value() - shownRows());
                moveCaret(verticalMove(-shownRows()), select);
                break;
            case Qt::Key_PageDown:
                verticalScrollBar()->setValue(verticalScrollBar()->value() + shownRows());
                moveCaret(verticalMove(shownRows()), select);
                break;
            case Qt::Key_Home:
                moveCaret(word ? 0 : m_document.rowStart(m_document.rowAt(m_caret)), select);
                break;
            case Qt::Key_End:
                moveCaret(word ? m_document.size()
                               : m_document.rowStart(m_document.rowAt(m_caret) + 1) - 1,
                          select);
                break;
            case Qt::Key_Backspace:
                if (m_anchor == m_caret) {
                    replaceText(nextPosition(m_caret, false, word), m_caret, QString());
                } else {
                    replaceText(m_anchor, m_caret, QString());
                }
                break;
            case Qt::Key_Delete:
                if (m_anchor == m_caret) {
                    replaceText(m_caret, nextPosition(m_caret, true, word), QString());
                } else {
                    replaceText(m_anchor, m_caret, QString());
                }
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                replaceText(m_anchor, m_caret, QStringLiteral("\n"));
                break;
            default:
                // Alt and Ctrl with a key are the window's shortcuts, not text.
                if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
                    isTyped(event->text())) {
                    replaceText(m_anchor, m_caret, event->text());
                } else {
                    event->ignore();
                }
                // Returns past the accept() at the end, which would undo the ignore() and keep the
                // key from the window.
                return;
        }
    }
    event->accept();
}

void ServerLogView::mousePressEvent(QMouseEvent* event) {
    // Other buttons leave the selection alone, so a right click can open the menu on it.
    if (event->button() != Qt::LeftButton) return;
    moveCaret(offsetAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ServerLogView::mouseMoveEvent(QMouseEvent* event) {
    // The anchor stays where the press put it, or at the start of a word after a double click.
    if (event->buttons() & Qt::LeftButton) moveCaret(offsetAt(event->position().toPoint()), true);
}

void ServerLogView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const qint64 at = offsetAt(event->position().toPoint());
    const qint64 row = m_document.rowAt(at);
    const qint64 start = m_document.rowStart(row);
    const QString text = m_document.rowText(row);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(int(at - start));
    // In "foo bar" a double click at offset 5 selects 4 to 7. Only the row's own text is searched,
    // so the selection never crosses a break.
    qsizetype begin = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    finder.setPosition(int(at - start));
    qsizetype end = finder.toNextBoundary();
    if (begin < 0) begin = 0;
    // At the row's end there is no next boundary; begin and end are then equal and nothing is
    // selected.
    if (end < 0) end = text.size();
    setSelection(start + begin, start + end);
}

void ServerLogView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The caret and the ring are painted only with the focus, so gaining it needs a repaint, as
    // losing it does.
    viewport()->update();
}

void ServerLogView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ServerLogView::copy() const {
    // Without a selection the clipboard keeps what it holds.
    if (m_anchor != m_caret) QGuiApplication::clipboard()->setText(selectedText());
}

void ServerLogView::paste() {
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard without text, such as one holding a picture, must not delete the selection.
    if (!text.isEmpty()) replaceText(m_anchor, m_caret, text);
}

void ServerLogView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The actions read the selection when chosen, not when the menu opens; only whether copying is
    // enabled is settled beforehand.
    QAction* copyAction = menu.addAction(QStringLiteral("Копировать"), this, [this] { copy(); });
    copyAction->setEnabled(m_anchor != m_caret);
    menu.addAction(QStringLiteral("Вставить"), this, [this] { paste(); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("Выделить всё"), this,
                   [this] { setSelection(0, m_document.size()); });
    // exec() returns once the menu is closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

void ServerLogView::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text enters the document; text still being composed is not shown.
    if (!event->commitString().isEmpty()) replaceText(m_anchor, m_caret, event->commitString());
    event->accept();
}

QVariant ServerLogView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
            return characterRect(m_caret);
        case Qt::ImFont:
            return font();
        case Qt::ImCursorPosition: {
            const qint64 row = m_document.rowAt(m_caret);
            // Counted from the row's start, because the surrounding text given below is that row
            // alone; the two must match.
            return int(m_caret - m_document.rowStart(row));
        }
        case Qt::ImSurroundingText:
            return m_document.rowText(m_document.rowAt(m_caret));
        default:
            return QAbstractScrollArea::inputMethodQuery(query);
    }
}

}  // namespace kormilus::main_window
