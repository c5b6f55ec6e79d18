// The program's boxes under a real window manager, as a person sees them: on
// the screen whatever the length of their text, with their title whole in the
// frame, and standing on the window they belong to (WM_TRANSIENT_FOR), or
// above every window when none is shown. Run by boxes_frame.sh on a private
// 1280x1024 display with openbox; elsewhere it skips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <iostream>

#include "base/qt_boxes.h"
#include "base/russian_translation.h"
#include "base/shown_text.h"
#include "support/test_paths.h"

namespace kormilus::base {
namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000)) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString property(WId window, const char* name) {
    return run(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(name)});
}

// The frame openbox announces: left, right, top, bottom; empty until framed.
QList<int> frameExtents(WId window) {
    const QString out = property(window, "_NET_FRAME_EXTENTS");
    QList<int> extents;
    for (const QString& value : out.section(u'=', 1).split(u',', Qt::SkipEmptyParts)) {
        extents << value.trimmed().toInt();
    }
    return extents.size() == 4 ? extents : QList<int>{};
}

// The window a box's WM_TRANSIENT_FOR names, 0 when it has none.
WId transientFor(WId window) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)"))
            .match(property(window, "WM_TRANSIENT_FOR"));
    return match.hasMatch() ? WId(match.captured(1).toULongLong(nullptr, 16)) : 0;
}

// The client area of a window in root coordinates, as the X server has it.
QRect clientRect(WId window) {
    const QString out =
        run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const auto value = [&](const char* label) {
        return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"))
            .match(out)
            .captured(1)
            .toInt();
    };
    return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
            value("Height")};
}

// A screenshot for a person to look at, among the desktop case's artifacts.
void screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("DESK_ART", testing::artifactDir());
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                   QDir(folder).filePath(name + QStringLiteral(".png"))});
}

// The windows of _NET_CLIENT_LIST_STACKING, bottom first.
QList<WId> stacking() {
    QList<WId> windows;
    const QString out = run(QStringLiteral("xprop"),
                            {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(out)) {
        windows << WId(match.captured().toULongLong(nullptr, 16));
    }
    return windows;
}

// The box that is open, once the window manager has framed it.
QDialog* framedBox() {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || frameExtents(box->winId()).isEmpty()) {
        return nullptr;
    }
    return box;
}

// Runs look on the box the call opens, once it is framed, then closes it.
template <typename Call>
void whileOpen(Call call, std::function<void(QDialog&)> look) {
    bool looked = false;
    std::function<void()> poll = [&] {
        QDialog* box = framedBox();
        if (box == nullptr) {
            QTimer::singleShot(50, poll);
            return;
        }
        QTest::qWait(300);  // placed and painted
        look(*box);
        looked = true;
        box->reject();
    };
    QTimer::singleShot(0, poll);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
    });
    watchdog.start(15000);
    call();
    EXPECT_TRUE(looked) << "the box was never framed";
}

// n lines "строка i", broken with a lone carriage return as box texts are.
QString lines(int n) {
    QStringList list;
    for (int i = 1; i <= n; ++i) list << QStringLiteral("строка %1 из %2").arg(i).arg(n);
    return list.join(u'\r');
}

class BoxesFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "needs an X display with a window manager (boxes_frame.sh)";
        }
        installRussianTranslation(*QCoreApplication::instance());
    }
    void TearDown() override {
        for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    }

    // A window of the program, shown and (unless a box is open) active.
    QWidget* shownWindow(const QString& title, bool active = true) {
        auto* window = new QWidget;
        window->setWindowTitle(title);
        window->resize(500, 400);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(active ? QTest::qWaitForWindowActive(window)
                           : QTest::qWaitForWindowExposed(window));
        m_windows.emplace_back(window);
        return window;
    }

    std::vector<std::unique_ptr<QWidget>> m_windows;
};

