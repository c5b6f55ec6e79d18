#include "calorie/f_energy.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

#include "base/settings.h"
#include "calorie/calorie_side.h"
#include "recipes/composition.h"
#include "support/recorders.h"
#include "support/scripted_boxes.h"
#include "support/widgets/fresh_program_state.h"
#include "support/widgets/tooltips.h"

namespace kormilus::calorie {
namespace {

const QString kBorscht = QStringLiteral("10<Sc>5<Sc>20<Sc>10<Str>Борщ<Sc>250");
const QString kNorms = QStringLiteral(
    "1<Sc>Первая группа<Sc>1,4<Sc>18-29<Sc>2800<Str>"
    "2<Sc>Первая группа<Sc>1,4<Sc>30-39<Sc>2700<Str>"
    "3<Sc>Вторая группа<Sc>1,6<Sc>18-29<Sc>3000");

// The calorie side with recording services, its settings and program-wide
// state as at a fresh start.
class EnergyTest : public testing::FreshProgramState {
protected:
    fEnergy& w() { return *side.window(); }
    const fEnergy::Controls& ui() { return side.window()->ui(); }
    // The bases arrive: the window loads and comes up.
    void basesArrive(const QString& payload = QStringLiteral("Первые блюда<EB>Салаты")) {
        side.form_Bases_Bl(payload);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    }
    void focus(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    testing::RecordingSender sender;
    testing::RecordingLog log;
    testing::ScriptedBoxes boxes;
    testing::RecordingMainWindow mainWindow;
    CalorieSide side{{sender, log, boxes, mainWindow}};
};

TEST_F(EnergyTest, FirstLoadAsDesigned) {
    side.receiveNorms(QString());  // any reply that concerns the window loads it
    ASSERT_NE(side.window(), nullptr);
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Запрос калорийности с сервера"));
    EXPECT_FALSE(w().windowIcon().isNull());
    EXPECT_EQ(w().windowState(), Qt::WindowNoState);
    EXPECT_FALSE(w().isVisible()) << "only a filled list shows the window";
    EXPECT_TRUE(ui().cMan->isChecked());
    EXPECT_FALSE(ui().cGirl->isChecked());
    EXPECT_EQ(sender.commands, QStringList{QStringLiteral("$Get_Man_Norm")});
    EXPECT_EQ(
        log.lines,
        QStringList{QStringLiteral("Отправили запрос на физиологические нормы для мужчин...")});
    for (QWidget* control : w().findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QFocusFrame*>(control)) continue;  // the focus mark, no control
        EXPECT_EQ(control->font().pointSizeF(), 24) << qPrintable(control->objectName());
    }
    EXPECT_EQ(ui().cMan->text(), QStringLiteral("&М"));
    EXPECT_EQ(ui().cMan->toolTip(), QStringLiteral("Мужчины"));
    EXPECT_EQ(ui().cGirl->toolTip(), QStringLiteral("Женщины"));
    EXPECT_EQ(ui().cKFA->toolTip(), QStringLiteral("Коэффициент физической активности"));
    EXPECT_EQ(ui().cVozr->toolTip(), QStringLiteral("Возраст"));
    EXPECT_EQ(ui().lBases->Tag(), QStringLiteral("lFindBB"));
    EXPECT_EQ(ui().lDishes->Tag(), QStringLiteral("lFindD"));
    EXPECT_EQ(ui().lFindD->text(), QString(26, u' '));
    EXPECT_EQ(ui().lOut->buddy(), ui().tOut);
    EXPECT_EQ(ui().cAdd->text(), QStringLiteral("&Добавить"));
    EXPECT_EQ(ui().lHS->textFormat(), Qt::PlainText);
}

TEST_F(EnergyTest, LoadAppliesStoredSettingsSoundly) {
    const struct {
        const char* state;
        const char* font;
        Qt::WindowStates windowState;
        double points;
    } cases[] = {
        {"2", "12", Qt::WindowMaximized, 12},
        {"1", "0", Qt::WindowMinimized, 24},
        {"7", "-3", Qt::WindowNoState, 24},
        {"норм", "много", Qt::WindowNoState, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        base::SaveSettingValue(base::kResizeStatusSetting, QString::fromUtf8(c.state));
        base::SaveSettingValue(base::kFontSizeSetting, QString::fromUtf8(c.font));
        CalorieSide fresh({sender, log, boxes, mainWindow});
        const fEnergy& window = fresh.loadWindow();
        EXPECT_EQ(window.windowState(), c.windowState);
        EXPECT_EQ(window.ui().lFindBB->font().pointSizeF(), c.points);
        EXPECT_EQ(window.ui().cPrint->font().pointSizeF(), c.points);
        EXPECT_EQ(window.font().pointSizeF(), QApplication::font().pointSizeF())
            << "the window's own font stays";
    }
}

TEST_F(EnergyTest, BasesArriveFirstBaseAskedWindowShown) {
    basesArrive();
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(ui().lBases->ListCount(), 2);
    EXPECT_EQ(ui().lBases->ListIndex(), 0);
    EXPECT_EQ(sender.commands, (QStringList{QStringLiteral("$Get_Man_Norm"),
                                            QStringLiteral("$GetDishes=Первые блюда")}));
    // The arrow keys ask for every base passed; the list gaining the focus asks nothing.
    focus(ui().lBases);
    QTest::keyClick(ui().lBases, Qt::Key_Down);
    QTest::keyClick(ui().lBases, Qt::Key_Up);
    EXPECT_EQ(sender.commands.mid(2), (QStringList{QStringLiteral("$GetDishes=Салаты"),
                                                   QStringLiteral("$GetDishes=Первые блюда")}));
    // A new base list replaces the old one and asks for its first base once.
    side.form_Bases_Bl(QStringLiteral("Десерты"));
    EXPECT_EQ(sender.commands.last(), QStringLiteral("$GetDishes=Десерты"));
    EXPECT_EQ(sender.commands.size(), 5);
}

TEST_F(EnergyTest, SexBoxesSwitchAndAskForTheirNorms) {
    basesArrive();
    sender.commands.clear();
    QTest::mouseClick(ui().cMan, Qt::LeftButton);
    EXPECT_FALSE(ui().cMan->isChecked());
    EXPECT_TRUE(ui().cGirl->isChecked());
    QTest::mouseClick(ui().cMan, Qt::LeftButton);
    EXPECT_TRUE(ui().cMan->isChecked());
    EXPECT_FALSE(ui().cGirl->isChecked());
    QTest::mouseClick(ui().cMan, Qt::LeftButton);
    QTest::mouseClick(ui().cGirl, Qt::LeftButton);  // the checked one: back to men
    EXPECT_TRUE(ui().cMan->isChecked());
    EXPECT_FALSE(ui().cGirl->isChecked());
    EXPECT_EQ(sender.commands,
              (QStringList{QStringLiteral("$Get_Girl_Norm"), QStringLiteral("$Get_Man_Norm"),
                           QStringLiteral("$Get_Girl_Norm"), QStringLiteral("$Get_Man_Norm")}));
}

TEST_F(EnergyTest, NormsFillCoefficientsAndAgesAndTheGroup) {
    basesArrive();
    side.receiveNorms(kNorms);
    EXPECT_EQ(ui().cKFA->count(), 2);
    EXPECT_EQ(ui().cKFA->currentText(), QStringLiteral("1,4"));
    EXPECT_EQ(ui().cVozr->count(), 2);
    EXPECT_EQ(ui().cVozr->currentText(), QStringLiteral("18-29"));
    EXPECT_EQ(w().GetFullGroup(),
              QStringLiteral("Мужчины Первая группа (1,4), 18-29 лет (2800 ккал)"));
    EXPECT_EQ(w().GetFizEnergy(), 2800);
    ui().cKFA->setCurrentIndex(1);  // the user's choice raises the same handling
    EXPECT_EQ(ui().cVozr->count(), 1);
    EXPECT_EQ(w().GetFizEnergy(), 3000);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EnergyTest, DishWithoutBaseWarnsAndSendsNothing) {
    basesArrive(QString());  // no bases: nothing selected
    side.Fill_Dishes(QStringLiteral("Борщ<BL>Щи"));
    sender.commands.clear();
    focus(ui().lDishes);
    QTest::keyClick(ui().lDishes, Qt::Key_Down);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Необходимо выбрать группу!\r\r\rКод: 0")});
    EXPECT_TRUE(sender.commands.isEmpty());
}

TEST_F(EnergyTest, SearchInTheDishListAsksForWhatItFinds) {
    basesArrive();
    side.Fill_Dishes(QStringLiteral("Борщ<BL>Суп<BL>Кислые щи"));
    sender.commands.clear();
    focus(ui().lDishes);
    EXPECT_EQ(ui().lFindD->text(), QString()) << "gaining the focus clears the echo";
    type(ui().lDishes, QStringLiteral("щи"));
    EXPECT_EQ(ui().lFindD->text(), QStringLiteral("Щи"));
    EXPECT_EQ(ui().lDishes->ListIndex(), 2);
    EXPECT_EQ(sender.commands,
              (QStringList{QStringLiteral("$GetHSDishes=Первые блюда<Str>Борщ"),
                           QStringLiteral("$GetHSDishes=Первые блюда<Str>Кислые щи")}));
    QTest::keyClick(ui().lDishes, Qt::Key_Escape);
    EXPECT_EQ(ui().lDishes->ListIndex(), 0);
    focus(ui().lBases);
    type(ui().lBases, QStringLiteral("сал"));
    EXPECT_EQ(ui().lFindBB->text(), QStringLiteral("Сал"));
    EXPECT_EQ(sender.commands.last(), QStringLiteral("$GetDishes=Салаты"));
    EXPECT_EQ(ui().lFindD->text(), QStringLiteral("")) << "each list has its own echo";
}

TEST_F(EnergyTest, NoDishesDisablesTheList) {
    basesArrive();
    side.Fill_Dishes(QStringLiteral("$no_dishes"));
    EXPECT_FALSE(ui().lDishes->isEnabled());
    EXPECT_EQ(ui().lDishes->List(0), QStringLiteral("База не содержит рецептур"));
    side.Fill_Dishes(QStringLiteral("Борщ"));
    EXPECT_TRUE(ui().lDishes->isEnabled());
}

// Told that a dish reply has begun, the side empties the old list at once (so
// that it does not live beside the new reply's text), asks nothing of the
// server, and loads no window that is not there.
TEST_F(EnergyTest, DishReplyEmptiesTheOldListBeforeItsText) {
    side.dishesReplyBegins();
    EXPECT_EQ(side.window(), nullptr);

    basesArrive();
    side.Fill_Dishes(QStringLiteral("Борщ<BL>Щи"));
    ui().lDishes->setListIndex(1);
    const QStringList sent = sender.commands;
    side.dishesReplyBegins();
    EXPECT_EQ(ui().lDishes->ListCount(), 0);
    EXPECT_EQ(sender.commands, sent);
    EXPECT_TRUE(w().isVisible());

    side.Fill_Dishes(QStringLiteral("Уха"));
    ASSERT_EQ(ui().lDishes->ListCount(), 1);
    EXPECT_EQ(ui().lDishes->List(0), QStringLiteral("Уха"));
    EXPECT_EQ(sender.commands, sent);
}

TEST_F(EnergyTest, PortionBoxFiltersKeysAndScalesTheFigures) {
    basesArrive();
    side.Fill_Dishes(QStringLiteral("Борщ"));
    side.receiveComposition(kBorscht);
    EXPECT_EQ(side.values().CurrentComposition(), kBorscht);
    EXPECT_EQ(ui().tOut->text(), QStringLiteral("250"));
    EXPECT_EQ(ui().lHS->text(),
              QStringLiteral("Белки-10,0г, Жиры-5,0г, Углеводы-30,0г, Калорийность-202ккал"));
    focus(ui().tOut);
    QApplication::processEvents();  // the select-all on focus is queued
    QTest::keyClicks(ui().tOut, QStringLiteral("5x0. 0"));
    QTest::keyClick(ui().tOut, Qt::Key_Escape);
    EXPECT_EQ(ui().tOut->text(), QStringLiteral("500"));
    EXPECT_EQ(ui().lHS->text(),
              QStringLiteral("Белки-20,0г, Жиры-10,0г, Углеводы-60,0г, Калорийность-404ккал"));
    ui().tOut->clear();  // emptied: the record's own portion comes back
    EXPECT_EQ(ui().tOut->text(), QStringLiteral("250"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(EnergyTest, EnterWalksBasesDishesAndAddsToTheReport) {
    basesArrive();
    side.Fill_Dishes(QStringLiteral("Борщ<BL>Щи"));
    focus(ui().lBases);
    const int sent = int(sender.commands.size());
    QTest::keyClick(ui().lBases, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui().lDishes);
    EXPECT_EQ(sender.commands.size(), sent) << "Enter moves on without asking";
    QTest::keyClick(ui().lDishes, Qt::Key_Down);
    side.receiveComposition(kBorscht);
    QTest::keyClick(ui().lDishes, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui().lBases);
    EXPECT_EQ(ui().cAdd->text(), QStringLiteral("Добавить (1)"));
    focus(ui().tOut);
    QTest::keyClicks(ui().tOut, QStringLiteral("500"));
    QTest::keyClick(ui().tOut, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), ui().lBases);
    const recipes::ReportList& report = side.values().reportList();
    EXPECT_EQ(report.slotCount(), 2);
    EXPECT_EQ(report.GetDishOut(2), QStringLiteral("500"));
    EXPECT_EQ(report.GetDishKkal(2), 404);
    QTest::mouseClick(ui().cClearall, Qt::LeftButton);
    EXPECT_TRUE(report.isEmpty());
    EXPECT_EQ(ui().cAdd->text(), QStringLiteral("Добавить"));
}

// What a screen reader is given to say (the toolkit tells it of the
// announcement's object when it is shown; the Orca test hears it), and what a
// control reads as its description.
TEST_F(EnergyTest, WhatChangesIsAnnouncedWhereTheFocusIs) {
    basesArrive();
    side.Fill_Dishes(QStringLiteral("Борщ<BL>Щи"));
    side.receiveNorms(kNorms);
    const auto announced = [this] {
        const QWidget* note = w().findChild<QWidget*>(QStringLiteral("kormilusAnnouncement"));
        return note ? note->accessibleName() : QString();
    };
    EXPECT_EQ(announced(), QString()) << "nothing yet";

    // A dish picked by the arrow keys: its figures when they arrive.
    focus(ui().lDishes);
    QTest::keyClick(ui().lDishes, Qt::Key_Down);
    side.receiveComposition(kBorscht);
    EXPECT_EQ(announced(),
              QStringLiteral("Белки-10,0г, Жиры-5,0г, Углеводы-30,0г, Калорийность-202ккал"));
    // A portion typed: the new figures at every key; «Выход» reads them as
    // its description when it takes the focus.
    focus(ui().tOut);
    QApplication::processEvents();
    QTest::keyClicks(ui().tOut, QStringLiteral("5"));
    EXPECT_EQ(announced(),
              QStringLiteral("Белки-0,2г, Жиры-0,1г, Углеводы-0,6г, Калорийность-4ккал"));
    EXPECT_EQ(ui().tOut->accessibleDescription(), ui().lHS->text());
    // Figures that change while the focus is elsewhere are not announced.
    focus(ui().cPrint);
    ui().tOut->setText(QStringLiteral("500"));
    EXPECT_EQ(announced(),
              QStringLiteral("Белки-0,2г, Жиры-0,1г, Углеводы-0,6г, Калорийность-4ккал"));
    EXPECT_EQ(ui().tOut->accessibleDescription(), ui().lHS->text());

    // A closed combo box's new entry.
    focus(ui().cKFA);
    QTest::keyClick(ui().cKFA, Qt::Key_Down);
    EXPECT_EQ(announced(), ui().cKFA->currentText());
    EXPECT_EQ(announced(), QStringLiteral("1,6"));

    // The results of the report buttons.
    QTest::keyClick(ui().tOut, Qt::Key_Return);
    EXPECT_EQ(announced(), QStringLiteral("Добавить (1)"));
    QTest::mouseClick(ui().cClearall, Qt::LeftButton);
    EXPECT_EQ(announced(), QStringLiteral("Отчет очищен"));
    EXPECT_EQ(ui().cClear->accessibleDescription(),
              QStringLiteral("Вернуть собственный выход блюда"));
}

TEST_F(EnergyTest, EachPrintClickOpensOneMorePreview) {
    basesArrive();
    side.receiveComposition(kBorscht);
    QTest::mouseClick(ui().cAdd, Qt::LeftButton);
    QTest::mouseClick(ui().cPrint, Qt::LeftButton);
    QTest::mouseClick(ui().cPrint, Qt::LeftButton);
    int previews = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("fPreView") && widget->isVisible()) ++previews;
    }
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(w().isVisible()) << "the previews do not block the window";
}

// With the Latin group active the keyboard gives Alt and the key of the
// Russian letter (Alt+G for «П»): it reaches the control of the caption, as
// Alt+П does, unless a shortcut of the window takes that key.
TEST_F(EnergyTest, AccessKeysWorkFromTheLatinGroup) {
    basesArrive();
    side.receiveNorms(kNorms);
    const auto altKey = [this](Qt::Key key, Qt::KeyboardModifiers more = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier | more);
    };
    const struct {
        Qt::Key key;
        QWidget* control;
    } focusing[] = {
        {Qt::Key_R, ui().cKFA},      {Qt::Key_D, ui().cVozr},         {Qt::Key_S, ui().tOut},
        {Qt::Key_V, ui().cMan},      {Qt::Key_Semicolon, ui().cGirl}, {Qt::Key_L, ui().cAdd},
        {Qt::Key_J, ui().cClearall},
    };
    for (const auto& c : focusing) {
        altKey(c.key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.control->hasFocus(); }, 2000))
            << qPrintable(c.control->objectName());
    }
    // The clicks came too (a moment after the focus): Alt+V chose women, Alt+;
    // men again.
    const QStringList sexRequests = {QStringLiteral("$Get_Girl_Norm"),
                                     QStringLiteral("$Get_Man_Norm")};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sender.commands.mid(sender.commands.size() - 2) == sexRequests; }, 2000))
        << qPrintable(sender.commands.join(u' '));
    EXPECT_TRUE(ui().cMan->isChecked());

    // Another modifier with it, or a shortcut of the window on the key: the
    // access key keeps out of the way.
    ui().tOut->setFocus();
    altKey(Qt::Key_R, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(ui().tOut->hasFocus());
    auto* taken = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_R), &w());
    int shortcutRuns = 0;
    QObject::connect(taken, &QShortcut::activated, [&] { ++shortcutRuns; });
    altKey(Qt::Key_R);
    QApplication::processEvents();
    EXPECT_EQ(shortcutRuns, 1);
    EXPECT_TRUE(ui().tOut->hasFocus());
    delete taken;
}

