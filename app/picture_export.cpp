#include "app/picture_export.h"

#include "app/file_write.h"
#include "app/point_store.h"
#include "canvas/qt_widget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

QImage canvas_picture(VELK::Qt_widget& canvas)
{
    QImage image(canvas.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    canvas.draw_picture(painter, QRectF(image.rect()));
    painter.end();
    return image;
}

namespace {

enum class Picture_format { png, svg, pdf };

// Draws the picture onto out in format; false when the device would not
// take it, with error set where the device says why.
bool draw_picture_to(VELK::Qt_widget& canvas, Picture_format format, QIODevice& out, QString& error)
{
    switch (format) {
    case Picture_format::png: {
        QImageWriter writer(&out, "png");
        if (writer.write(canvas_picture(canvas)))
            return true;
        error = writer.errorString();
        return false;
    }
    case Picture_format::svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(canvas.size());
        svg.setViewBox(QRect(QPoint(0, 0), canvas.size()));
        // The screen's resolution: the drawing is as large as the canvas on
        // the screen, and its text has the screen's size.
        svg.setResolution(canvas.logicalDpiY());
        svg.setTitle(demo_title);
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        canvas.draw_picture(painter, QRectF(QPoint(0, 0), canvas.size()));
        return painter.end();
    }
    case Picture_format::pdf: {
        QPdfWriter pdf(&out);
        pdf.setTitle(demo_title);
        pdf.setCreator(demo_title);
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        canvas.draw_picture(painter, QRectF(painter.viewport()));
        return painter.end();
    }
    }
    return false;
}

} // namespace

bool export_picture(VELK::Qt_widget& canvas, const QString& file, QString& error)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    Picture_format format;
    if (suffix == QLatin1String("png"))
        format = Picture_format::png;
    else if (suffix == QLatin1String("svg"))
        format = Picture_format::svg;
    else if (suffix == QLatin1String("pdf"))
        format = Picture_format::pdf;
    else {
        error = QCoreApplication::translate("Picture_export", "%1: the name must end in .png, .svg or .pdf").arg(file);
        return false;
    }
    // Written as the points are saved: a target that is not a regular file
    // is refused, a failed write (a full disk) leaves nothing of its name
    // and says why.
    return write_file_safely(
        file,
        [&](QIODevice& out, QString& why) {
            if (draw_picture_to(canvas, format, out, why))
                return true;
            if (why.isEmpty())
                why = QCoreApplication::translate("Picture_export", "the picture could not be drawn");
            return false;
        },
        error);
}
