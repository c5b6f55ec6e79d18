#include "report/f_pre_view.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "base/boxes.h"
#include "base/qt_access_keys.h"
#include "base/qt_accessibility.h"
#include "base/twips.h"
#include "report/form_kkal.h"
#include "report/page_view.h"
#include "report/picture_surface.h"

namespace kormilus::report {

namespace {

// Design places, in twips; those of VS, HS and PI are inside piBack.
constexpr base::TwipsRect kWindowPlace{60, 450, 8100, 6075};
constexpr base::TwipsRect kPrintPlace{0, 0, 375, 375};
constexpr base::TwipsRect kPrintersPlace{1320, 120, 3615, 315};
constexpr base::TwipsRect kPrintersCaptionPlace{480, 120, 765, 195};
constexpr base::TwipsRect kBackPlace{0, 480, 6735, 4815};
constexpr base::TwipsRect kVsPlace{4200, 0, 255, 2655};
constexpr base::TwipsRect kHsPlace{0, 2880, 4455, 255};
constexpr base::TwipsRect kPagePlace{600, 360, kPageWidth, kPageHeight};

const QString kNoRecipes = QStringLiteral("Не выбраны рецептуры!");
// How long a result waits to be announced after a dialog. Measured with
// Orca 43: it tells of the window coming back within about 0.3 s, and while
// the events of the dialog still queue up (a file dialog sends hundreds as a
// name is typed) it drops a notification.
constexpr int kAnnounceDelayMs = 1200;
const QString kNoPrinterTip =
    QStringLiteral("Принтер не установлен: страница будет сохранена в файл PDF");

// The picture of cmdPrint: a small printer with a sheet in it.
QIcon printerIcon() {
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(40, 40, 40));
    painter.setBrush(Qt::white);
    painter.drawRect(5, 1, 10, 7);
    painter.setBrush(QColor(120, 120, 120));
    painter.drawRect(1, 7, 18, 8);
    painter.setBrush(Qt::white);
    painter.drawRect(5, 12, 10, 7);
    painter.drawLine(7, 15, 13, 15);
    painter.setPen(QColor(80, 220, 80));
    painter.drawPoint(16, 9);
    return QIcon(pixmap);
}

QString askPdfFileNameWithDialog(QWidget* parent, const QString& suggested) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    QFileDialog dialog(parent, QStringLiteral("Сохранить отчет в PDF"), folder,
                       QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(suggested);
    base::addOtherGroupAccessKeys(&dialog);
    if (dialog.exec() != QDialog::Accepted) {
        return QString();
    }
    QString name = dialog.selectedFiles().value(0);
    if (!name.isEmpty() && !name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".pdf");
    }
    return name;
}

}  // namespace

fPreView* fPreView::open(const ReportSource& report, base::Boxes& boxes, QWidget* parent,
                         PreviewOptions options) {
    if (!report.listExists()) {
        boxes.message(kNoRecipes, base::BoxIcon::None, base::BoxButtons::Ok,
                      base::kApplicationTitle);
        return nullptr;
    }
    auto* preview = new fPreView(report, boxes, std::move(options), parent);
    preview->showMaximized();
    return preview;
}

