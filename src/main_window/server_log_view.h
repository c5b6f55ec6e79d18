#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <memory>

#include "main_window/server_log.h"
#include "main_window/server_log_document.h"

class QTextLayout;

namespace kormilus::main_window {

// lStatus, the box that shows the server log: a multi-line text box with a
// vertical scroll bar, not locked. It lays out only the rows on screen, each
// on one line (a row wider than the box scrolls sideways: wrapping would make
// every row's height depend on its text, and a million rows could not be
// placed without laying out each), so a log line costs the box nothing until
// it is scrolled to.
//
// The user selects and copies as in any text box, and may type, delete and
// paste (ServerLogDocument). Tab and Shift+Tab move the focus on, as from
// every other control of the window. Assistive technology reads it as an
// editable text of several lines.
class ServerLogView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ServerLogView(const ServerLogText& log, QWidget* parent = nullptr);

    // The log has grown: the caret goes after the last character, which
    // scrolls the box to the end. Many lines appended at once cost the box one
    // update, when the event loop next runs.
    void logAppended();

    // What the box shows, rows joined by "\n".
    QString plainText() const { return m_document.text(0, m_document.size()); }
    const ServerLogDocument& document() const { return m_document; }
    qint64 caret() const { return m_caret; }
    qint64 anchor() const { return m_anchor; }
    void setSelection(qint64 anchor, qint64 caret);
    QString selectedText() const;
    // Puts `text` in place of [from, to), the caret after it.
    void replaceText(qint64 from, qint64 to, const QString& text);
    // The first row on screen.
    qint64 firstShownRow() const;

    // For assistive technology: the box's own pixels of a character, the
    // character at a point of the box (-1 where there is none).
    QRect characterRect(qint64 offset) const;
    qint64 offsetAt(QPoint point) const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int rowHeight() const;
    int shownRows() const;  // rows that fit the box whole
    void layoutRow(QTextLayout& layout, const QString& text) const;
    // The laid-out row, from the rows painted last time when it was among them.
    const QTextLayout& shownLayout(const QString& text);
    void scrollToEnd();
    void updateScrollBars();
    void ensureCaretShown();
    // Moves the caret; with `select` the anchor stays.
    void moveCaret(qint64 to, bool select);
    qint64 verticalMove(qint64 rows) const;
    qint64 nextPosition(qint64 from, bool forward, bool word) const;
    void copy() const;
    void paste();
    void announceCaret();

    ServerLogDocument m_document;
    qint64 m_caret = 0;
    qint64 m_anchor = 0;
    int m_widest = 0;  // pixels of the widest row laid out so far
    bool m_endPending = false;
    qint64 m_appendedFrom = 0;  // where the lines appended since the last turn begin
    int m_rowHeight = 1;
    // Rows painted, by their text: appending a line lays out only the new row.
    QHash<QString, std::shared_ptr<QTextLayout>> m_painted;
    QHash<QString, std::shared_ptr<QTextLayout>> m_painting;
};

}  // namespace kormilus::main_window
