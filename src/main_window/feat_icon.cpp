#include "main_window/feat_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QResource>
#include <QStyle>
#include <QStyleOption>

namespace kormilus::main_window {
namespace {

class PlateIconEngine : public QIconEngine {
public:
    // Through the pixmap of that size, which is kept: the tray icon's window
    // paints the icon this way on every expose.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const int side = qMin(rect.width(), rect.height());
        if (side <= 0) return;
        QPixmap picture = pixmap(QSize(side, side) * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(QRect(rect.x() + (rect.width() - side) / 2,
                                  rect.y() + (rect.height() - side) / 2, side, side),
                            picture);
    }

    // The drawing of main_window_icon.svg, in the units of its 64 x 64 view box.
    static void drawPlate(QPainter* painter, const QRect& rect) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const qreal side = qMin(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / 64.0, side / 64.0);

        // The plate.
        painter->setPen(QPen(QColor(0x2f, 0x6f, 0x9f), 4));
        painter->setBrush(QColor(0xff, 0xff, 0xff));
        painter->drawEllipse(QPointF(38, 34), 24, 24);
        painter->setPen(QPen(QColor(0x8f, 0xb8, 0xd8), 2.5));
        painter->setBrush(QColor(0xea, 0xf3, 0xfa));
        painter->drawEllipse(QPointF(38, 34), 14, 14);

        // The fork: four tines, the neck and the handle; first each part with a
        // white halo, so that it reads on dark panels too, then in its own grey.
        QPainterPath neck;
        neck.moveTo(3, 18);
        neck.lineTo(15, 18);
        neck.lineTo(15, 21);
        neck.quadTo(15, 26, 11, 27);
        neck.lineTo(7, 27);
        neck.quadTo(3, 26, 3, 21);
        neck.closeSubpath();
        const auto fork = [&] {
            for (const qreal x : {3.0, 7.5, 12.0}) {
                painter->drawRoundedRect(QRectF(x, 4, 3, 16), 1.5, 1.5);
            }
            painter->drawPath(neck);
            painter->drawRoundedRect(QRectF(6.5, 26, 5, 34), 2.5, 2.5);
        };
        painter->setPen(
            QPen(QColor(0xff, 0xff, 0xff), 3, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter->setBrush(QColor(0xff, 0xff, 0xff));
        fork();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x5a, 0x5f, 0x66));
        fork();
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // Made once a size: at start the tray icon's window and the main
        // window each hand the window system every size of it.
        const QString key = QStringLiteral("kormilus-plate-%1x%2-%3")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(int(mode));
        QPixmap cached;
        if (QPixmapCache::find(key, &cached)) return cached;
        QPixmap picture = drawn(size, mode);
        QPixmapCache::insert(key, picture);
        return picture;
    }

    static QPixmap drawn(const QSize& size, QIcon::Mode mode) {
        // Most sizes installed for the desktop are compiled in as the pixels
        // of those PNG files: copying them costs a small part of painting
        // (or decoding) them, and the window system is handed four sizes at
        // every start. Any other size is painted.
        QPixmap picture;
        if (size.width() == size.height()) {
            const QResource pixels(QStringLiteral(":/kormilus/icon/%1.argb").arg(size.width()));
            const QByteArray bytes = pixels.isValid() ? pixels.uncompressedData() : QByteArray();
            if (bytes.size() == qsizetype(size.width()) * size.height() * 4) {
                picture = QPixmap::fromImage(
                    QImage(reinterpret_cast<const uchar*>(bytes.constData()), size.width(),
                           size.height(), size.width() * 4, QImage::Format_ARGB32_Premultiplied));
            }
        }
        if (picture.size() != size) {
            picture = QPixmap(size);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            drawPlate(&painter, QRect(QPoint(0, 0), size));
        }
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            // Disabled and selected looks as the style makes them for any icon.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            return QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        return picture;
    }

    QIconEngine* clone() const override { return new PlateIconEngine; }
    QString key() const override { return QStringLiteral("kormilus-plate"); }
};

}  // namespace

QIcon featIcon() { return QIcon(new PlateIconEngine); }

}  // namespace kormilus::main_window
