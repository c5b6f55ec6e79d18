#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>

#include "pdf_tools.h"
#include "report/f_pre_view.h"
#include "report/form_kkal.h"
#include "report/page_view.h"
#include "report/picture_surface.h"
#include "report/report_printing.h"
#include "support/scripted_boxes.h"
#include "support/test_paths.h"

namespace kormilus::report {
namespace {

using testing::haveTool;
using testing::runTool;
using testing::ScriptedBoxes;

// A fixed day, so that the date on the page and in the suggested file name can be compared as
// text.
const QDate kToday(2026, 12, 21);

// The figures are chosen to show rounding, a wrapped name and the sum of two columns: after the
// portion come protein, fat, the two parts that the page adds into one figure, and the energy.
// Percentages are taken of fizEnergy, so changing any number here changes the lines expected from
// the printed page.
ListReportSource sampleReport() {
    ListReportSource report;
    report.fullGroup = QStringLiteral("Мужчины Первая группа (1,4), 18-29 лет (2500 ккал)");
    report.fizEnergy = 2500;
    report.dishes = {
        {QStringLiteral("Борщ"), QStringLiteral("250"), 10, 5, 20, 0, 161},
        {QStringLiteral("Котлета по-киевски с картофельным пюре"), QStringLiteral("150/50"), 18.4,
         22.15, 12.3, 4, 307},
        {QStringLiteral("Компот"), QStringLiteral("200"), 0.2, 0, 0, 24.8, 103},
    };
    return report;
}

// The printer list is copied into the callback, so it stays the same for the preview's whole life.
// The empty file name stands for a cancelled dialog: a test that wants a file must replace
// askPdfFileName.
PreviewOptions optionsWith(PrinterList printers) {
    PreviewOptions options;
    options.today = [] { return kToday; };
    options.printers = [printers] { return printers; };
    options.askPdfFileName = [](const QString&) { return QString(); };
    return options;
}

// The page printed to a PDF file with the print button's own code.
QString printToPdf(const QPicture& page, const QString& fileName, QRectF* paintRect = nullptr) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // Whatever the printer was set to, the page goes out as one portrait A4 copy.
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setCopyCount(3);
    // A failure is recorded but does not end the test, as ASSERT needs a function that returns
    // nothing; the text then read back shows what is missing.
    EXPECT_TRUE(printReportPage(page, printer));
    EXPECT_EQ(printer.copyCount(), 1);
    // Read after printing, since the page size and orientation set above are not the ones the page
    // goes out with.
    if (paintRect) *paintRect = printer.pageLayout().paintRectPoints();
    // The "-" sends the text to standard output, which runTool returns, and "-layout" keeps the
    // cells of a table row on one line, as the row patterns need.
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here keeps the test body from running at all, so the tests below may use both
        // tools without asking. The tool pdftoppm is not required and is looked for where it is
        // used.
        if (!haveTool(QStringLiteral("pdftotext")) || !haveTool(QStringLiteral("pdfinfo"))) {
            GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) are not installed";
        }
        ASSERT_TRUE(folder.isValid());
    }

    // A preview shown at its design size, not maximized.
    fPreView* shown(const ReportSource& report, PreviewOptions options) {
        // The caller owns the window and has to delete it or let it close. It works with the
        // fixture's boxes, so it must be gone before the fixture is.
        auto* preview = new fPreView(report, boxes, std::move(options));
        preview->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
        return preview;
    }

    ScriptedBoxes boxes;
    QTemporaryDir folder;
};

