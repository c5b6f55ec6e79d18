// The whole client against the real sample server on loopback: the main window
// fFeat and the calorie side as the program puts them together, the boxes
// answered by the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "calorie/calorie_side.h"
#include "main_window/f_feat.h"
#include "report/f_pre_view.h"
#include "support/sample_server.h"
#include "support/scripted_boxes.h"
#include "support/widgets/fresh_program_state.h"
#include "text_recorder.h"

namespace kormilus {
namespace {

using calorie::fEnergy;

// The worked example's Борщ (10 g protein, 5 fat, 20 and 10 carbohydrates in
// 250 g), a base without dishes and both norm tables.
const char kData[] = R"(
[base] Первые блюда
Борщ       | 250 | 10  | 5   | 20   | 10
Суп        | 300 | 6,5 | 4,2 | 18,1 | 2
Кислые щи  | 250 | 3,2 | 8,4 | 7,8  | 3,9

[base] Вторые блюда
Плов       | 250 | 17,9 | 24,3 | 44,6 | 0,8

[base] Напитки

[norms men]
I группа    | 1,4 | 18-29 | 2450
II группа   | 1,6 | 18-29 | 2800

[norms women]
I группа    | 1,4 | 18-29 | 2000
)";

// kormilus-demo-server on a free loopback port, serving kData; its log shows
// every request with the reply it got ("$Get_Man_Norm → ...").
class SampleServer {
public:
    SampleServer() : m_server({QStringLiteral("--data"), writeData()}) {
        EXPECT_FALSE(m_server.port().isEmpty())
            << qPrintable(m_server.errorString()) << qPrintable(m_server.log());
    }
    QString port() const { return m_server.port(); }
    QString log() { return m_server.log(); }
    // Whether exactly n requests that begin with this text have come. The log
    // comes through a pipe, so it is waited for; a moment more shows that no
    // further one follows.
    bool sawRequests(const QString& start, int n) {
        const auto count = [&] { return int(log().count(QStringLiteral(" ") + start)); };
        (void)QTest::qWaitFor([&] { return count() >= n; }, 5000);
        QTest::qWait(50);
        return count() == n;
    }

private:
    QString writeData() {
        QFile data(m_dir.filePath(QStringLiteral("data.txt")));
        EXPECT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(kData);
        return data.fileName();
    }

    QTemporaryDir m_dir;  // made before the server that reads from it
    testing::SampleServer m_server;
};

// The program as main() builds it, against the server, with answered boxes.
class RoadTest : public testing::FreshProgramState {
protected:
    RoadTest() { feat->Form_Load(side); }

    fEnergy& w() { return *side.window(); }
    const fEnergy::Controls& ui() { return side.window()->ui(); }
    bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 5000);
    }
    // The bases have come, the dishes of the first base and the men's norms too.
    void windowReady() {
        ASSERT_TRUE(waitFor([&] {
            return side.window() && w().isVisible() && ui().lDishes->ListCount() == 3 &&
                   ui().cKFA->count() == 2;
        })) << qPrintable(server.log());
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    }
    void clickDish(int row) {
        const QRect item = ui().lDishes->visualRect(ui().lDishes->model()->index(row, 0));
        QTest::mouseClick(ui().lDishes->viewport(), Qt::LeftButton, {}, item.center());
    }
    static QList<report::fPreView*> previews() {
        QList<report::fPreView*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* preview = qobject_cast<report::fPreView*>(widget)) found << preview;
        }
        return found;
    }
    QString caption() { return ui().lHS->text(); }

    std::unique_ptr<main_window::fFeat> makeFeat() {
        main_window::FeatOptions options;
        options.boxes = &boxes;
        options.endProgram = [this] { ++ended; };
        options.server = base::ServerAddress{QStringLiteral("127.0.0.1"), server.port()};
        return std::make_unique<main_window::fFeat>(std::move(options));
    }

    SampleServer server;
    testing::ScriptedBoxes boxes;
    int ended = 0;
    std::unique_ptr<main_window::fFeat> feat = makeFeat();
    calorie::CalorieSide side{{feat->sender(), *feat, feat->boxes(), *feat}};
};

const QString kBorschtArrived =
    QStringLiteral("Белки-10,0г, Жиры-5,0г, Углеводы-30,0г, Калорийность-202ккал");
const QString kBorscht500 =
    QStringLiteral("Белки-20,0г, Жиры-10,0г, Углеводы-60,0г, Калорийность-404ккал");