// A box's whole frame lies on the screen, and its text, up to the character
// bound, can be scrolled to its last line.
TEST_F(BoxesFrameTest, LongTextsStayOnTheScreenAndScrollToTheirLastLine) {
    QtBoxes boxes;
    shownWindow(QStringLiteral("Клиент"));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screen.size(), QSize(1280, 1024)) << "run on the 1280x1024 display";
    for (const int n : {30, 300}) {
        SCOPED_TRACE(n);
        const QString text = lines(n);
        const QString shown = shownText(text, kNoLineBound);
        whileOpen(
            [&] { boxes.message(text, BoxIcon::Information, BoxButtons::Ok, kApplicationTitle); },
            [&](QDialog& box) {
                const QList<int> frame = frameExtents(box.winId());
                const QRect client = clientRect(box.winId());
                const QRect outer = client.adjusted(-frame[0], -frame[2], frame[1], frame[3]);
                EXPECT_TRUE(screen.contains(outer))
                    << "frame " << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                    << outer.height();
                auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), shown.split(u'\r').join(u'\n'));
                EXPECT_EQ(n == 30, !shown.contains(QStringLiteral("показано начало")))
                    << "30 lines are shown whole, 300 up to the character bound";
                auto* area = box.findChild<QScrollArea*>();
                if (area == nullptr) {
                    EXPECT_EQ(n, 30) << "a text taller than the screen scrolls";
                    EXPECT_GE(label->height(), label->sizeHint().height());
                    screenshot(QStringLiteral("box-%1-lines").arg(n));
                    return;
                }
                screenshot(QStringLiteral("box-%1-lines-top").arg(n));
                // Page Down from the keyboard reaches the end of the text.
                area->setFocus();
                QScrollBar* bar = area->verticalScrollBar();
                for (int k = 0; k < 100 && bar->value() < bar->maximum(); ++k) {
                    QTest::keyClick(area, Qt::Key_PageDown);
                }
                EXPECT_EQ(bar->value(), bar->maximum());
                const int labelBottom =
                    label->mapTo(area->viewport(), QPoint(0, label->height())).y();
                EXPECT_LE(labelBottom, area->viewport()->height())
                    << "the last line lies inside the visible area";
                QTest::qWait(200);
                screenshot(QStringLiteral("box-%1-lines-end").arg(n));
            });
    }
}

