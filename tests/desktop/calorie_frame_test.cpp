// The calorie window under a real window manager: its layout rules read the
// outer size, and the frame is only known once the window manager has framed
// the window, and changes when it is maximized or restored. Run by
// calorie_frame.sh on a private display with openbox; elsewhere it skips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "base/settings.h"
#include "calorie/calorie_side.h"
#include "calorie/window_layout.h"
#include "support/recorders.h"
#include "support/scripted_boxes.h"

namespace kormilus::calorie {
namespace {

class NoMainWindow : public base::MainWindowControl {
public:
    void setUnloadQuestion(bool) override {}
    void closeMainWindow() override {}
};

class CalorieFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            GTEST_SKIP() << "needs an X display with a window manager (calorie_frame.sh)";
        }
        base::SaveSettingValue(base::kResizeStatusSetting, QStringLiteral("0"));
        base::SaveSettingValue(base::kFontSizeSetting, QStringLiteral("24"));
        side.form_Bases_Bl(QStringLiteral("Первые блюда<EB>Салаты"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(side.window()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return framed(); }, 5000))
            << "the window manager never framed the window";
    }

    fEnergy& w() { return *side.window(); }
    double twipsPerPixelX() { return 1440.0 / w().logicalDpiX(); }
    double twipsPerPixelY() { return 1440.0 / w().logicalDpiY(); }
    bool framed() { return w().frameGeometry().size() != w().size(); }

    // How far the controls that follow the outer size are from where the rules
    // put them for the outer size the window has now, in pixels; 0 or 1 is the
    // rounding of twips to pixels.
    int layoutError() {
        const QSize outer = w().size() + announcedFrame();
        const double W = outer.width() * twipsPerPixelX();
        const double H = outer.height() * twipsPerPixelY();
        const QRect print = w().ui().cPrint->geometry();
        const QRect bases = w().ui().lBases->geometry();
        const int wantPrintX = qRound((W - 200) / twipsPerPixelX()) - print.width();
        const int wantPrintY = qRound((H - 700) / twipsPerPixelY()) - print.height();
        const int wantBasesWidth = qRound(W / 3 / twipsPerPixelX());
        return std::max({std::abs(print.x() - wantPrintX), std::abs(print.y() - wantPrintY),
                         std::abs(bases.width() - wantBasesWidth)});
    }
    // The frame as the window manager announces it on the window (openbox sets
    // _NET_FRAME_EXTENTS: left, right, top, bottom), read through xprop.
    QSize announcedFrame() {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w().winId()),
                                              QStringLiteral("_NET_FRAME_EXTENTS")});
        if (!xprop.waitForFinished(3000)) return {};
        const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
        const QStringList values = out.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
        if (values.size() != 4) return {};
        return {values[0].trimmed().toInt() + values[1].trimmed().toInt(),
                values[2].trimmed().toInt() + values[3].trimmed().toInt()};
    }
    // Settled: the window manager has announced a frame, and the controls are
    // where the rules put them for the outer size with that frame. (Qt's own
    // frameGeometry() may lag behind the announcement; it is not the measure.)
    bool settled() { return announcedFrame().isValid() && layoutError() <= 1; }
    ::testing::AssertionResult settles(const char* when) {
        if (QTest::qWaitFor([this] { return settled(); }, 5000)) {
            return ::testing::AssertionSuccess();
        }
        const QSize frame = announcedFrame();
        return ::testing::AssertionFailure()
               << when << ": controls " << layoutError() << " px off for the client size "
               << w().width() << "x" << w().height() << " in the announced frame " << frame.width()
               << "x" << frame.height();
    }

    testing::RecordingSender sender;
    testing::RecordingLog log;
    testing::ScriptedBoxes boxes;
    NoMainWindow mainWindow;
    CalorieSide side{{sender, log, boxes, mainWindow}};
};

TEST_F(CalorieFrameTest, OpensAtItsDesignedOuterSizeLaidOutForTheRealFrame) {
    // The window asks for its size once the frame is known; the window manager
    // grants it from its event loop.
    const auto outerTwips = [this] {
        const QSize outer = w().size() + announcedFrame();
        return QSizeF(outer.width() * twipsPerPixelX(), outer.height() * twipsPerPixelY());
    };
    const bool designed = QTest::qWaitFor(
        [&] {
            return std::abs(outerTwips().width() - kDesignWindowWidth) <= twipsPerPixelX() &&
                   std::abs(outerTwips().height() - kDesignWindowHeight) <= twipsPerPixelY();
        },
        3000);
    EXPECT_TRUE(designed) << "outer size " << outerTwips().width() << " x " << outerTwips().height()
                          << " twips";
    EXPECT_TRUE(settles("as opened"));
}

TEST_F(CalorieFrameTest, MaximizingAndRestoringAlwaysLaysOutForTheNewFrame) {
    // The frame of a maximized window differs from a normal one's, and its news
    // may come after the new size; eight rounds give that race its chances.
    for (int round = 0; round < 8; ++round) {
        const QRect screen = w().screen()->availableGeometry();
        w().showMaximized();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w().frameGeometry().width() >= screen.width() - 2; }, 3000));
        ASSERT_TRUE(settles("maximized")) << "round " << round;
        w().showNormal();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w().frameGeometry().width() < screen.width() - 2; }, 3000));
        ASSERT_TRUE(settles("restored")) << "round " << round;
    }
}

}  // namespace
}  // namespace kormilus::calorie
