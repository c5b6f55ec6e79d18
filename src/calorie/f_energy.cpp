#include "calorie/f_energy.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cmath>

#include "base/access_keys.h"
#include "base/qt_access_keys.h"
#include "base/qt_accessibility.h"
#include "base/qt_work_area.h"
#include "base/shown_text.h"
#include "calorie/energy_rules.h"
#include "calorie/frame_extents.h"
#include "calorie/norms.h"
#include "recipes/qt_numeric_box.h"
#include "search/cut_entry_tips.h"
#include "search/list_search.h"

namespace kormilus::calorie {
namespace {

const QString kCaption = QStringLiteral("Запрос калорийности с сервера");
// Heard after «Очистить»: the report has nothing to show it.
const QString kReportCleared = QStringLiteral("Отчет очищен");
// The frame and title bar we count into the outer size while the window
// system reports none (not yet shown, offscreen, no window manager): a common
// frame of 4 pixels a side and a 23-pixel title bar.
constexpr int kAssumedFrameWidth = 8;
constexpr int kAssumedFrameHeight = 31;

template <typename Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

fEnergy::Busy::Busy(fEnergy& window) : m_window(window) { ++m_window.m_busy; }

fEnergy::Busy::~Busy() {
    if (--m_window.m_busy == 0 && m_window.m_unloaded) {
        m_window.deleteLater();
    }
}

fEnergy::fEnergy(EnergyServices services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_ui(createControls(this)),
      m_lBasesBox(*m_ui.lBases),
      m_lDishesBox(*m_ui.lDishes),
      m_cKFABox(*m_ui.cKFA, [this] { Form_Vozr(); }),
      m_cVozrBox(*m_ui.cVozr, nullptr) {
    setObjectName(QStringLiteral("fEnergy"));
    setWindowTitle(kCaption);
    setWindowIcon(calorieWindowIcon());
    base::presentAsFrame(this);
    base::offerTrayMenuKeys(this);
    m_grid = {float(base::twipsPerPixel(logicalDpiX())), float(base::twipsPerPixel(logicalDpiY()))};
    for (const auto& [place, widget] : bindings()) {
        widget->setGeometry(toPixels(kDesignLayout.*place));
    }
    resize(base::pixelsOnGrid(kDesignWindowWidth, m_grid.x) - kAssumedFrameWidth,
           base::pixelsOnGrid(kDesignWindowHeight, m_grid.y) - kAssumedFrameHeight);
    m_frameExtents = new FrameExtents(*this);
    new base::WorkAreaKeeper(*this);
    connect(m_frameExtents, &FrameExtents::changed, this, [this] {
        if (!m_programEnding && !m_unloaded) followFrame();
    });
    connectControls();
    base::addOtherGroupAccessKeys(this);
    base::markFocusedControls(this);
    Form_Load();
}

fEnergy::~fEnergy() {
    // The controls go after the members they report to: from here on they
    // raise nothing.
    for (const auto& [place, widget] : bindings()) {
        widget->removeEventFilter(this);
        widget->disconnect(this);
    }
}

fEnergy::Controls fEnergy::createControls(QWidget* window) {
    Controls c{};
    // Created in the order of the keyboard's Tab chain: the lists first.
    c.lBases = named(new search::EntryList(window), "lBases");
    c.lBases->setTag(QStringLiteral("lFindBB"));
    c.lDishes = named(new search::EntryList(window), "lDishes");
    c.lDishes->setTag(QStringLiteral("lFindD"));
    c.cMan = named(new QCheckBox(QStringLiteral("&М"), window), "cMan");
    c.cMan->setToolTip(QStringLiteral("Мужчины"));
    c.cMan->setChecked(true);
    c.cGirl = named(new QCheckBox(QStringLiteral("&Ж"), window), "cGirl");
    c.cGirl->setToolTip(QStringLiteral("Женщины"));
    c.lKFA = named(new CaptionLabel(QStringLiteral("&КФА"), window), "lKFA");
    c.cKFA = named(new QComboBox(window), "cKFA");
    c.cKFA->setToolTip(QStringLiteral("Коэффициент физической активности"));
    c.lKFA->setBuddy(c.cKFA);
    c.lVozr = named(new CaptionLabel(QStringLiteral("&Возраст"), window), "lVozr");
    c.cVozr = named(new QComboBox(window), "cVozr");
    c.cVozr->setToolTip(QStringLiteral("Возраст"));
    c.lVozr->setBuddy(c.cVozr);
    const QString blanks(26, u' ');
    c.lFindBB = named(new search::EchoLabel(window), "lFindBB");
    c.lFindBB->setCaption(blanks);
    c.lFindD = named(new search::EchoLabel(window), "lFindD");
    c.lFindD->setCaption(blanks);
    c.lOut = named(new CaptionLabel(QStringLiteral("В&ыход"), window), "lOut");
    c.tOut = named(new QLineEdit(window), "tOut");
    c.lOut->setBuddy(c.tOut);
    recipes::makeNumericBox(c.tOut, true);
    c.cClear = named(new QPushButton(QStringLiteral("&Х"), window), "cClear");
    c.cClear->setAccessibleDescription(QStringLiteral("Вернуть собственный выход блюда"));
    c.lHS = named(new QLabel(window), "lHS");
    c.lHS->setTextFormat(Qt::PlainText);
    c.lHS->setFrameStyle(QFrame::Box | QFrame::Plain);
    c.lHS->setWordWrap(true);
    c.lHS->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.cAdd = named(new QPushButton(QStringLiteral("&Добавить"), window), "cAdd");
    c.cClearall = named(new QPushButton(QStringLiteral("&Очистить"), window), "cClearall");
    c.cPrint = named(new QPushButton(QStringLiteral("&Печать"), window), "cPrint");
    for (QPushButton* button : {c.cClear, c.cAdd, c.cClearall, c.cPrint}) {
        button->setAutoDefault(false);
    }
    // Assistive technology names a control as a sighted user reads it: by the
    // caption beside it; the lists have none and get a short name.
    c.lBases->setAccessibleName(QStringLiteral("Базы рецептур"));
    c.lDishes->setAccessibleName(QStringLiteral("Блюда"));
    base::nameComboBox(c.cKFA, base::CaptionText(c.lKFA->text()));
    base::nameComboBox(c.cVozr, base::CaptionText(c.lVozr->text()));
    c.tOut->setAccessibleName(base::CaptionText(c.lOut->text()));
    for (QComboBox* box : {c.cKFA, c.cVozr}) {
        new search::CutComboTips(*box);
    }
    return c;
}

std::array<std::pair<base::TwipsRectF CalorieLayout::*, QWidget*>, 17> fEnergy::bindings() const {
    return {{
        {&CalorieLayout::lBases, m_ui.lBases},
        {&CalorieLayout::lDishes, m_ui.lDishes},
        {&CalorieLayout::cMan, m_ui.cMan},
        {&CalorieLayout::cGirl, m_ui.cGirl},
        {&CalorieLayout::lKFA, m_ui.lKFA},
        {&CalorieLayout::cKFA, m_ui.cKFA},
        {&CalorieLayout::lVozr, m_ui.lVozr},
        {&CalorieLayout::cVozr, m_ui.cVozr},
        {&CalorieLayout::lFindBB, m_ui.lFindBB},
        {&CalorieLayout::lFindD, m_ui.lFindD},
        {&CalorieLayout::lOut, m_ui.lOut},
        {&CalorieLayout::tOut, m_ui.tOut},
        {&CalorieLayout::cClear, m_ui.cClear},
        {&CalorieLayout::lHS, m_ui.lHS},
        {&CalorieLayout::cAdd, m_ui.cAdd},
        {&CalorieLayout::cClearall, m_ui.cClearall},
        {&CalorieLayout::cPrint, m_ui.cPrint},
    }};
}

void fEnergy::connectControls() {
    auto busy = [this](void (fEnergy::*handler)()) {
        return [this, handler] {
            const Busy busy(*this);
            (this->*handler)();
        };
    };
    connect(m_ui.lBases, &search::EntryList::Click, this, busy(&fEnergy::lBases_Click));
    connect(m_ui.lDishes, &search::EntryList::Click, this, busy(&fEnergy::lDishes_Click));
    // clicked comes from the user (mouse, space, access key), never from setChecked.
    connect(m_ui.cMan, &QCheckBox::clicked, this, busy(&fEnergy::cMan_Click));
    connect(m_ui.cGirl, &QCheckBox::clicked, this, busy(&fEnergy::cGirl_Click));
    // textChanged comes for every change, typed or set, and never for setting
    // the text the box already holds: ShowComposition's nesting ends on that.
    connect(m_ui.tOut, &QLineEdit::textChanged, this, busy(&fEnergy::tOut_Change));
    connect(m_ui.tOut, &QLineEdit::returnPressed, this, busy(&fEnergy::addAndBackToBases));
    connect(m_ui.cAdd, &QPushButton::clicked, this, [this] {
        const Busy busy(*this);
        recipes::cAdd_Click(m_services.currentComposition, *this, m_services.reportList,
                            m_services.boxes);
    });
    connect(m_ui.cClear, &QPushButton::clicked, this, [this] {
        const Busy busy(*this);
        recipes::cClear_Click(*this);
    });
    connect(m_ui.cClearall, &QPushButton::clicked, this, [this] {
        const Busy busy(*this);
        recipes::cClearall_Click(*this, m_services.reportList);
        base::announce(this, kReportCleared);
    });
    connect(m_ui.cPrint, &QPushButton::clicked, this, [this] {
        const Busy busy(*this);
        if (m_services.openPreview) m_services.openPreview();
    });
    for (search::EntryList* list : {m_ui.lBases, m_ui.lDishes}) {
        list->installEventFilter(this);
    }
}

void fEnergy::Form_Load() {
    const Busy busy(*this);
    switch (LoadWindowState()) {
        case WindowState::Normal:
            setWindowState(Qt::WindowNoState);
            break;
        case WindowState::Minimized:
            setWindowState(Qt::WindowMinimized);
            break;
        case WindowState::Maximized:
            setWindowState(Qt::WindowMaximized);
            break;
    }
    m_services.reportList.reset();  // the caption of cAdd stays as designed
    Get_Font();
    cMan_Click();
}

void fEnergy::Get_Font() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(LoadFontSize());
    for (const auto& [place, widget] : bindings()) {
        widget->setFont(font);
    }
    // Labels size themselves to their captions; combo boxes take their height
    // from their font.
    for (QLabel* label : {static_cast<QLabel*>(m_ui.lKFA), static_cast<QLabel*>(m_ui.lVozr),
                          static_cast<QLabel*>(m_ui.lOut), static_cast<QLabel*>(m_ui.lFindBB),
                          static_cast<QLabel*>(m_ui.lFindD)}) {
        label->resize(label->sizeHint());
    }
    for (QComboBox* box : {m_ui.cKFA, m_ui.cVozr}) {
        box->resize(box->width(), box->sizeHint().height());
    }
}

void fEnergy::Zapros_Fiz() {
    calorie::Zapros_Fiz(m_ui.cMan->isChecked(), m_ui.cGirl->isChecked(), m_services.sender,
                        m_services.log);
}

void fEnergy::form_fiz_Norm() {
    const Busy busy(*this);
    calorie::form_fiz_Norm(sNorm, m_cKFABox, m_services.boxes);
}

// The norms are compared with the whole texts of the entries, not with the
// beginnings that a long entry shows.
void fEnergy::Form_Vozr() { calorie::Form_Vozr(sNorm, wholeCurrentText(*m_ui.cKFA), m_cVozrBox); }

QString fEnergy::GetFullGroup() const {
    return calorie::GetFullGroup(sNorm, m_ui.cMan->isChecked(), m_ui.cGirl->isChecked(),
                                 wholeCurrentText(*m_ui.cKFA), wholeCurrentText(*m_ui.cVozr));
}

double fEnergy::GetFizEnergy() const {
    return calorie::GetFizEnergy(sNorm, wholeCurrentText(*m_ui.cKFA),
                                 wholeCurrentText(*m_ui.cVozr));
}

void fEnergy::showWindow() {
    if (!isVisible()) show();
}

void fEnergy::focusWindow() {
    raise();
    activateWindow();
}

QString fEnergy::tOutText() const { return m_ui.tOut->text(); }

void fEnergy::setTOutText(const QString& text) { m_ui.tOut->setText(text); }

void fEnergy::focusTOut() { m_ui.tOut->setFocus(Qt::OtherFocusReason); }

void fEnergy::setLHSCaption(const QString& caption) {
    const QString shown = base::shownText(caption);
    if (shown == m_ui.lHS->text()) return;
    m_ui.lHS->setText(shown);
    // The figures are read with the portion box when it takes the focus, and
    // heard as they change while the user types a portion or picks a dish.
    m_ui.tOut->setAccessibleDescription(shown);
    if (m_ui.tOut->hasFocus() || m_ui.lDishes->hasFocus()) base::announce(this, shown);
}

void fEnergy::setCAddCaption(const QString& caption) {
    if (caption == m_ui.cAdd->text()) return;
    m_ui.cAdd->setText(caption);
    // The count of dishes in the report is the one sign that a dish went in;
    // the plain caption comes back with «Очистить», which says so itself.
    if (caption != recipes::kCaptionAdd) base::announce(this, base::CaptionText(caption));
}

void fEnergy::cMan_Click() {
    const SexBoxes boxes = calorie::cMan_Click(m_ui.cMan->isChecked());
    m_ui.cMan->setChecked(boxes.man);
    m_ui.cGirl->setChecked(boxes.girl);
    Zapros_Fiz();
}

void fEnergy::cGirl_Click() {
    const SexBoxes boxes = calorie::cGirl_Click(m_ui.cGirl->isChecked());
    m_ui.cMan->setChecked(boxes.man);
    m_ui.cGirl->setChecked(boxes.girl);
    Zapros_Fiz();
}

void fEnergy::lBases_Click() {
    // The list raises no click for losing its selection (it is only emptied
    // with the whole list), so there is always a base here.
    if (m_ui.lBases->ListIndex() < 0) return;
    calorie::lBases_Click(m_ui.lBases->text(), m_services.sender);
}

void fEnergy::lDishes_Click() {
    if (m_ui.lDishes->ListIndex() < 0) return;
    calorie::lDishes_Click(m_ui.lBases->ListIndex() >= 0, m_ui.lBases->text(), m_ui.lDishes->text(),
                           m_services.sender, m_services.boxes);
}

void fEnergy::tOut_Change() {
    recipes::ShowComposition(m_services.currentComposition, false, *this, m_services.boxes);
}

void fEnergy::addAndBackToBases() {
    recipes::cAdd_Click(m_services.currentComposition, *this, m_services.reportList,
                        m_services.boxes);
    if (!m_unloaded) m_ui.lBases->setFocus(Qt::OtherFocusReason);
}

bool fEnergy::listKeyPress(search::EntryList& list, QKeyEvent& event) {
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        if (&list == m_ui.lBases) {
            m_ui.lDishes->setFocus(Qt::OtherFocusReason);
        } else {
            addAndBackToBases();
        }
        return true;
    }
    const std::optional<char16_t> character = search::searchCharacter(event);
    if (!character) return false;  // arrows, paging and the like: the list's own
    char16_t key = *character;
    QString labelName;
    search::WidgetSearchWindow focus(&list);
    search::FindKeyPress(focus, key, labelName);
    return key == 0;
}

bool fEnergy::eventFilter(QObject* watched, QEvent* event) {
    search::EntryList* list = watched == m_ui.lBases    ? m_ui.lBases
                              : watched == m_ui.lDishes ? m_ui.lDishes
                                                        : nullptr;
    if (list == nullptr) return QWidget::eventFilter(watched, event);
    const Busy busy(*this);
    QString labelName;
    search::WidgetSearchWindow focus(list);
    switch (event->type()) {
        case QEvent::KeyPress:
            return listKeyPress(*list, *static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            search::FindKeyUp(focus, search::searchKeyCode(*static_cast<QKeyEvent*>(event)),
                              labelName);
            break;
        case QEvent::FocusIn:
            search::FindGotFocus(focus, labelName);
            base::announceCurrentEntry(list);
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<QSize> fEnergy::realFrame() const {
    if (const std::optional<QSize> announced = m_frameExtents->frame()) {
        const double ratio = devicePixelRatioF();
        return QSize(int(std::lround(announced->width() / ratio)),
                     int(std::lround(announced->height() / ratio)));
    }
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0) return std::nullopt;
    return frame;
}

QSize fEnergy::frameSizePixels() const {
    return realFrame().value_or(QSize(kAssumedFrameWidth, kAssumedFrameHeight));
}

void fEnergy::followFrame() {
    const std::optional<QSize> real = realFrame();
    const QSize frame = real.value_or(QSize(kAssumedFrameWidth, kAssumedFrameHeight));
    if (frame == m_layoutFrame) return;
    // The first real frame: the window opens at its designed outer size. Later
    // changes (maximized without borders, a new theme) keep the client size.
    if (!m_framed && real && windowState() == Qt::WindowNoState) {
        m_framed = true;
        const QSize outer(base::pixelsOnGrid(kDesignWindowWidth, m_grid.x),
                          base::pixelsOnGrid(kDesignWindowHeight, m_grid.y));
        if (size() != outer - frame) resize(outer - frame);
    }
    applyLayout();
}

QRect fEnergy::toPixels(const base::TwipsRectF& r) const { return base::pixelsOnGrid(r, m_grid); }

base::TwipsRectF fEnergy::toTwips(const QRect& r) const { return base::twipsOnGrid(r, m_grid); }

void fEnergy::applyLayout() {
    CalorieLayout current;
    for (const auto& [place, widget] : bindings()) {
        current.*place = toTwips(widget->geometry());
    }
    m_layoutFrame = frameSizePixels();
    const QSize outer = size() + m_layoutFrame;
    const CalorieLayout next =
        LayOutCalorieWindow(outer.width() * m_grid.x, outer.height() * m_grid.y, current, m_grid);
    for (const auto& [place, widget] : bindings()) {
        if (!(next.*place == current.*place)) widget->setGeometry(toPixels(next.*place));
    }
}

void fEnergy::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

bool fEnergy::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The rules read the outer size, and the window manager frames the window
    // only after it is first shown, and frames it anew when it is maximized or
    // restored; the size may arrive before the frame that goes with it. Each of
    // these events may be the first to see the new frame: lay out again then.
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            m_frameExtents->refresh();  // may lay out through changed()
            [[fallthrough]];
        case QEvent::Move:
        case QEvent::WindowStateChange:
        case QEvent::ActivationChange:
        case QEvent::UpdateRequest:
            if (!m_programEnding && !m_unloaded) followFrame();
            break;
        default:
            break;
    }
    return handled;
}

void fEnergy::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_programEnding || m_unloaded) return;
    const Busy busy(*this);
    if (fEnergy_Unload(m_services.boxes, m_services.mainWindow)) {
        m_programEnding = true;
        return;
    }
    // Only this window closes; it is deleted once nothing uses it any more.
    m_unloaded = true;
    emit unloaded();
}

}  // namespace kormilus::calorie