// A small box is at least as wide as its title in the title bar: openbox's
// bar holds the window's icon and three buttons, each about as wide as the bar
// is high, and pads the title on both sides as much again (measured: the exit
// question 198 px wide showed «Серве… ептур»).
TEST_F(BoxesFrameTest, SmallBoxesKeepTheirTitlesWhole) {
    QtBoxes boxes;
    shownWindow(QStringLiteral("Клиент"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const auto check = [&](const QString& title, const QString& shot) {
        return [&, title, shot](QDialog& box) {
            const QList<int> frame = frameExtents(box.winId());
            const int width = clientRect(box.winId()).width();
            const int room = width - 6 * frame[2];
            std::cout << qPrintable(title) << ": the box " << width << " px wide, its title bar "
                      << frame[2] << " px high, room for the title " << room << " px, the title "
                      << metrics.horizontalAdvance(title) << " px\n";
            EXPECT_GE(room, metrics.horizontalAdvance(title));
            screenshot(shot);
        };
    };
    const QString exitTitle = QStringLiteral("Сервер рецептур");
    whileOpen(
        [&] {
            boxes.message(QStringLiteral("Выходим. Уверены?"), BoxIcon::Question, BoxButtons::YesNo,
                          exitTitle);
        },
        check(exitTitle, QStringLiteral("title-exit-question")));
    const QString sendTitle = QStringLiteral("Отправка сообщения администратору");
    whileOpen([&] { boxes.input(QStringLiteral("Введите текст сообщения:"), sendTitle); },
              check(sendTitle, QStringLiteral("title-send-message")));
}

// Every box names the window it stands on, so that a raised window never
// covers its own question; with no window shown it stays above all of them.
TEST_F(BoxesFrameTest, EveryBoxStandsOnItsWindowOrAboveAll) {
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Клиент"));
    QtBoxes boxes(&mainWindow);
    const auto message = [&] {
        boxes.message(QStringLiteral("Связь с сервером потеряна"), BoxIcon::Error, BoxButtons::Ok,
                      kErrorBoxTitle);
    };
    const auto question = [&] {
        boxes.message(QStringLiteral("Выходим. Уверены?"), BoxIcon::Question, BoxButtons::YesNo,
                      QStringLiteral("Сервер рецептур"));
    };
    const auto input = [&] {
        boxes.input(QStringLiteral("Введите текст сообщения:"),
                    QStringLiteral("Отправка сообщения администратору"));
    };
    const struct {
        const char* what;
        std::function<void()> call;
    } kinds[] = {{"message", message}, {"question", question}, {"input", input}};

    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        QWidget* calorie = shownWindow(QStringLiteral("Запрос калорийности с сервера"));
        whileOpen(kind.call, [&](QDialog& box) {
            EXPECT_EQ(transientFor(box.winId()), calorie->winId()) << "the active window";
            EXPECT_EQ(box.parentWidget(), calorie);
        });

        // A box asked while another is open stands on that one.
        whileOpen(kind.call, [&](QDialog& outer) {
            whileOpen(message, [&](QDialog& inner) {
                EXPECT_EQ(transientFor(inner.winId()), outer.winId()) << "the open box";
            });
        });

        // The main window, shown but not active, before any other.
        mainWindow.showNormal();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        calorie->hide();
        QTest::qWait(100);
        whileOpen(kind.call, [&](QDialog& box) {
            EXPECT_EQ(transientFor(box.winId()), mainWindow.winId()) << "the main window";
        });

        // Nothing shown, or only a minimized window: above every window.
        mainWindow.showMinimized();
        QTest::qWait(300);
        whileOpen(kind.call, [&](QDialog& box) {
            EXPECT_NE(transientFor(box.winId()), mainWindow.winId())
                << "a minimized window would take its boxes with it";
            EXPECT_TRUE(property(box.winId(), "_NET_WM_STATE")
                            .contains(QStringLiteral("_NET_WM_STATE_ABOVE")))
                << qPrintable(property(box.winId(), "_NET_WM_STATE"));
            // A window that appears meanwhile (a reply opening the calorie
            // window) does not cover it.
            QWidget* later = shownWindow(QStringLiteral("Запрос калорийности с сервера"), false);
            QTest::qWait(300);
            const QList<WId> order = stacking();
            ASSERT_TRUE(order.contains(later->winId()));
            EXPECT_GT(order.indexOf(box.winId()), order.indexOf(later->winId()))
                << "the box stays above the window that appeared after it";
            screenshot(QStringLiteral("above-all-%1").arg(QLatin1String(kind.what)));
            later->hide();
        });
        mainWindow.hide();
        QTest::qWait(100);
    }
}

// A window deleted while its box is open (a reply may close the calorie
// window) takes the box with it; the question counts as answered «Нет».
TEST_F(BoxesFrameTest, ABoxGoesWithItsWindow) {
    QtBoxes boxes;
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Запрос калорийности с сервера"));
    window->resize(500, 400);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    bool deleted = false;
    std::function<void()> poll = [&] {
        if (framedBox() == nullptr) {
            QTimer::singleShot(50, poll);
            return;
        }
        EXPECT_EQ(framedBox()->parentWidget(), window);
        delete window;
        deleted = true;
    };
    QTimer::singleShot(0, poll);
    EXPECT_EQ(boxes.message(QStringLiteral("Закрыть всю программу?"), BoxIcon::Question,
                            BoxButtons::YesNo, kApplicationTitle),
              BoxAnswer::No);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace kormilus::base
