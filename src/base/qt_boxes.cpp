#include "base/qt_boxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStyle>

#include "base/qt_access_keys.h"
#include "base/shown_text.h"

namespace kormilus::base {
namespace {

// A window a box can stand on: shown, not minimized (a window manager hides
// the boxes of a minimized window with it), and a window of its own rather
// than a menu or a tooltip.
bool canCarryBox(const QWidget* window) {
    if (window == nullptr || !window->isWindow() || !window->isVisible() || window->isMinimized()) {
        return false;
    }
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

// The title bar's own room beside the title: the window's icon and its
// buttons, and on desktops that centre the title the same again on the other
// side. Measured in lines of the application's font, so it grows with it.
constexpr int kTitleBarReserveLines = 8;

// The text of a box takes at most the screen's height less this many lines
// of its font: the title bar, the margins and the buttons keep their room.
constexpr int kBoxChromeLines = 12;

// A box with no window to stand on stays above all windows, the program's
// among them (a reply may open the calorie window while it is open).
void standAbove(QWidget& box, QWidget* parent) {
    if (parent == nullptr) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// A box belongs to its window and goes with it, should the window be deleted
// while the box is open (exec then returns Rejected): so a box lives on the
// heap, and runs here while it is still there.
template <typename Dialog>
int runBox(Dialog* box) {
    const QPointer<Dialog> guard(box);
    const int result = box->exec();
    delete guard.data();
    return result;
}

// The screen the box opens on.
QScreen* screenOf(const QWidget* parent) {
    if (parent != nullptr && parent->screen() != nullptr) return parent->screen();
    return QGuiApplication::primaryScreen();
}

// A text taller than the screen goes into a scrolling area of the box, as wide
// as the text (at most as wide as the box ever grows) and as high as the
// screen leaves room for, so every line of it can be scrolled to.
void scrollIfTaller(QMessageBox& box, const QString& text, const QScreen* screen) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (label == nullptr || grid == nullptr || screen == nullptr) return;
    const QRect available = screen->availableGeometry();
    const QFontMetrics metrics(label->font());
    const int room = std::max(available.height() / 2,
                              available.height() - kBoxChromeLines * metrics.lineSpacing());
    // The box wraps its text at about half the screen's width.
    const int wrapWidth = std::min(available.width() / 2, 500);
    const int naturalWidth =
        metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, text).width();
    const int width = std::min(naturalWidth, wrapWidth);
    const int height =
        metrics.boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, text).height();
    if (height <= room) return;

    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(label);
    auto* area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("boxTextArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(label);
    area->viewport()->setBackgroundRole(QPalette::Window);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    area->setMinimumSize(width + bar + 2 * metrics.averageCharWidth(), room);
    grid->addWidget(area, row, column, rowSpan, columnSpan);
}

// Room for the title in the window manager's title bar: a window manager cuts
// a title that is wider than the box («Серве… ептур»).
int titleWidth(const QString& title, const QScreen* screen) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(title) + kTitleBarReserveLines * metrics.height();
    return screen != nullptr ? std::min(width, screen->availableGeometry().width()) : width;
}

void keepTitleWhole(QMessageBox& box, const QString& title, const QScreen* screen) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    grid->addItem(
        new QSpacerItem(titleWidth(title, screen), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

QString toDisplayLines(const QString& text) {
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    return lines;
}

QWidget* QtBoxes::boxParent() const {
    // A box asked while another is open stands on that one; else on the
    // window the user works in; else on the main window or any other window
    // of the program that is shown.
    if (QWidget* modal = QApplication::activeModalWidget(); canCarryBox(modal)) return modal;
    if (QWidget* active = QApplication::activeWindow(); canCarryBox(active)) return active;
    if (canCarryBox(m_parent)) return m_parent;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (canCarryBox(window)) return window;
    }
    return nullptr;
}

BoxAnswer QtBoxes::message(const QString& text, BoxIcon icon, BoxButtons buttons,
                           const QString& title) {
    QWidget* parent = boxParent();
    auto* box = new QMessageBox(parent);
    standAbove(*box, parent);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(title);
    // A box lays out its whole text: of a huge one it shows the beginning.
    const QString shown = toDisplayLines(shownText(text, kNoLineBound));
    box->setText(shown);
    switch (icon) {
        case BoxIcon::None:
            box->setIcon(QMessageBox::NoIcon);
            break;
        case BoxIcon::Information:
            box->setIcon(QMessageBox::Information);
            break;
        case BoxIcon::Question:
            box->setIcon(QMessageBox::Question);
            break;
        case BoxIcon::Error:
            box->setIcon(QMessageBox::Critical);
            break;
    }
    if (buttons == BoxButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    const QScreen* screen = screenOf(parent);
    scrollIfTaller(*box, shown, screen);
    keepTitleWhole(*box, title, screen);
    addOtherGroupAccessKeys(box);
    const int answer = runBox(box);
    if (buttons == BoxButtons::Ok) {
        return BoxAnswer::Ok;
    }
    return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

QString QtBoxes::input(const QString& prompt, const QString& title) {
    QWidget* parent = boxParent();
    auto* dialog = new QInputDialog(parent);
    standAbove(*dialog, parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(prompt);
    dialog->setInputMode(QInputDialog::TextInput);
    // The dialog's layout sets its size, so the title's room goes into it; the
    // dialog builds its layout when it is first asked for a size.
    (void)dialog->minimumSizeHint();
    if (QLayout* layout = dialog->layout()) {
        layout->addItem(new QSpacerItem(titleWidth(title, screenOf(parent)), 0, QSizePolicy::Fixed,
                                        QSizePolicy::Minimum));
    }
    addOtherGroupAccessKeys(dialog);
    QString typed;
    QObject::connect(dialog, &QInputDialog::textValueSelected,
                     [&typed](const QString& text) { typed = text; });
    return runBox(dialog) == QDialog::Accepted ? typed : QString();
}

}  // namespace kormilus::base
