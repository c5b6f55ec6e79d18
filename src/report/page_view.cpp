#include "report/page_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace kormilus::report {
namespace {

// The page as assistive technology sees it: a read-only document whose text
// is the report's lines.
class PageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PageAccessible(PageView* page) : QAccessibleWidget(page, QAccessible::Document) {}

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

    // QAccessibleTextInterface: the text, no selection, no caret of its own.
    QString text(int startOffset, int endOffset) const override {
        const QString& all = page().text();
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset =
            endOffset < 0 ? int(all.size()) : qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    using QAccessibleWidget::text;
    int characterCount() const override { return int(page().text().size()); }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    const PageView& page() const { return *static_cast<const PageView*>(widget()); }
};

QAccessibleInterface* pageFactory(const QString&, QObject* object) {
    if (auto* page = dynamic_cast<PageView*>(object)) return new PageAccessible(page);
    return nullptr;
}

}  // namespace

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

void PageView::setTextLines(const QStringList& lines) { m_text = lines.join(u'\n'); }

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawPicture(0, 0, m_page);
}

}  // namespace kormilus::report