TEST_F(PreviewTest, PrintedPageHoldsTheWholeReport) {
    const ListReportSource report = sampleReport();
    // Never shown: building the preview is enough to draw the page, so this test needs no visible
    // window.
    fPreView preview(report, boxes, optionsWith({}));
    EXPECT_TRUE(boxes.shown.empty());
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    const QString text = printToPdf(preview.page(), pdf);

    EXPECT_TRUE(text.contains(QStringLiteral("Расчет калорийности"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Дата посещения: 21 декабря 2026 г.")));
    EXPECT_TRUE(text.contains(QStringLiteral("предприятие: Ресторан Тремолин")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("группа: Мужчины Первая группа (1,4), 18-29 лет (2500 ккал)")));
    // Finds a row by its cells with nothing but white space between them, whatever the width of
    // the columns.
    const auto hasLine = [&](const QString& pattern) {
        return QRegularExpression(pattern, QRegularExpression::MultilineOption)
            .match(text)
            .hasMatch();
    };
    // 161 of 2500 kcal is 6.44 percent, printed as 6%.
    EXPECT_TRUE(hasLine(QStringLiteral(R"(Борщ\s+250\s+10,0\s+5,0\s+20,0\s+161\s+6%)")));
    // The name is cut after 30 characters, inside a word, and the rest is checked separately
    // below. 22.15 is printed as 22,2, the parts 12.3 and 4 as their sum 16,3, and 307 of 2500
    // kcal is 12.28 percent, so 12%.
    EXPECT_TRUE(hasLine(QStringLiteral(
        R"(Котлета по-киевски с картофель\s+150/50\s+18,4\s+22,2\s+16,3\s+307\s+12%)")));
    EXPECT_TRUE(text.contains(QStringLiteral("ным пюре")));
    // 28.6 g protein, 27.15 fat, 32.3 A and 28.8 B: 114.4 + 244.35 + 122.74 + 118.08 = 599.57
    EXPECT_TRUE(hasLine(QStringLiteral(R"(Итого:\s+28,6\s+27,2\s+61,1\s+600\s+24%)")));
    // The note and the program's line belong to a report with dishes; the test of the empty list
    // expects neither.
    EXPECT_TRUE(text.contains(QStringLiteral("Примечание. Примерное распределение калорийности")));
    EXPECT_TRUE(text.contains(QStringLiteral("Отчет подготовлен в программе 'Кормилус', в.5.ХХ")));

    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    // The line break in the pattern ends the number, so a count such as 10 or 12 does not pass for
    // one page.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+1\n)"))));
    // A4 measures about 595.28 by 841.89 points. The pattern allows for rounding to either
    // neighbouring whole number, and the name in brackets must be A4 too.
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral(R"(Page size:\s+59[56][.\d]* x 84[12][.\d]* pts \(A4\))"))))
        << info.toStdString();

    // For a person to look at.
    if (haveTool(QStringLiteral("pdftoppm"))) {
        // The picture is left in the artifact folder, while the PDF goes away with the fixture's
        // temporary folder.
        const QString artifacts = testing::artifactDir();
        bool ok = false;
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                 QStringLiteral("-singlefile"), pdf,
                 QDir(artifacts).filePath(QStringLiteral("report-page"))},
                &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(QFileInfo(QDir(artifacts).filePath(QStringLiteral("report-page.png"))).size() >
                    0);
    }
}

TEST_F(PreviewTest, PageKeepsItsPhysicalSizeInTheTopLeftOfThePrintableArea) {
    const ListReportSource report = sampleReport();
    fPreView preview(report, boxes, optionsWith({}));
    QRectF paintRect;
    const QString pdf = folder.filePath(QStringLiteral("placed.pdf"));
    printToPdf(preview.page(), pdf, &paintRect);
    // This text hides the fixture's boxes of the same name from here on. With "-bbox" each word
    // comes with its edges in points, measured from the top left corner of the sheet.
    const QString boxes =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpressionMatch title =
        QRegularExpression(
            QStringLiteral(
                R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">Расчет</word>)re"))
            .match(boxes);
    ASSERT_TRUE(title.hasMatch()) << boxes.toStdString();
    // The title is at 300, 70 screen pixels: 225, 52.5 points at 96 pixels to the inch.
    const double pointsPerPixel = 72.0 * PictureSurface::twipsPerPixelX() / 1440.0;
    // The picture begins at the corner of the printable area, not of the paper, so the margin is
    // added. There are 72 points and 1440 twips to the inch, which makes 0.75 points of a pixel 15
    // twips wide. The tolerance leaves room for the space between the drawing position and the
    // edge of the word.
    EXPECT_NEAR(title.captured(1).toDouble(), paintRect.left() + 300 * pointsPerPixel, 4);
    EXPECT_NEAR(title.captured(2).toDouble(), paintRect.top() + 70 * pointsPerPixel, 5);
    // The position alone would not show a page scaled to fit the paper, as a change of scale moves
    // the title only a little; the height of the word is checked for that as well.
    const double height = title.captured(3).toDouble() - title.captured(2).toDouble();
    EXPECT_GT(height, 12);  // a 14-point line
    EXPECT_LT(height, 20);
}

