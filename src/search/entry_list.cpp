#include "search/entry_list.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "base/shown_text.h"
#include "search/cut_entry_tips.h"
#include "search/entry_display.h"

namespace kormilus::search {

int EntryListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_entries.count();
}

QModelIndex EntryListModel::index(int row, int column, const QModelIndex& parent) const {
    return row >= 0 && row < m_entries.count() && column == 0 && !parent.isValid()
               ? createIndex(row, column)
               : QModelIndex();
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != kWholeTextRole) || !index.isValid() ||
        index.row() >= m_entries.count()) {
        return QVariant();
    }
    // The view lays out what it shows: of a long entry only its beginning. The
    // search, the selected text, the tooltip and what is sent back use the
    // whole entry.
    const QStringView entry = m_entries.entry(index.row());
    if (role == kWholeTextRole || base::isShownWhole(entry)) return entry.toString();
    // Made once: its note counts the characters of what may be megabytes.
    auto shown = m_shownLong.constFind(index.row());
    if (shown == m_shownLong.constEnd())
        shown = m_shownLong.insert(index.row(), base::shownText(entry.toString()));
    return *shown;
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void EntryListModel::setEntries(const QStringList& entries) {
    beginResetModel();
    m_shownLong.clear();
    m_entries.assign(entries);
    endResetModel();
}

void EntryListModel::setEntries(QString text, QStringView separator) {
    beginResetModel();
    m_shownLong.clear();
    m_entries.assign(std::move(text), separator);
    endResetModel();
}

void EntryListModel::append(const QStringList& entries) {
    if (entries.isEmpty()) {
        return;
    }
    if (m_entries.count() == 0) {
        setEntries(entries);
        return;
    }
    const int first = m_entries.count();
    beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
    m_entries.append(entries);
    endInsertRows();
}

EntryList::EntryList(QWidget* parent) : QListView(parent), m_model(new EntryListModel(this)) {
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every entry has one line of the same font: the view never measures them
    // one by one, which keeps a base of 100 000 dishes quick.
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    // A list box cuts long entries at its edge and has no horizontal scroll
    // bar; with uniform sizes the view would judge the width by the first
    // entry alone and show the bar for some lists only.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new CutEntryTips(*this);
    useDistinctInactiveHighlight();
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList selected = selectionModel()->selectedIndexes();
        const int row = selected.isEmpty() ? -1 : selected.first().row();
        if (row != m_selected) {
            m_selected = row;
            emit Click();
        }
    });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_selected = -1; });
}

// The model and the selection go after the members; they must not report.
EntryList::~EntryList() { selectionModel()->disconnect(this); }

int EntryList::ListCount() const {
    flushPending();
    return m_model->entries().count();
}

QString EntryList::List(int index) const {
    flushPending();
    return index >= 0 && index < m_model->entries().count()
               ? m_model->entries().entry(index).toString()
               : QString();
}

int EntryList::ListIndex() const {
    flushPending();
    return m_selected;
}

void EntryList::setListIndex(int index) {
    flushPending();
    if (index < 0 || index >= m_model->rowCount()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex item = m_model->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    scrollTo(item);
}

int EntryList::findEntry(const QString& lowerText, int from, int step) const {
    flushPending();
    return m_model->entries().find(lowerText, from, step);
}

void EntryList::clear() {
    m_pending.clear();
    m_model->setEntries(QStringList());
}

void EntryList::addItem(const QString& text) {
    if (m_pending.isEmpty()) {
        // Nothing may read the list before the next paint; this hands the batch
        // over even when nothing does.
        QMetaObject::invokeMethod(
            this, [this] { flushPending(); }, Qt::QueuedConnection);
    }
    m_pending << text;
}

void EntryList::setEntries(const QStringList& entries) {
    m_pending.clear();
    m_model->setEntries(entries);
}

void EntryList::setEntries(QString text, QStringView separator) {
    m_pending.clear();
    m_model->setEntries(std::move(text), separator);
}

QString EntryList::text() const { return List(ListIndex()); }

void EntryList::flushPending() const {
    if (m_pending.isEmpty()) {
        return;
    }
    const QStringList batch = std::exchange(m_pending, QStringList());
    m_model->append(batch);
}

void EntryList::paintEvent(QPaintEvent* event) {
    flushPending();
    QListView::paintEvent(event);
}

namespace {

Rgb rgbOf(const QColor& colour) { return {colour.red(), colour.green(), colour.blue()}; }

QColor colourOf(const Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

}  // namespace

void EntryList::useDistinctInactiveHighlight() {
    QPalette colours = palette();
    const auto group = [&colours](QPalette::ColorGroup g) {
        return HighlightColours{rgbOf(colours.color(g, QPalette::Highlight)),
                                rgbOf(colours.color(g, QPalette::HighlightedText))};
    };
    const HighlightColours inactive =
        InactiveHighlight(group(QPalette::Active), group(QPalette::Inactive),
                          rgbOf(colours.color(QPalette::Active, QPalette::Base)),
                          rgbOf(colours.color(QPalette::Active, QPalette::Text)));
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colourOf(inactive.background));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colourOf(inactive.text));
    setPalette(colours);
}

void EntryList::focusInEvent(QFocusEvent* event) {
    // A view that gets the focus with no current entry makes the first entry
    // current by itself. Nothing is selected that way, so no request goes out,
    // but the next arrow key would then skip the first entry: take it back.
    flushPending();
    const bool hadCurrent = currentIndex().isValid();
    QListView::focusInEvent(event);
    if (!hadCurrent && m_selected < 0 && currentIndex().isValid()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

QItemSelectionModel::SelectionFlags EntryList::selectionCommand(const QModelIndex& index,
                                                                const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    // A list box with single selection cannot be emptied by Ctrl+click.
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) {
        return QItemSelectionModel::NoUpdate;
    }
    return command;
}

EchoLabel::EchoLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void EchoLabel::setCaption(const QString& caption) {
    setText(caption);
    resize(sizeHint());
}

QSize EchoLabel::sizeHint() const {
    // Sized to its caption, one line high even when empty.
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(text()) + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom()};
}

SearchControl* WidgetSearchWindow::focusedControl() {
    return dynamic_cast<SearchControl*>(m_focused);
}

SearchList* WidgetSearchWindow::focusedList() { return dynamic_cast<SearchList*>(m_focused); }

SearchLabel* WidgetSearchWindow::labelNamed(const QString& name) {
    if (m_focused == nullptr) {
        return nullptr;
    }
    for (QLabel* label : m_focused->window()->findChildren<QLabel*>(name)) {
        if (auto* echo = dynamic_cast<SearchLabel*>(label)) {
            return echo;
        }
    }
    return nullptr;
}

std::optional<char16_t> searchCharacter(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    switch (event.key()) {
        case Qt::Key_Escape:
            return kKeyEscape;
        case Qt::Key_Backspace:
            return (modifiers & Qt::ControlModifier) ? kKeyCtrlBackspace : kKeyBackspace;
        default:
            break;
    }
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return std::nullopt;
    }
    const QString text = event.text();
    if (text.size() != 1 || text.front().unicode() < 32 || text.front().unicode() == 127) {
        return std::nullopt;
    }
    return text.front().unicode();
}

int searchKeyCode(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Up:
            return kKeyCodeUp;
        case Qt::Key_Down:
            return kKeyCodeDown;
        default:
            return 0;
    }
}

}  // namespace kormilus::search