fPreView::fPreView(const ReportSource& report, base::Boxes& boxes, PreviewOptions options,
                   QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_boxes(boxes),
      m_options(std::move(options)),
      m_px(PictureSurface::twipsPerPixelX()),
      m_py(PictureSurface::twipsPerPixelY()) {
    setObjectName(QStringLiteral("fPreView"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Предварительный просмотр "));
    base::presentAsFrame(this);
    if (!m_options.askPdfFileName) {
        m_options.askPdfFileName = [this](const QString& suggested) {
            return askPdfFileNameWithDialog(this, suggested);
        };
    }
    createControls();
    connectControls();
    Form_Load(report);
}

void fPreView::createControls() {
    resize(base::pixelsHalfEven(kWindowPlace.width, m_px),
           base::pixelsHalfEven(kWindowPlace.height, m_py));

    m_cmdPrint = new QToolButton(this);
    m_cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    m_cmdPrint->setIcon(printerIcon());
    m_cmdPrint->setIconSize(QSize(20, 20));
    // The button shows a picture and no caption; its tooltip names the printer.
    m_cmdPrint->setAccessibleName(QStringLiteral("Печать"));
    // A click must leave the focus on the page, or the arrow keys stop scrolling.
    m_cmdPrint->setFocusPolicy(Qt::TabFocus);
    place(m_cmdPrint, kPrintPlace);

    m_cPrinters = new QComboBox(this);
    m_cPrinters->setObjectName(QStringLiteral("cPrinters"));
    m_cPrinters->setEditable(false);
    place(m_cPrinters, kPrintersPlace);
    m_cPrinters->hide();
    m_lPrinters = new QLabel(QStringLiteral("Принтеры"), this);
    m_lPrinters->setObjectName(QStringLiteral("lPrinters"));
    place(m_lPrinters, kPrintersCaptionPlace);
    m_lPrinters->adjustSize();
    m_lPrinters->hide();
    m_lPrinters->setBuddy(m_cPrinters);
    base::nameComboBox(m_cPrinters, m_lPrinters->text());

    m_piBack = new QWidget(this);
    m_piBack->setObjectName(QStringLiteral("piBack"));
    m_piBack->setAutoFillBackground(true);
    QPalette back = m_piBack->palette();
    back.setColor(QPalette::Window, back.color(QPalette::Dark));
    m_piBack->setPalette(back);
    m_backPlace = kBackPlace;
    place(m_piBack, m_backPlace);

    m_PI = new PageView(m_page, m_piBack);
    m_PI->setGeometry(QRect(QPoint(base::pixelsHalfEven(kPagePlace.left, m_px),
                                   base::pixelsHalfEven(kPagePlace.top, m_py)),
                            PictureSurface::pagePixelSize()));
    m_piBack->setFocusProxy(m_PI);

    m_VS = new QScrollBar(Qt::Vertical, m_piBack);
    m_VS->setObjectName(QStringLiteral("VS"));
    m_VS->setRange(0, 3);
    m_VS->setPageStep(100);
    m_VS->setValue(0);
    m_vsPlace = kVsPlace;
    place(m_VS, m_vsPlace);
    m_HS = new QScrollBar(Qt::Horizontal, m_piBack);
    m_HS->setObjectName(QStringLiteral("HS"));
    m_HS->setRange(100, 11710);
    m_HS->setPageStep(kHsLargeStep);
    m_HS->setValue(100);
    m_hsPlace = kHsPlace;
    place(m_HS, m_hsPlace);
    clipViewport();
}

void fPreView::connectControls() {
    connect(m_cmdPrint, &QToolButton::clicked, this, &fPreView::cmdPrint_Click);
    // valueChanged also fires while the thumb is dragged (tracking is on).
    connect(m_HS, &QScrollBar::valueChanged, this,
            [this](int value) { m_PI->move(base::pixelsHalfEven(-value, m_px), m_PI->y()); });
    connect(m_VS, &QScrollBar::valueChanged, this,
            [this](int value) { m_PI->move(m_PI->x(), base::pixelsHalfEven(-value, m_py)); });
}

void fPreView::Form_Load(const ReportSource& report) {
    if (report.isEmpty()) {
        m_boxes.message(kNoRecipes, base::BoxIcon::None, base::BoxButtons::Ok,
                        base::kApplicationTitle);
    }
    Init_Scroll();
    Show_Printers(*m_cPrinters);
    PictureSurface PI;
    Form_Kkal(PI, report, m_options.today());
    m_page = PI.finish();
    m_PI->setTextLines(PI.textLayout());
    m_PI->update();
    showPrinterTip();

    // The window sees every key before the control that has the focus.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
    base::markFocusedControls(this);
    m_PI->setFocus();
}

fPreView::~fPreView() = default;

void fPreView::place(QWidget* widget, const base::TwipsRect& twips) {
    widget->setGeometry(base::pixelsHalfEven(twips, m_px, m_py));
}

// The viewport's rules were made for window frames of their time: the bars end
// short of piBack's right and bottom edges, which lay outside the window then.
// Where the frame is thinner, the page must not show beyond the bars.
void fPreView::clipViewport() {
    const QRect vs = m_VS->geometry();
    const QRect hs = m_HS->geometry();
    m_piBack->setMask(QRegion(0, 0, vs.right() + 1, hs.top()) +
                      QRegion(0, hs.top(), hs.right() + 1, hs.height()));
}

void fPreView::Init_Scroll() {
    ScrollSizes sizes;
    sizes.pageTop = kPagePlace.top;
    sizes.pageWidth = kPagePlace.width;
    sizes.pageHeight = kPagePlace.height;
    // piBack has no border: its inner size is its size.
    sizes.viewportInnerWidth = m_backPlace.width;
    sizes.viewportInnerHeight = m_backPlace.height;
    sizes.vsWidth = m_vsPlace.width;
    sizes.hsHeight = m_hsPlace.height;
    m_ranges = report::Init_Scroll(sizes);

    // Setting the limits leaves the page at its design place: the bars must not
    // report a value change while they are set up.
    const QSignalBlocker blockHs(m_HS);
    const QSignalBlocker blockVs(m_VS);
    m_HS->setRange(m_ranges.hs.minimum, m_ranges.hs.maximum);
    m_HS->setSingleStep(m_ranges.hs.smallStep);
    m_HS->setPageStep(m_ranges.hs.largeStep);
    m_VS->setRange(m_ranges.vs.minimum, m_ranges.vs.maximum);
    m_VS->setSingleStep(m_ranges.vs.smallStep);
    m_VS->setPageStep(m_ranges.vs.largeStep);
}

void fPreView::Show_Printers(QComboBox& cObj) {
    cObj.clear();
    const PrinterList printers = m_options.printers();
    if (printers.names.isEmpty()) {
        return;
    }
    cObj.addItems(printers.names);
    if (cObj.count() > 0) {
        cObj.setCurrentIndex(cObj.findText(printers.current));
    }
}

void fPreView::showPrinterTip() {
    const QString current = m_options.printers().current;
    m_cmdPrint->setToolTip(current.isEmpty() ? kNoPrinterTip : current);
}

void fPreView::closeEvent(QCloseEvent* event) {
    if (m_boxesOpen > 0) {
        // Deleted now, the window would be gone under the box's own loop and
        // under the click that opened it.
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_closedInBox = true;
    }
    QWidget::closeEvent(event);
}

void fPreView::announceLater(const QString& text) {
    // After a dialog the reader first tells of the window coming back; said at
    // once, the result would be cut short by that.
    QTimer::singleShot(kAnnounceDelayMs, this, [this, text] { base::announce(this, text); });
}

void fPreView::cmdPrint_Click() {
    ++m_boxesOpen;
    const auto done = qScopeGuard([this] {
        if (--m_boxesOpen == 0 && m_closedInBox) deleteLater();
    });
    const QString current = m_options.printers().current;
    bool printed = false;
    if (current.isEmpty()) {
        // No printer: what a Linux user expects of "print" is a PDF file.
        const QString fileName = m_options.askPdfFileName(defaultPdfFileName(m_options.today()));
        if (fileName.isEmpty()) {
            return;
        }
        printed = printPage(m_page, QString(), fileName);
        // Nothing on the screen changes when a file is written: say where it went.
        if (printed) {
            if (m_options.pdfSaved) m_options.pdfSaved(fileName);
            announceLater(QStringLiteral("Отчет сохранен в файл: ") +
                          QFileInfo(fileName).fileName());
        }
    } else {
        printed = printPage(m_page, current, QString());
        if (printed) announceLater(QStringLiteral("Страница отправлена на принтер ") + current);
    }
    if (!printed) {
        m_boxes.message(QStringLiteral("Не удалось напечатать страницу!"), base::BoxIcon::Error,
                        base::BoxButtons::Ok, base::kApplicationTitle);
    }
}

bool fPreView::handlePageKey(int key) {
    switch (key) {
        case Qt::Key_Right:
            m_HS->setValue(stepForward(m_HS->value(), m_ranges.hs));
            return true;
        case Qt::Key_Left:
            m_HS->setValue(stepBack(m_HS->value(), m_ranges.hs));
            return true;
        case Qt::Key_Up:
            read(PageKey::LineUp);
            return true;
        case Qt::Key_Down:
            read(PageKey::LineDown);
            return true;
        case Qt::Key_PageUp:
            read(PageKey::ScreenUp);
            return true;
        case Qt::Key_PageDown:
            read(PageKey::ScreenDown);
            return true;
        case Qt::Key_Home:
            read(PageKey::Top);
            return true;
        case Qt::Key_End:
            read(PageKey::Bottom);
            return true;
        default:
            return false;
    }
}

void fPreView::read(PageKey key) {
    // In whole pixels, as the page is placed: the rows a line's characters
    // cover, and the view down to the horizontal bar.
    const auto twips = [this](double pixels) { return int(base::roundHalfEven(pixels * m_py)); };
    std::vector<LineSpan> lines;
    lines.reserve(size_t(m_PI->lineCount()));
    for (int i = 0; i < m_PI->lineCount(); ++i) {
        const PageLine& line = m_PI->line(i);
        lines.push_back({twips(std::floor(line.top)), twips(std::ceil(line.top + line.height))});
    }
    const ReadingPlace place =
        readingStep(key, m_VS->value(), m_ranges.vs, twips(m_HS->y()), lines, m_PI->caretLine());
    // The page moves first: what the caret's event makes a reader look up is
    // then where it is on the screen.
    m_VS->setValue(place.value);
    m_PI->setCaretLine(place.line);
}

bool fPreView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        if (watched == m_PI && handlePageKey(key)) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fPreView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void fPreView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize outer = frameGeometry().size();
    const PreviewLayout layout =
        resizeLayout(int(base::roundHalfEven(outer.width() * m_px)),
                     int(base::roundHalfEven(outer.height() * m_py)), kBackPlace.top,
                     m_vsPlace.width, m_hsPlace.height, m_px, m_py);
    m_backPlace = layout.piBack;
    place(m_piBack, m_backPlace);
    m_vsPlace = layout.vs;
    m_hsPlace = layout.hs;
    place(m_VS, m_vsPlace);
    place(m_HS, m_hsPlace);
    clipViewport();
}

void fPreView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        showPrinterTip();
    }
    QWidget::changeEvent(event);
}

}  // namespace kormilus::report
