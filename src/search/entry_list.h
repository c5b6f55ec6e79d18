#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QLabel>
#include <QListView>

class QKeyEvent;
#include <QStringList>
#include <optional>

#include "search/list_search.h"
#include "search/lower_case_index.h"

namespace kormilus::search {

// The entries of a list box: plain texts, kept as one text and lower-cased
// once per fill so that a search keystroke over a large base is one scan. A
// row's string is made when the view or a reader asks for it.
class EntryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The view lays out every row after each fill; this asks the model
    // nothing through virtual calls.
    QModelIndex index(int row, int column = 0,
                      const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replace every entry in one reset: by the entries given, or by the pieces
    // of `text` cut at `separator` (see LowerCaseIndex::assign).
    void setEntries(const QStringList& entries);
    void setEntries(QString text, QStringView separator);
    // Adds entries at the end in one insertion.
    void append(const QStringList& entries);
    const LowerCaseIndex& entries() const { return m_entries; }

private:
    LowerCaseIndex m_entries;
    mutable QHash<int, QString> m_shownLong;  // what long entries show, by row
};

// A single-selection list box over EntryListModel. Its click (Click) is raised
// once for every change of the selected entry, whether the user or the program
// made it. Entries added one by one are collected and handed to the view in
// one batch, before anything reads the list and before the next paint.
class EntryList : public QListView, public SearchList {
    Q_OBJECT
public:
    explicit EntryList(QWidget* parent = nullptr);
    ~EntryList() override;

    QString Tag() const override { return m_tag; }
    void setTag(const QString& tag) override { m_tag = tag; }
    int ListCount() const override;
    QString List(int index) const override;
    int ListIndex() const override;
    void setListIndex(int index) override;
    int findEntry(const QString& lowerText, int from, int step) const override;

    void clear();
    void addItem(const QString& text);
    void setEntries(const QStringList& entries);
    // The pieces of `text` cut at `separator`, as recipes::splitText cuts them.
    void setEntries(QString text, QStringView separator);
    // The text of the selected entry, or the empty text.
    QString text() const;

signals:
    void Click();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;
    // The program's own search replaces the view's type-ahead.
    void keyboardSearch(const QString&) override {}

private:
    void flushPending() const;
    // The view shows a selection in the active highlight only while it has
    // the keyboard focus; the palette's inactive one must differ from it.
    void useDistinctInactiveHighlight();

    EntryListModel* m_model;
    mutable QStringList m_pending;
    QString m_tag;
    int m_selected = -1;
};

// The label that echoes a list's search text; it sizes itself to its caption.
class EchoLabel : public QLabel, public SearchLabel {
    Q_OBJECT
public:
    explicit EchoLabel(QWidget* parent = nullptr);
    QString Tag() const override { return m_tag; }
    void setTag(const QString& tag) override { m_tag = tag; }
    void setCaption(const QString& caption) override;
    QSize sizeHint() const override;

private:
    QString m_tag;
};

// The search's view of the real widgets: the widget that has the focus (the
// one a key or focus event has just been delivered to) and the labels of its
// window, found by object name.
class WidgetSearchWindow : public SearchWindow {
public:
    explicit WidgetSearchWindow(QWidget* focused) : m_focused(focused) {}
    SearchControl* focusedControl() override;
    SearchList* focusedList() override;
    SearchLabel* labelNamed(const QString& name) override;

private:
    QWidget* m_focused;
};

// The character code a key press gives the search: Escape 27, Backspace 8,
// Ctrl+Backspace 127, and a typed character as the character itself (a
// Cyrillic letter arrives as that letter). Our choice: other keys, and
// combinations with Ctrl, Alt or Meta (access keys, shortcuts), give nothing
// and are left to the list box.
std::optional<char16_t> searchCharacter(const QKeyEvent& event);
// The key code a key release gives the search: 38 up, 40 down, else 0.
int searchKeyCode(const QKeyEvent& event);

}  // namespace kormilus::search
