// The painted icon against the drawing it copies, rendered by Qt's SVG icon
// plugin, at the sizes trays, title bars and task bars ask for.
#include "link/main_window/feat_icon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <cstdlib>

#include "support/test_paths.h"

namespace kormilus::link {
namespace {

struct Difference {
    double mean = 0;  // per channel, 0..255
    int largest = 0;
};

// Goes by the size of a, so b must be at least as large; the test asserts both sizes before it
// calls this. Both images come in premultiplied, where a fully transparent pixel is zero in every
// channel, so a colour nobody can see adds no difference.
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
    // Four samples a pixel: a 16x16 icon has 1024, so one pixel off by 48 in every channel adds
    // 192 and gives a mean of 0.1875. An empty image would divide by zero.
    d.mean = double(sum) / (4.0 * a.width() * a.height());
    return d;
}

TEST(FeatIconTest, LooksAsTheDrawingAtEverySize) {
    const QString drawing =
        testing::sourcePath(QStringLiteral("src/link/main_window/main_window_icon.svg"));
    ASSERT_TRUE(QFile::exists(drawing)) << qPrintable(drawing);
    const QIcon reference(drawing);
    const QIcon painted = featIcon();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage expected = reference.pixmap(size, size)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage actual = painted.pixmap(size, size)
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(expected.size(), QSize(size, size)) << "the SVG icon plugin is missing";
        ASSERT_EQ(actual.size(), QSize(size, size));
        const Difference d = compare(expected, actual);
        // The two bounds catch different faults: the mean a slight shift over the whole icon, the
        // largest delta a single misplaced edge that the mean would hide at 256x256.
        EXPECT_LT(d.mean, 0.25);
        EXPECT_LE(d.largest, 48);
    }
    // A disabled icon is greyed as any other.
    EXPECT_NE(painted.pixmap(32, QIcon::Disabled).toImage(), painted.pixmap(32).toImage());
}

}  // namespace
}  // namespace kormilus::link
