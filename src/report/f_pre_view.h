#pragma once

#include <QDate>
#include <QPicture>
#include <QWidget>
#include <functional>

#include "report/print_module.h"
#include "report/report_source.h"
#include "report/scroll_rules.h"

class QComboBox;
class QLabel;
class QScrollBar;
class QToolButton;

namespace kormilus::base {
class Boxes;
}

namespace kormilus::report {

class PageView;

// What a preview asks of the system; tests replace parts of it.
struct PreviewOptions {
    // Today's date, asked each time it is needed: the program runs for days, and
    // a page drawn on Wednesday bears Wednesday's date.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    std::function<PrinterList()> printers = installedPrinters;
    // The PDF file to write when there is no printer; empty means cancelled.
    // By default a save dialog that suggests the given name.
    std::function<QString(const QString& suggested)> askPdfFileName;
    // Told the file's name once a page has been saved to it.
    std::function<void(const QString& fileName)> pdfSaved;
};

// The preview window: the calorie report on a page that the user moves about in a
// grey viewport with two scroll bars or the arrow keys, and prints as one A4 page
// on the current printer (or, with no printer installed, saves as a PDF file).
// It draws its own snapshot of the report while it loads; it is not modal and
// deletes itself when closed.
class fPreView : public QWidget {
    Q_OBJECT

public:
    // Opens one more preview of the report, maximized, without blocking the
    // caller. With no report list at all it shows "Не выбраны рецептуры!" and
    // opens nothing (nullptr). The report is read before this returns; boxes must
    // live as long as the window (the program's boxes do).
    static fPreView* open(const ReportSource& report, base::Boxes& boxes, QWidget* parent = nullptr,
                          PreviewOptions options = {});

    // Builds the window and loads it (Form_Load).
    fPreView(const ReportSource& report, base::Boxes& boxes, PreviewOptions options = {},
             QWidget* parent = nullptr);
    ~fPreView() override;

    // The retained page, as the print button prints it.
    const QPicture& page() const { return m_page; }
    const ScrollRanges& scrollRanges() const { return m_ranges; }

    // The click of cmdPrint: one page on the current printer, or a PDF file.
    void cmdPrint_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectControls();
    // The load (steps after the existence test): the empty-list message, the
    // scroll limits, the printer list, the drawing of the report.
    void Form_Load(const ReportSource& report);
    void Init_Scroll();
    void Show_Printers(QComboBox& cObj);
    void showPrinterTip();
    bool handlePageKey(int key);
    // A key that moves the reader over the page: the page and the caret.
    void read(PageKey key);
    void announceLater(const QString& text);
    void place(QWidget* widget, const base::TwipsRect& twips);
    void clipViewport();

    base::Boxes& m_boxes;
    PreviewOptions m_options;
    // While a box or dialog of the print button is open, a close hides the
    // window and its deletion waits until the box has returned.
    int m_boxesOpen = 0;
    bool m_closedInBox = false;
    double m_px;  // twips per pixel, horizontally
    double m_py;  // and vertically
    QPicture m_page;
    ScrollRanges m_ranges;
    base::TwipsRect m_backPlace;
    base::TwipsRect m_vsPlace;
    base::TwipsRect m_hsPlace;
    QToolButton* m_cmdPrint;
    QComboBox* m_cPrinters;
    QLabel* m_lPrinters;
    QWidget* m_piBack;
    QScrollBar* m_VS;
    QScrollBar* m_HS;
    PageView* m_PI;
};

}  // namespace kormilus::report
