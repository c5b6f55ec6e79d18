/*
 * Connects Qt widgets to the list and combo box interfaces that the calorie code fills, and
 * supplies a caption label and the window icon. The combo adapter blocks signals while it fills
 * the box, so its callback runs only on a selection change or an explicit selectIndex. Each combo
 * entry carries a shortened display text and the whole text as data; comparisons need the latter.
 */
#include "calorie/qt_controls.h"

#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

#include "base/shown_text.h"

namespace kormilus::calorie {

void EntryListBox::selectIndex(int i) {
    // The click must come even when the entry is already the selected one.
    if (m_list.ListIndex() == i) {
        emit m_list.Click();
    } else {
        m_list.setListIndex(i);
    }
}

void EntryListBox::repaint() { m_list.viewport()->update(); }

ComboBoxAdapter::ComboBoxAdapter(QComboBox& box, std::function<void()> onClick)
    : m_box(box), m_onClick(std::move(onClick)) {
    if (m_onClick) {
        // The lambda captures the adapter while the connection is tied to the box, so the handle
        // is kept for the destructor to cut it.
        m_click =
            QObject::connect(&box, &QComboBox::currentIndexChanged, &box, [this] { m_onClick(); });
    }
}

// The box outlives the adapter while the window is torn down.
ComboBoxAdapter::~ComboBoxAdapter() { QObject::disconnect(m_click); }

void ComboBoxAdapter::clear() {
    // Emptying a box changes its current index, which would otherwise run the callback.
    const QSignalBlocker quiet(m_box);
    m_box.clear();
}

void ComboBoxAdapter::addItem(const QString& text) {
    const QSignalBlocker quiet(m_box);
    m_box.addItem(base::shownText(text), text);
}

QString wholeCurrentText(const QComboBox& box) { return box.currentData().toString(); }

void ComboBoxAdapter::selectIndex(int i) {
    // Qt emits no currentIndexChanged for an index already current, as after the first addItem, so
    // the callback is run by hand. The other path reaches it through the signal.
    if (m_box.currentIndex() == i) {
        if (m_onClick) m_onClick();
        return;
    }
    m_box.setCurrentIndex(i);
}

QSize CaptionLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    QString shown = text();
    shown.remove(u'&');  // the access-key marker is drawn as an underline
    return {fontMetrics().horizontalAdvance(shown) + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

QIcon calorieWindowIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        p.setPen(QPen(QColor(90, 90, 90), s / 24));
        p.setBrush(QColor(250, 250, 245));
        p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
        p.setBrush(QColor(230, 120, 30));
        p.drawEllipse(QRectF(s * 0.22, s * 0.22, s * 0.56, s * 0.56));
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setBold(true);
        // Integer division gives 6, 13 and 20 pixels for the three sizes.
        font.setPixelSize(qMax(6, size * 5 / 12));
        p.setFont(font);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("к"));
        // Painting must end before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace kormilus::calorie