// An entry cut at the edge of a combo box's list shows its whole text, one
// that fits none; the closed box shows its own tooltip, and the whole of a
// cut text below it.
TEST_F(EnergyTest, CutEntriesOfTheComboBoxesShowTheirWholeText) {
    basesArrive();
    QComboBox* box = ui().cVozr;
    const QString longBand = QStringLiteral("<i>от 18 до 29 лет</i>, работники умственного труда");
    box->addItem(QStringLiteral("18-29"));
    box->addItem(longBand);
    box->setCurrentIndex(1);
    testing::hover(box, box->rect().center());
    EXPECT_EQ(testing::shownToolTip(), QStringLiteral("Возраст\n") + longBand);
    box->setCurrentIndex(0);
    testing::hover(box, box->rect().center());
    EXPECT_EQ(testing::shownToolTip(), QStringLiteral("Возраст"));

    box->showPopup();
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    const auto hoverRow = [list](int row) {
        testing::hover(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
        return testing::shownToolTip();
    };
    EXPECT_EQ(hoverRow(1), longBand);
    EXPECT_EQ(hoverRow(0), std::nullopt);
    box->hidePopup();
    QToolTip::hideText();
}

// Whichever control has the keyboard focus is ringed in the highlight colour,
// at the design's 24 points and at the smallest size the window applies.
TEST_F(EnergyTest, FocusedControlIsRingedAtAnyFontSize) {
    for (const char* points : {"24", "1"}) {
        SCOPED_TRACE(points);
        base::SaveSettingValue(base::kFontSizeSetting, QString::fromLatin1(points));
        CalorieSide fresh({sender, log, boxes, mainWindow});
        fEnergy& window = fresh.loadWindow();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const fEnergy::Controls& c = window.ui();
        const QRgb ring = window.palette().color(QPalette::Active, QPalette::Highlight).rgb();
        // The share of the 2-pixel band around the control, inside the window,
        // drawn in the ring's colour.
        const auto ringed = [&](QWidget* control) {
            const QImage shot = window.grab().toImage();
            const QRect inner = control->geometry();
            const QRect outer = inner.adjusted(-2, -2, 2, 2).intersected(window.rect());
            int band = 0, coloured = 0;
            for (int y = outer.top(); y <= outer.bottom(); ++y) {
                for (int x = outer.left(); x <= outer.right(); ++x) {
                    if (inner.contains(x, y)) continue;
                    ++band;
                    if (shot.pixel(x, y) == ring) ++coloured;
                }
            }
            return double(coloured) / band;
        };
        for (QWidget* control :
             std::initializer_list<QWidget*>{c.lBases, c.lDishes, c.cMan, c.cGirl, c.cKFA, c.cVozr,
                                             c.tOut, c.cClear, c.cAdd, c.cClearall, c.cPrint}) {
            QWidget* other = control == c.cPrint ? c.cAdd : c.cPrint;
            other->setFocus();
            QApplication::processEvents();
            const double before = ringed(control);
            control->setFocus();
            QApplication::processEvents();
            const double after = ringed(control);
            // A neighbour stacked above the control may cover a side of it
            // (the report buttons touch one another).
            EXPECT_GE(after, 0.5) << qPrintable(control->objectName());
            EXPECT_LE(before, 0.2) << qPrintable(control->objectName());
        }
    }
}

TEST_F(EnergyTest, ClosingWithNoLeavesTheProgramAndLoadsAfresh) {
    basesArrive();
    side.receiveComposition(kBorscht);
    QTest::mouseClick(ui().cAdd, Qt::LeftButton);
    QPointer<fEnergy> first = side.window();
    boxes.answers.push_back(base::BoxAnswer::No);
    first->close();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Закрыть всю программу?"));
    EXPECT_EQ(side.window(), nullptr);
    EXPECT_TRUE(mainWindow.calls.isEmpty());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the closed window is destroyed";

    sender.commands.clear();
    side.Fill_Dishes(QStringLiteral("Борщ"));  // the next reply loads a new window
    ASSERT_NE(side.window(), nullptr);
    EXPECT_EQ(sender.commands, QStringList{QStringLiteral("$Get_Man_Norm")});
    EXPECT_EQ(ui().lBases->ListCount(), 0);
    EXPECT_TRUE(side.values().reportList().isEmpty()) << "the load empties the report";
    EXPECT_TRUE(ui().tOut->text().isEmpty());
    EXPECT_TRUE(w().isVisible());
}

TEST_F(EnergyTest, ClosingWithYesEndsTheProgramWithoutItsQuestion) {
    basesArrive();
    boxes.answers.push_back(base::BoxAnswer::Yes);
    w().close();
    EXPECT_EQ(mainWindow.calls, (QStringList{"no question", "close"}));
}

// A box of a reply is open when the user closes the window: the window must
// outlive the reply that waits in the box, and only go afterwards.
TEST_F(EnergyTest, WindowClosedWhileAReplyWaitsInABoxOutlivesIt) {
    basesArrive();
    QPointer<fEnergy> window = side.window();
    boxes.answers.push_back(base::BoxAnswer::No);
    bool closedInside = false;
    boxes.whileOpen = [&](const testing::ScriptedBoxes::Shown& shown) {
        if (shown.text.startsWith(QStringLiteral("Рецептура не загружена")) && !closedInside) {
            closedInside = true;
            window->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(window.isNull());
        }
    };
    side.receiveComposition(QString());  // "Рецептура не загружена"
    EXPECT_TRUE(closedInside);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(side.window(), nullptr);
}

TEST_F(EnergyTest, ResizeLaysTheControlsOut) {
    basesArrive();
    w().resize(1000, 700);
    QApplication::processEvents();
    const double twipsPerPixel = 1440.0 / w().logicalDpiX();
    const QSize frame = w().frameGeometry().size() - w().size();
    const int outerWidth = w().width() + (frame.isEmpty() ? 8 : frame.width());
    EXPECT_NEAR(ui().lBases->width(), outerWidth / 3.0, 1);
    EXPECT_EQ(ui().lDishes->x(), ui().lBases->width() + qRound(100 / twipsPerPixel));
    EXPECT_EQ(ui().lDishes->height(), ui().lBases->height());
    EXPECT_EQ(ui().cClearall->y() + ui().cClearall->height(), ui().cPrint->y());
    EXPECT_EQ(ui().cKFA->x(), ui().lKFA->x() + ui().lKFA->width() + qRound(30 / twipsPerPixel));
    EXPECT_EQ(ui().lHS->x(), ui().lOut->x());
}

}  // namespace
}  // namespace kormilus::calorie
