#pragma once

#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <functional>

#include "calorie/norms.h"
#include "recipes/recipe_lists.h"
#include "search/entry_list.h"

// The calorie window's controls as the cores see them.
namespace kormilus::calorie {

// lBases and lDishes for the list fills.
class EntryListBox : public recipes::ListBox {
public:
    explicit EntryListBox(search::EntryList& list) : m_list(list) {}
    void clear() override { m_list.clear(); }
    void addItem(const QString& text) override { m_list.addItem(text); }
    void setItems(const QString& text, QStringView separator) override {
        m_list.setEntries(text, separator);
    }
    int count() const override { return m_list.ListCount(); }
    void selectIndex(int i) override;
    void setEnabled(bool enabled) override { m_list.setEnabled(enabled); }
    void repaint() override;

private:
    search::EntryList& m_list;
};

// cKFA and cVozr. The click (selection change) of the box runs onClick once
// per change, by the user or by selectIndex; filling the box raises none, so
// that the toolkit making the first entry current by itself asks for nothing.
// The box shows the beginning of a long entry (link::shownText) and keeps the
// whole text as the entry's data: itemText and wholeCurrentText give it back
// for the comparisons of the norms.
class ComboBoxAdapter : public ComboBox {
public:
    ComboBoxAdapter(QComboBox& box, std::function<void()> onClick);
    ~ComboBoxAdapter() override;
    ComboBoxAdapter(const ComboBoxAdapter&) = delete;
    ComboBoxAdapter& operator=(const ComboBoxAdapter&) = delete;
    void clear() override;
    void addItem(const QString& text) override;
    int count() const override { return m_box.count(); }
    QString itemText(int i) const override { return m_box.itemData(i).toString(); }
    void selectIndex(int i) override;

private:
    QComboBox& m_box;
    std::function<void()> m_onClick;
    QMetaObject::Connection m_click;
};

// The whole text of the selected entry of a box filled by ComboBoxAdapter; the
// empty text when nothing is selected.
QString wholeCurrentText(const QComboBox& box);

// A label that sizes itself to its caption (lKFA, lVozr, lOut), one line high.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    QSize sizeHint() const override;
};

// The calorie window's own icon: a plate with a figure of energy on it.
QIcon calorieWindowIcon();

}  // namespace kormilus::calorie
