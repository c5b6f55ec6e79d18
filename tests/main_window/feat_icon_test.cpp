// The icon against the drawing it copies, rendered by Qt's SVG icon plugin, at
// the sizes trays, title bars and task bars ask for: the pixels of the
// installed PNG renderings (rsvg-convert's) up to 128 px, painted otherwise.
#include "main_window/feat_icon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <cstdlib>

#include "support/test_paths.h"

namespace kormilus::main_window {
namespace {

struct Difference {
    double mean = 0;  // per channel, 0..255
    int largest = 0;
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int delta : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                                    qAlpha(p) - qAlpha(q)}) {
                sum += std::abs(delta);
                d.largest = std::max(d.largest, std::abs(delta));
            }
        }
    }
    d.mean = double(sum) / (4.0 * a.width() * a.height());
    return d;
}

TEST(FeatIconTest, LooksAsTheDrawingAtEverySize) {
    const QString drawing =
        testing::sourcePath(QStringLiteral("src/main_window/main_window_icon.svg"));
    ASSERT_TRUE(QFile::exists(drawing)) << qPrintable(drawing);
    const QIcon reference(drawing);
    const QIcon icon = featIcon();
    // The installed sizes are another renderer's: its edges are smoothed a
    // little otherwise (most at 16 px, where every edge pixel counts); a stale
    // picture, such as the fork without its halo, is off by three times that.
    constexpr int kAnyPixel = 255;
    struct Case {
        int size;
        double mean;  // the bounds of the difference
        int largest;
    };
    for (const auto [size, mean, largest] :
         {Case{16, 8.0, kAnyPixel}, Case{20, 0.25, 48}, Case{22, 1.5, kAnyPixel},
          Case{24, 1.5, kAnyPixel}, Case{32, 1.5, kAnyPixel}, Case{40, 0.25, 48},
          Case{48, 1.5, kAnyPixel}, Case{64, 1.5, kAnyPixel}, Case{96, 0.25, 48},
          Case{128, 1.5, kAnyPixel}, Case{256, 0.25, 48}}) {
        SCOPED_TRACE(size);
        const QImage expected = reference.pixmap(size, size)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage actual =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(expected.size(), QSize(size, size)) << "the SVG icon plugin is missing";
        ASSERT_EQ(actual.size(), QSize(size, size));
        const Difference d = compare(expected, actual);
        EXPECT_LT(d.mean, mean);
        EXPECT_LE(d.largest, largest);
    }
    // A disabled icon is greyed as any other.
    for (const int size : {32, 40}) {
        EXPECT_NE(icon.pixmap(size, QIcon::Disabled).toImage(), icon.pixmap(size).toImage());
    }
}

}  // namespace
}  // namespace kormilus::main_window