// A server may send a dish name of megabytes; its lines below the page are cut
// off anyway and must not fill the retained page (memory and time grow with them).
TEST(PictureSurfaceTest, KeepsNothingBelowThePage) {
    const auto pageWith = [](int nameLines) {
        ListReportSource report = sampleReport();
        // A name line takes 30 characters, so a name of 30 times nameLines letters without a blank
        // fills exactly that many lines.
        report.dishes[0].name = QString(30 * nameLines, u'ж');
        PictureSurface PI;
        Form_Kkal(PI, report, kToday);
        // The size of the finished picture stands for what was kept. It would grow with the name
        // if lines below the edge were recorded and merely not visible.
        return PI.finish().size();
    };
    // 200 name lines already run past the bottom edge (about 70 lines fit).
    EXPECT_EQ(pageWith(20000), pageWith(200));
}

TEST_F(PreviewTest, EmptyListShowsTheMessageOnceThenTheHeadingAlone) {
    ListReportSource report = sampleReport();
    report.dishes.clear();
    fPreView preview(report, boxes, optionsWith({}));
    // The message comes while the preview is being built. The count must be right before the first
    // box is looked at below.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Не выбраны рецептуры!"));
    EXPECT_EQ(boxes.shown[0].icon, base::BoxIcon::None);
    EXPECT_EQ(boxes.shown[0].buttons, base::BoxButtons::Ok);
    EXPECT_EQ(boxes.shown[0].title, base::kApplicationTitle);

    const QString text = printToPdf(preview.page(), folder.filePath(QStringLiteral("empty.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("Расчет калорийности")));
    EXPECT_TRUE(text.contains(QStringLiteral("Изделие (блюдо)")));
    EXPECT_TRUE(text.contains(QStringLiteral("суточной потребности, %")));
    EXPECT_FALSE(text.contains(QStringLiteral("Итого:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Примечание")));
    EXPECT_FALSE(text.contains(QStringLiteral("Кормилус")));
    // Printing the empty page must not bring the message up a second time.
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(PreviewTest, NoReportListOpensNothing) {
    ListReportSource report;
    // A missing list is not the same as an empty one: here open gives no window at all, while a
    // list without dishes still yields a page with the heading.
    report.exists = false;
    EXPECT_EQ(fPreView::open(report, boxes, nullptr, optionsWith({})), nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Не выбраны рецептуры!")});
    // A null result alone would not rule out a window that was created and left behind.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<fPreView*>(window), nullptr);
    }
}

TEST_F(PreviewTest, OpensMaximizedWithItsCaptionAndDeletesItselfOnClose) {
    const ListReportSource report = sampleReport();
    // A QPointer turns null when its widget is destroyed, which is how the deletion after close is
    // seen without touching freed memory.
    QPointer<fPreView> preview = fPreView::open(report, boxes, nullptr, optionsWith({}));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    // Tested as a flag, because other window states can be set at the same time.
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(preview->isModal());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Предварительный просмотр "));
    // A second click opens one more preview.
    QPointer<fPreView> second = fPreView::open(report, boxes, nullptr, optionsWith({}));
    ASSERT_TRUE(second);
    EXPECT_NE(preview.data(), second.data());
    preview->close();
    second->close();
    // Closing only schedules the deletion, and no event loop runs here to carry it out, so the
    // pending deletions are delivered by hand. Without this both pointers would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(preview);
    EXPECT_FALSE(second);
}

TEST_F(PreviewTest, EscClosesFromEveryControl) {
    const ListReportSource report = sampleReport();
    // The last name is the window's own; the others are controls inside it.
    for (const char* control : {"PI", "cmdPrint", "VS", "HS", "piBack", "fPreView"}) {
        SCOPED_TRACE(control);
        QPointer<fPreView> preview = shown(report, optionsWith({}));
        // findChild looks only among the descendants, so the window itself has to be recognised by
        // its object name first.
        QWidget* target = preview->objectName() == QLatin1String(control)
                              ? preview.data()
                              : preview->findChild<QWidget*>(QLatin1String(control));
        ASSERT_NE(target, nullptr);
        // Another key first, to show that the window goes because of Esc and not because of any
        // key press.
        QTest::keyClick(target, Qt::Key_A);
        EXPECT_TRUE(preview);
        QTest::keyClick(target, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(preview);
        // Does nothing when Esc has worked, as the pointer is null by then; otherwise it clears
        // the window away before the next round.
        delete preview.data();
    }
}

TEST_F(PreviewTest, ScrollLimitsFromTheDesignSizesAndArrowKeysMoveThePage) {
    const ListReportSource report = sampleReport();
    QPointer<fPreView> preview = shown(report, optionsWith({}));
    auto* HS = preview->findChild<QScrollBar*>(QStringLiteral("HS"));
    auto* VS = preview->findChild<QScrollBar*>(QStringLiteral("VS"));
    auto* PI = preview->findChild<QWidget*>(QStringLiteral("PI"));
    ASSERT_TRUE(HS && VS && PI);
    const double px = PictureSurface::twipsPerPixelX();
    const double py = PictureSurface::twipsPerPixelY();
    // The bars count in twips, not pixels. The steps are a tenth of the maximum with the fraction
    // dropped: 5130 gives 513 and 12345 gives 1234.
    EXPECT_EQ(HS->minimum(), -360);
    EXPECT_EQ(HS->maximum(), 5130);
    EXPECT_EQ(HS->singleStep(), 513);
    EXPECT_EQ(HS->pageStep(), 10000);
    EXPECT_EQ(VS->minimum(), -360);
    EXPECT_EQ(VS->maximum(), 12345);
    EXPECT_EQ(VS->singleStep(), 1234);
    EXPECT_EQ(VS->pageStep(), 1234);
    // The page stays at its design place until a bar moves.
    EXPECT_EQ(PI->pos(), QPoint(qRound(600 / px), qRound(360 / py)));
    // At 15 twips to the pixel the page measures 774 by 1127 pixels.
    EXPECT_EQ(PI->size(), QSize(qRound(11610 / px), qRound(16905 / py)));
    // The page has the focus from the start, so the arrow keys work without a click.
    EXPECT_EQ(QApplication::focusWidget(), PI);

    QTest::keyClick(PI, Qt::Key_Right);
    // One step of 513 on from 100. The page moves against the bar: at 15 twips to the pixel, -613
    // twips put its left edge at -41.
    EXPECT_EQ(HS->value(), 613);
    EXPECT_EQ(PI->x(), qRound(-613 / px));
    QTest::keyClick(PI, Qt::Key_Left);
    // The first Left goes back to 100; the second would reach -413 and is stopped at the minimum.
    QTest::keyClick(PI, Qt::Key_Left);
    EXPECT_EQ(HS->value(), -360);
    EXPECT_EQ(PI->x(), qRound(360 / px));  // 360 twips right of the viewport's edge
    // Twelve steps from -360 would reach 5796, so the last of them has to stop at the maximum.
    for (int k = 0; k < 12; ++k) QTest::keyClick(PI, Qt::Key_Right);
    EXPECT_EQ(HS->value(), 5130);
    QTest::keyClick(PI, Qt::Key_Up);
    EXPECT_EQ(VS->value(), -360);
    EXPECT_EQ(PI->y(), qRound(360 / py));
    QTest::keyClick(PI, Qt::Key_Down);
    // One step of 1234 up from the minimum of -360.
    EXPECT_EQ(VS->value(), 874);
    EXPECT_EQ(PI->y(), qRound(-874 / py));
    VS->setValue(2000);  // the bar itself moves the page too
    EXPECT_EQ(PI->y(), qRound(-2000 / py));
    delete preview.data();
}

// A screen reader follows the page by its caret, which the arrow keys move
// over the lines as they scroll; a magnifier and flat review follow the
// characters' places on the screen.
TEST_F(PreviewTest, ArrowKeysMoveTheCaretOverTheLinesAndCharactersHaveTheirPlaces) {
    const ListReportSource report = sampleReport();
    QPointer<fPreView> preview = shown(report, optionsWith({}));
    auto* PI = preview->findChild<PageView*>(QStringLiteral("PI"));
    ASSERT_TRUE(PI);
    // Makes sure that there are enough lines for the walk below to mean something.
    ASSERT_GT(PI->lineCount(), 5);
    QAccessibleInterface* page = QAccessible::queryAccessibleInterface(PI);
    ASSERT_TRUE(page && page->textInterface());
    QAccessibleTextInterface* text = page->textInterface();
    EXPECT_EQ(PI->caretLine(), 0);
    EXPECT_EQ(text->cursorPosition(), 0);

    // Down reads the lines one by one, each in view as it is read (the
    // window's design size shows a part of the page), and stops on the last;
    // Up reads them back. The page scrolls on as the lines allow.
    auto* VS = preview->findChild<QScrollBar*>(QStringLiteral("VS"));
    auto* HS = preview->findChild<QScrollBar*>(QStringLiteral("HS"));
    ASSERT_TRUE(VS && HS);
    // The pixel rows the caret's line covers lie between the view's top and
    // the horizontal bar.
    const auto caretInView = [PI, HS] {
        // The page's negative position is the first page row in view. With the page at -58 and the
        // bar at 400, rows 58 to 458 are visible. Rounding the top down and the bottom up counts a
        // partly covered row as belonging to the line.
        const PageLine& line = PI->line(PI->caretLine());
        return std::floor(line.top) >= -PI->y() &&
               std::ceil(line.top + line.height) <= -PI->y() + HS->y();
    };
    const int last = PI->lineCount() - 1;
    std::vector<int> starts{0};  // where each line begins in the text
    // The one added is for the character that separates two lines in the accessible text. A first
    // line of 19 characters puts the start of the second at 20.
    for (int k = 0; k < last; ++k)
        starts.push_back(starts.back() + int(PI->line(k).text.size()) + 1);
    // One press more than there are lines to go, so that the last press finds the caret on the
    // last line and must leave it there.
    for (int k = 1; k <= last + 1; ++k) {
        const int before = VS->value();
        QTest::keyClick(PI, Qt::Key_Down);
        ASSERT_EQ(PI->caretLine(), std::min(k, last));
        EXPECT_TRUE(caretInView()) << k;
        // The accessible cursor has to stand at the beginning of the caret's line, since that is
        // where a screen reader starts to read.
        EXPECT_EQ(text->cursorPosition(), starts[size_t(PI->caretLine())]);
        if (k == 1) {
            EXPECT_GT(VS->value(), before) << "the first Down scrolls";
        }
    }
    EXPECT_GT(VS->value(), 0);
    for (int k = last - 1; k >= 0; --k) {
        QTest::keyClick(PI, Qt::Key_Up);
        ASSERT_EQ(PI->caretLine(), k);
        EXPECT_TRUE(caretInView()) << k;
    }
    // The caret is on the first line already; this press must still bring the page back to its
    // very top, margin included.
    QTest::keyClick(PI, Qt::Key_Up);
    EXPECT_EQ(VS->value(), VS->minimum());
    QTest::keyClick(PI, Qt::Key_PageDown);
    // A page down has to pass more than one line, or it would be no different from the Down key.
    EXPECT_GT(PI->caretLine(), 1);
    EXPECT_TRUE(caretInView());
    QTest::keyClick(PI, Qt::Key_End);
    EXPECT_EQ(PI->caretLine(), last);
    EXPECT_TRUE(caretInView());
    QTest::keyClick(PI, Qt::Key_PageUp);
    EXPECT_LT(PI->caretLine(), last);
    EXPECT_TRUE(caretInView());
    QTest::keyClick(PI, Qt::Key_Home);
    EXPECT_EQ(PI->caretLine(), 0);
    EXPECT_EQ(VS->value(), VS->minimum());
    // The bar moved the page away from the caret: Down goes on from the view.
    VS->setValue(VS->maximum());
    QTest::keyClick(PI, Qt::Key_Down);
    EXPECT_TRUE(caretInView());
    QTest::keyClick(PI, Qt::Key_Home);

    // The first line, "Расчет калорийности": its characters lie left to right
    // on one row inside the page, each found again at its own middle.
    const QString first = PI->line(0).text;
    QRect previous;
    for (int offset = 0; offset < first.size(); ++offset) {
        // The box is in the page widget's own coordinates, the same ones that offsetAt takes.
        const QRect box = PI->characterBox(offset);
        ASSERT_FALSE(box.isEmpty()) << offset;
        EXPECT_TRUE(PI->rect().contains(box)) << offset;
        if (offset > 0) {
            // Neighbours may share a left edge after rounding to whole pixels, but no character
            // may lie to the left of the one before it.
            EXPECT_GE(box.left(), previous.left()) << offset;
            EXPECT_EQ(box.top(), previous.top()) << offset;
        }
        if (first.at(offset) != u' ') {
            EXPECT_EQ(PI->offsetAt(box.center()), offset) << offset;
        }
        // Assistive tools work in screen coordinates, so the same box is expected shifted by the
        // widget's place on the screen, with its size unchanged.
        EXPECT_EQ(text->characterRect(offset), QRect(PI->mapToGlobal(box.topLeft()), box.size()));
        previous = box;
    }
    // The offset equal to the line's length is the separator, so the next one is the first
    // character of the second line.
    EXPECT_GT(PI->characterBox(int(first.size()) + 1).top(), previous.top())
        << "the second line lies below the first";
    // A point outside the page has no character, which is told by -1.
    EXPECT_EQ(PI->offsetAt(QPoint(-5, -5)), -1);
    delete preview.data();
}

TEST_F(PreviewTest, ResizeMovesTheBarsButKeepsTheLimits) {
    const ListReportSource report = sampleReport();
    QPointer<fPreView> preview = shown(report, optionsWith({}));
    preview->resize(1000, 700);
    // Gives the event loop time to deliver the resize before the geometry is read.
    QTest::qWait(10);
    auto* HS = preview->findChild<QScrollBar*>(QStringLiteral("HS"));
    auto* VS = preview->findChild<QScrollBar*>(QStringLiteral("VS"));
    auto* back = preview->findChild<QWidget*>(QStringLiteral("piBack"));
    const double px = PictureSurface::twipsPerPixelX();
    // The outer size, window frame included, is what the layout is worked out from.
    const QSize outer = preview->frameGeometry().size();
    // In pixels: 5 to the left, 10 off the width and the height, 2, 25 and 24.
    EXPECT_EQ(back->x(), 5);
    // 480 twips are 32 pixels at 15 twips to the pixel. An outer size of 1000 by 700 would then
    // leave a viewport of 990 by 658.
    EXPECT_EQ(back->y(), qRound(480 / px));
    EXPECT_EQ(back->width(), outer.width() - 10);
    EXPECT_EQ(back->height(), outer.height() - qRound(480 / px) - 10);
    EXPECT_EQ(VS->x(), back->width() - VS->width() - 2);
    EXPECT_EQ(VS->height(), back->height() - HS->height() - 25);
    EXPECT_EQ(HS->y(), back->height() - HS->height() - 24);
    EXPECT_EQ(HS->width(), back->width() - 2 - VS->width());
    // The limits do not depend on the window's size: a larger window still scrolls over the same
    // range.
    EXPECT_EQ(HS->maximum(), 5130);
    EXPECT_EQ(VS->maximum(), 12345);
    EXPECT_EQ(preview->scrollRanges().vs.smallStep, 1234);
    delete preview.data();
}

TEST_F(PreviewTest, PrinterListAndTooltipOnActivation) {
    const ListReportSource report = sampleReport();
    // Shared with the callback below, so that the test can change the printers after the window
    // has been opened.
    auto printers = std::make_shared<PrinterList>(
        PrinterList{{QStringLiteral("Kitchen"), QStringLiteral("Office"), QStringLiteral("Hall")},
                    QStringLiteral("Office")});
    PreviewOptions options = optionsWith({});
    options.printers = [printers] { return *printers; };
    QPointer<fPreView> preview = shown(report, options);
    auto* list = preview->findChild<QComboBox*>(QStringLiteral("cPrinters"));
    auto* button = preview->findChild<QToolButton*>(QStringLiteral("cmdPrint"));
    ASSERT_TRUE(list && button);
    // The list and its label are hidden, yet the list is filled and has the current printer
    // selected.
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(preview->findChild<QWidget*>(QStringLiteral("lPrinters"))->isVisible());
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), QStringLiteral("Office"));
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Office"));

    printers->current = QStringLiteral("Hall");
    QWidget other;
    other.show();
    // The preview has to lose activation first; only coming back to it is an activation that makes
    // it ask for the printers again.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(preview);
    EXPECT_TRUE(QTest::qWaitForWindowActive(preview));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Hall"));

    *printers = PrinterList{};
    // With no printer left, the tooltip has to say that the button makes a PDF.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(preview);
    EXPECT_TRUE(button->toolTip().contains(QStringLiteral("PDF")));
    delete preview.data();
}

TEST_F(PreviewTest, WithoutAPrinterEachClickSavesOnePdfPage) {
    const ListReportSource report = sampleReport();
    PreviewOptions options = optionsWith({});
    QStringList suggested;
    // One answer for each click, in order; the empty one in the middle is the cancelled dialog. A
    // further click would find the list used up.
    QStringList answers = {folder.filePath(QStringLiteral("first.pdf")), QString(),
                           folder.filePath(QStringLiteral("second.pdf"))};
    options.askPdfFileName = [&](const QString& name) {
        suggested << name;
        return answers.takeFirst();
    };
    QStringList saved;
    options.pdfSaved = [&](const QString& name) { saved << name; };
    QPointer<fPreView> preview = shown(report, options);
    auto* button = preview->findChild<QToolButton*>(QStringLiteral("cmdPrint"));
    for (int click = 0; click < 3; ++click) QTest::mouseClick(button, Qt::LeftButton);
    // The cancelled click was asked with the same name as the others, and an earlier save does not
    // change the suggestion.
    EXPECT_EQ(suggested, QStringList(3, QStringLiteral("Калорийность 2026-12-21.pdf")));
    EXPECT_TRUE(preview && preview->isVisible());  // the window stays open
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.pdf")}).size(),
              2);  // one was cancelled
    EXPECT_EQ(saved, (QStringList{folder.filePath(QStringLiteral("first.pdf")),
                                  folder.filePath(QStringLiteral("second.pdf"))}))
        << "each saved file is told, the cancelled one is not";
    // The second file must be as complete as the first: neither the earlier save nor the cancelled
    // click may leave a mark on the page.
    for (const char* name : {"first.pdf", "second.pdf"}) {
        const QString info =
            runTool(QStringLiteral("pdfinfo"), {folder.filePath(QLatin1String(name))});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+1\n)")))) << name;
        const QString text = runTool(QStringLiteral("pdftotext"),
                                     {folder.filePath(QLatin1String(name)), QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Итого:"))) << name;
    }
    delete preview.data();
}

// The program runs in the tray for days with the options it was given at start:
// the date is asked when a page is drawn and when a file name is suggested.
TEST_F(PreviewTest, DateIsTodaysWhenThePageIsDrawnAndWhenTheNameIsSuggested) {
    const ListReportSource report = sampleReport();
    QDate clock(2026, 12, 21);
    PreviewOptions options = optionsWith({});
    // Captured by reference, so that moving clock on changes the day for a preview that is already
    // open.
    options.today = [&clock] { return clock; };
    QStringList suggested;
    options.askPdfFileName = [&](const QString& name) {
        suggested << name;
        return QString();
    };
    // Reads the visit date back from the printed page. The file is written anew at each call, so
    // only the latest print is in it.
    const auto visitDate = [&](const fPreView& preview) {
        const QString text =
            printToPdf(preview.page(), folder.filePath(QStringLiteral("dated.pdf")));
        return QRegularExpression(QStringLiteral("Дата посещения: (\\d+ \\S+ \\d+ г\\.)"))
            .match(text)
            .captured(1);
    };
    QPointer<fPreView> monday = shown(report, options);
    auto* button = monday->findChild<QToolButton*>(QStringLiteral("cmdPrint"));
    QTest::mouseClick(button, Qt::LeftButton);
    // The day changes while the first window is open. Its next suggested name must follow, but its
    // page, already drawn, must not.
    clock = QDate(2026, 12, 23);
    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<fPreView> wednesday = shown(report, options);
    EXPECT_EQ(visitDate(*monday), QStringLiteral("21 декабря 2026 г."))
        << "a page keeps the date it was drawn on";
    EXPECT_EQ(visitDate(*wednesday), QStringLiteral("23 декабря 2026 г."));
    EXPECT_EQ(suggested, (QStringList{QStringLiteral("Калорийность 2026-12-21.pdf"),
                                      QStringLiteral("Калорийность 2026-12-23.pdf")}));
    delete monday.data();
    delete wednesday.data();
}

// Pixels of the shown page darker than mid grey, inside the part of the page
// that holds the heading (x 60..700, y 60..200 of the page).
int darkPixelsOfTheHeading(QWidget* page) {
    // The widget is rendered into an image without regard to what covers it on the screen. The
    // limits in the loops keep the reading inside an image smaller than the expected area.
    const QImage image = page->grab().toImage();
    int dark = 0;
    for (int y = 60; y < std::min(200, image.height()); ++y) {
        for (int x = 60; x < std::min(700, image.width()); ++x) {
            if (qGray(image.pixel(x, y)) < 128) ++dark;
        }
    }
    return dark;
}

// A report page is black on white in every theme; the controls around it
// follow the theme.
TEST_F(PreviewTest, PageIsBlackOnWhiteWhateverThePalette) {
    const ListReportSource report = sampleReport();
    // The palette belongs to the whole application and is put back at the end, so that later tests
    // do not run in the last theme.
    const QPalette given = QApplication::palette();
    const auto palette = [](QColor window, QColor text) {
        QPalette palette(text, window);
        // Text roles get one colour and surfaces the other, so a page that took any of these from
        // the palette would come out light on dark.
        for (const auto role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
            palette.setColor(role, text);
        }
        for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            palette.setColor(role, window);
        }
        palette.setColor(QPalette::Dark, window.lighter(150));
        return palette;
    };
    const struct {
        const char* name;
        QPalette palette;
    } themes[] = {
        {"the default", given},
        {"dark", palette(QColor(0x30, 0x2f, 0x2e), QColor(0xe7, 0xe4, 0xe0))},
        {"high contrast", palette(Qt::black, Qt::white)},
    };
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.name);
        QApplication::setPalette(theme.palette);
        // Built after the palette is set, so that both the drawing of the page and the controls
        // have the theme to contend with.
        QPointer<fPreView> preview = shown(report, optionsWith({}));
        auto* page = preview->findChild<QWidget*>(QStringLiteral("PI"));
        ASSERT_NE(page, nullptr);
        const QImage image = page->grab().toImage();
        // A point near the corner, clear of the text, which shows the colour of the bare sheet.
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << "the sheet is white";
        // The heading's three lines of 10- and 14-point text: thousands of pixels.
        EXPECT_GT(darkPixelsOfTheHeading(page), 1000);
        auto* back = preview->findChild<QWidget*>(QStringLiteral("piBack"));
        EXPECT_EQ(back->palette().color(QPalette::Window), theme.palette.color(QPalette::Dark))
            << "the viewport around the page follows the theme";
        delete preview.data();
    }
    QApplication::setPalette(given);
}

