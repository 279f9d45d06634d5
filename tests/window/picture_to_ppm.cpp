// Writes a picture file (PNG, or SVG drawn with the toolkit's own SVG
// renderer at its own size on white) to standard output as a binary PPM,
// for the window tests to look at the pictures that Export Picture writes:
//   picture_to_ppm FILE
// Exits 1 with the reason on standard error when the file does not read.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int refuse(const QString& path, const char* why)
{
    std::fprintf(stderr, "picture_to_ppm: %s: %s\n", qPrintable(path), why);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // No display is needed: the fonts of an SVG's text come from the
    // offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_to_ppm FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (!QFile::exists(path))
        return refuse(path, "no such file");

    QImage image;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer svg(path);
        if (!svg.isValid())
            return refuse(path, "not a valid SVG file");
        const QSize size = svg.defaultSize();
        if (size.isEmpty() || size.width() > 20000 || size.height() > 20000)
            return refuse(path, "the SVG's size is empty or beyond 20000 pixels");
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        svg.render(&painter);
    } else if (!image.load(path)) {
        return refuse(path, "not a picture that Qt reads");
    }

    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    std::printf("P6\n%d %d\n255\n", rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
        std::fwrite(rgb.constScanLine(y), 3, size_t(rgb.width()), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
