// Prints the report through a real CUPS queue (cups-pdf) from the preview's
// print button. run-tests.sh sets the queue up when it runs as root and names it
// in KORMILUS_CUPS_QUEUE; without it the test is skipped.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "pdf_tools.h"
#include "report/f_pre_view.h"
#include "support/scripted_boxes.h"
#include "support/test_paths.h"

namespace kormilus::report {
namespace {

using testing::runTool;

// cups-pdf writes into ~/PDF of the user who submitted the job.
QString cupsPdfFolder() {
    const passwd* user = getpwuid(getuid());
    const QString home = user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath();
    return QDir(home).filePath(QStringLiteral("PDF"));
}

bool queueIdle(const QString& queue) {
    bool ok = false;
    const QString pending = runTool(
        QStringLiteral("lpstat"),
        {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o"), queue}, &ok);
    return ok && pending.trimmed().isEmpty();
}

TEST(CupsPrintTest, PrintButtonSendsOneA4PageToTheQueue) {
    const QString queue = qEnvironmentVariable("KORMILUS_CUPS_QUEUE");
    if (queue.isEmpty()) {
        GTEST_SKIP() << "no CUPS queue: KORMILUS_CUPS_QUEUE is not set (run-tests.sh sets up "
                        "cups-pdf only when it runs as root)";
    }
    ASSERT_EQ(QPrinterInfo::defaultPrinterName(), queue) << "the queue must be the default printer";
    ASSERT_TRUE(queueIdle(queue)) << "jobs still pending on " << queue.toStdString();

    const QDir out(cupsPdfFolder());
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);

    ListReportSource report;
    report.fullGroup = QStringLiteral("Женщины Вторая группа (1,6), 30-39 лет (2200 ккал)");
    report.fizEnergy = 2200;
    report.dishes = {{QStringLiteral("Борщ"), QStringLiteral("250"), 10, 5, 20, 0, 161}};
    testing::ScriptedBoxes boxes;
    PreviewOptions options;
    options.askPdfFileName = [](const QString&) { return QString(); };
    auto* preview = new fPreView(report, boxes, options);
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    auto* button = preview->findChild<QToolButton*>(QStringLiteral("cmdPrint"));
    EXPECT_EQ(button->toolTip(), queue);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(boxes.shown.empty());
    delete preview;

    // The file appears empty first; it is complete once the queue has no job left.
    QElapsedTimer clock;
    clock.start();
    QString printed;
    while (clock.elapsed() < 60000) {
        if (queueIdle(queue)) {
            for (const QFileInfo& file :
                 out.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files)) {
                // cups-pdf names the file after the job and overwrites an older one.
                if (file.lastModified() >= started && file.size() > 0) {
                    printed = file.filePath();
                }
            }
            if (!printed.isEmpty()) break;
        }
        QTest::qWait(100);
    }
    ASSERT_FALSE(printed.isEmpty()) << "no new file in " << out.path().toStdString();

    const QString info = runTool(QStringLiteral("pdfinfo"), {printed});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral(R"(Pages:\s+1\n)"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral(R"(Page size:\s+59[56][.\d]* x 84[12][.\d]* pts \(A4\))"))))
        << info.toStdString();

    // For a person to look at.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
             QStringLiteral("-singlefile"), printed,
             QDir(testing::artifactDir()).filePath(QStringLiteral("report-cups-page"))});
    QFile::remove(printed);
}

}  // namespace
}  // namespace kormilus::report