TEST_F(PreviewTest, PrinterThatCannotStartIsReportedInABox) {
    const ListReportSource report = sampleReport();
    PreviewOptions options = optionsWith({});
    options.askPdfFileName = [&](const QString&) {
        // The folder in this path is not there, so the file cannot be opened and printing fails at
        // its start.
        return folder.filePath(QStringLiteral("missing-folder/report.pdf"));
    };
    QPointer<fPreView> preview = shown(report, options);
    preview->cmdPrint_Click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Не удалось напечатать страницу!"));
    // A failed print must leave the window open for another attempt.
    EXPECT_TRUE(preview->isVisible());
    delete preview.data();
}

TEST_F(PreviewTest, ClosedWhileItsBoxIsOpenItGoesOnlyAfterTheBox) {
    // The close comes from inside the box's own loop, under the click that
    // opened the box; deleted there, the window and its button would be gone
    // under both.
    const ListReportSource report = sampleReport();
    PreviewOptions options = optionsWith({});
    options.askPdfFileName = [&](const QString&) {
        return folder.filePath(QStringLiteral("missing-folder/report.pdf"));  // fails: a box
    };
    QPointer<fPreView> preview = shown(report, options);
    bool aliveInBox = false;
    boxes.whileOpen = [&](const ScriptedBoxes::Shown&) {
        QEventLoop loop;  // the box's nested loop, which delivers the close
        // Set off from within the loop, so the close arrives while both the box and the click are
        // still on the stack.
        QTimer::singleShot(0, preview, &QWidget::close);
        // Leaves the loop a little later, after the close has been handled and a deletion it might
        // have scheduled could have been carried out.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        // Taken before the box returns. A plain deferred deletion made inside this loop could be
        // carried out by it, and the pointer would then be null here.
        aliveInBox = !preview.isNull();
    };
    QTest::mouseClick(preview->findChild<QToolButton*>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(aliveInBox);
    ASSERT_FALSE(preview.isNull()) << "still there as the click returns";
    // The close itself takes effect at once: the window is hidden, and only its deletion waits for
    // the click to finish.
    EXPECT_FALSE(preview->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull()) << "deleted once back in the event loop";
}

}  // namespace
}  // namespace kormilus::report
