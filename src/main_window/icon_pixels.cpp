// Build tool: an installed PNG rendering of the icon as the raw pixels the
// client hands the window system (32-bit premultiplied ARGB in this machine's
// byte order, row after row), so that the client reads them without decoding.
//     icon_pixels IN.png OUT
#include <QFile>
#include <QImage>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_pixels IN.png OUT\n");
        return 2;
    }
    const QImage image = QImage(QString::fromLocal8Bit(argv[1]))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (image.isNull() || !out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) !=
            image.sizeInBytes()) {
        std::fprintf(stderr, "icon_pixels: cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
