#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

class QAbstractItemView;
class QComboBox;
class QWidget;

namespace kormilus::search {

// Gives every entry that a view cuts at its edge the whole text as its
// tooltip; an entry that fits has none. Owned by the view.
class CutEntryTips : public QObject {
public:
    explicit CutEntryTips(QAbstractItemView& view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView& m_view;
};

// The same for a combo box: the entries of its list, and its own text when the
// box cuts it; the box's own tooltip then comes first, the whole text below.
// Owned by the box.
class CutComboTips : public QObject {
public:
    explicit CutComboTips(QComboBox& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox& m_box;
};

// The room a view gives the text of the entry shown in `itemRect`: the part of
// the rect inside the viewport, less the margins the item's text is drawn in.
int EntryTextRoom(const QAbstractItemView& view, const QRect& itemRect);

// Shows `text` as a tooltip exactly as it stands: texts from the server can
// look like markup ("<b>Борщ</b>") and must not be read as such.
void ShowPlainToolTip(const QPoint& globalPos, const QString& text, QWidget* widget,
                      const QRect& rect = {});

}  // namespace kormilus::search