TEST_F(RoadTest, FromTheBasesToThePreview) {
    windowReady();
    // The load asked for the men's norms once; the first base was asked for.
    EXPECT_TRUE(server.sawRequests(QStringLiteral("$Get_Man_Norm"), 1));
    EXPECT_TRUE(server.sawRequests(QStringLiteral("$GetDishes=Первые блюда"), 1));
    EXPECT_EQ(ui().lBases->ListCount(), 3);
    EXPECT_EQ(ui().lBases->text(), QStringLiteral("Первые блюда"));
    EXPECT_TRUE(server.sawRequests(QStringLiteral("$GetHSDishes="), 0))
        << "no dish is chosen by itself";

    clickDish(0);
    ASSERT_TRUE(waitFor([&] { return caption() == kBorschtArrived; })) << qPrintable(caption());
    EXPECT_EQ(ui().tOut->text(), QStringLiteral("250"));

    ui().tOut->setFocus();
    QApplication::processEvents();  // the box selects its text once it has the focus
    QTest::keyClicks(ui().tOut, QStringLiteral("500"));
    EXPECT_EQ(ui().tOut->text(), QStringLiteral("500"));
    EXPECT_EQ(caption(), kBorscht500);
    QTest::keyClick(ui().tOut, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui().lBases);
    EXPECT_EQ(ui().cAdd->text(), QStringLiteral("Добавить (1)"));

    // The keyboard alone: into the dishes, find the sour cabbage soup, add it.
    QTest::keyClick(ui().lBases, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), ui().lDishes);
    type(ui().lDishes, QStringLiteral("щи"));
    EXPECT_EQ(ui().lFindD->text(), QStringLiteral("Щи"));
    ASSERT_TRUE(waitFor([&] {
        return ui().tOut->text() == QStringLiteral("250") &&
               caption().startsWith(QStringLiteral("Белки-3,2г"));
    })) << qPrintable(caption());
    EXPECT_TRUE(server.sawRequests(QStringLiteral("$GetHSDishes=Первые блюда<Str>Кислые щи"), 1));
    QTest::keyClick(ui().lDishes, Qt::Key_Return);
    EXPECT_EQ(ui().cAdd->text(), QStringLiteral("Добавить (2)"));

    // Two clicks, two previews, each with the report as it stands.
    QTest::mouseClick(ui().cPrint, Qt::LeftButton);
    QTest::mouseClick(ui().cPrint, Qt::LeftButton);
    const QList<report::fPreView*> open = previews();
    ASSERT_EQ(open.size(), 2);
    const QString page = testing::TextRecorder::textsOf(open.first()->page()).join(u'|');
    for (const QString& expected :
         {QStringLiteral("Борщ"), QStringLiteral("500"), QStringLiteral("404"),
          QStringLiteral("Кислые щи"), QStringLiteral("группа (1,4), 18-29 лет (2450 ккал)")}) {
        EXPECT_TRUE(page.contains(expected)) << qPrintable(expected) << " in " << qPrintable(page);
    }
    EXPECT_TRUE(w().isVisible());
    EXPECT_TRUE(boxes.shown.empty()) << qPrintable(boxes.texts().join(u'\n'));
}

TEST_F(RoadTest, SexSwitchFetchesTheWomensTable) {
    windowReady();
    QTest::mouseClick(ui().cMan, Qt::LeftButton);
    EXPECT_TRUE(ui().cGirl->isChecked());
    ASSERT_TRUE(waitFor([&] { return ui().cKFA->count() == 1; }));
    EXPECT_TRUE(server.sawRequests(QStringLiteral("$Get_Girl_Norm"), 1));
    EXPECT_EQ(w().GetFullGroup(), QStringLiteral("Женщины I группа (1,4), 18-29 лет (2000 ккал)"));
    QTest::mouseClick(ui().cMan, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return ui().cKFA->count() == 2; }));
    EXPECT_TRUE(server.sawRequests(QStringLiteral("$Get_Man_Norm"), 2));
    EXPECT_EQ(w().GetFizEnergy(), 2450);
}

// The user steps to the next base and closes the window at once, answering No:
// the dishes arrive afterwards and load a new window, whose base list is empty.
// Choosing a dish there asks for a base first and sends nothing.
TEST_F(RoadTest, ClosedWithNoThenADishWithoutABase) {
    windowReady();
    ui().lBases->setFocus();
    QTest::keyClick(ui().lBases, Qt::Key_Down);
    boxes.answers.push_back(base::BoxAnswer::No);
    QPointer<fEnergy> first = side.window();
    first->close();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Закрыть всю программу?")});
    EXPECT_EQ(side.window(), nullptr);
    EXPECT_TRUE(waitFor([&] { return first.isNull(); })) << "the closed window is destroyed";
    EXPECT_EQ(ended, 0);

    ASSERT_TRUE(waitFor([&] { return side.window() && ui().lDishes->ListCount() == 1; }));
    EXPECT_EQ(ui().lDishes->List(0), QStringLiteral("Плов"));
    EXPECT_EQ(ui().lBases->ListCount(), 0);
    EXPECT_TRUE(w().isVisible());
    EXPECT_TRUE(server.sawRequests(QStringLiteral("$Get_Man_Norm"), 2)) << "the new window loaded";
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    clickDish(0);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Необходимо выбрать группу!\r\r\rКод: 0"));
    EXPECT_TRUE(server.sawRequests(QStringLiteral("$GetHSDishes="), 0));
}

TEST_F(RoadTest, ClosedWithYesEndsTheProgramWithoutAskingAgain) {
    windowReady();
    boxes.answers.push_back(base::BoxAnswer::Yes);
    w().close();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Закрыть всю программу?")})
        << "the main window's own question is not asked";
    EXPECT_FALSE(feat->unloadQuestion());
}

}  // namespace
}  // namespace kormilus
