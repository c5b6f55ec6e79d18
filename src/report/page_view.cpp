#include "report/page_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include "link/base/qt_accessibility.h"
#include "report/picture_surface.h"

namespace kormilus::report {
namespace {

// The page as assistive technology sees it: a read-only document whose text
// is the report's lines.
class PageAccessible : public QAccessibleWidget, public link::ReadOnlyAccessibleText {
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

    using QAccessibleWidget::text;
    using ReadOnlyAccessibleText::text;
    QString wholeText() const override { return page().text(); }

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
    painter.fillRect(rect(), kPageSheet);
    painter.setPen(kPageInk);
    painter.drawPicture(0, 0, m_page);
}

}  // namespace kormilus::report
