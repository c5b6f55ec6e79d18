#include "search/cut_entry_tips.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolTip>

#include "search/entry_display.h"

namespace kormilus::search {

CutEntryTips::CutEntryTips(QAbstractItemView& view) : QObject(&view), m_view(view) {
    view.viewport()->installEventFilter(this);
}

int EntryTextRoom(const QAbstractItemView& view, const QRect& itemRect) {
    // The item's text is drawn inside the focus frame's margin and one pixel
    // more on either side.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return itemRect.intersected(view.viewport()->rect()).width() - 2 * margin;
}

void ShowPlainToolTip(const QPoint& globalPos, const QString& text, QWidget* widget,
                      const QRect& rect) {
    // As rich text of its own making (escaped, in a paragraph) the tooltip
    // shows the text as it is and wraps a long one.
    QToolTip::showText(globalPos, Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), widget,
                       rect);
}

bool CutEntryTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || watched != m_view.viewport()) {
        return QObject::eventFilter(watched, event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_view.indexAt(help->pos());
    // The whole entry, not the beginning that the list shows of a long one.
    QString entry;
    if (index.isValid()) {
        const QVariant whole = index.data(kWholeTextRole);
        entry = (whole.isValid() ? whole : index.data(Qt::DisplayRole)).toString();
    }
    const QRect itemRect = index.isValid() ? m_view.visualRect(index) : QRect();
    const int width =
        entry.size() > kTipCharacters ? 0 : m_view.fontMetrics().horizontalAdvance(entry);
    if (const std::optional<QString> tip =
            CutEntryTip(entry, width, EntryTextRoom(m_view, itemRect))) {
        ShowPlainToolTip(help->globalPos(), *tip, m_view.viewport(), itemRect);
    } else {
        QToolTip::hideText();
    }
    return true;
}

}  // namespace kormilus::search

namespace kormilus::search {

CutComboTips::CutComboTips(QComboBox& box) : QObject(&box), m_box(box) {
    new CutEntryTips(*box.view());
    box.installEventFilter(this);
}

bool CutComboTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || watched != &m_box) {
        return QObject::eventFilter(watched, event);
    }
    const QVariant whole = m_box.currentData(kWholeTextRole);
    const QString entry = whole.isValid() ? whole.toString() : m_box.currentText();
    QStyleOptionComboBox option;
    option.initFrom(&m_box);
    option.editable = m_box.isEditable();
    // The box draws its text one pixel in from either side of the field.
    const int room =
        m_box.style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &m_box)
            .width() -
        2;
    const int width =
        entry.size() > kTipCharacters ? 0 : m_box.fontMetrics().horizontalAdvance(entry);
    const std::optional<QString> tip = CutEntryTip(entry, width, room);
    if (!tip) return QObject::eventFilter(watched, event);  // the box's own tooltip
    const QString own = m_box.toolTip();
    ShowPlainToolTip(static_cast<QHelpEvent*>(event)->globalPos(),
                     own.isEmpty() ? *tip : own + u'\n' + *tip, &m_box);
    return true;
}

}  // namespace kormilus::search
