// The canvas printed and drawn as a picture: the printout, and the picture
// that the exports and printing make of the screen's layers.
#include "canvas/qt_widget.h"

#include "canvas/painter_state.h"
#include "canvas/print_setup.h"

#include <QPrinter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace VELK {

void Qt_widget::print_to_ps()
{
    settle_clear();
    if (!run_print_setup(*printer, this))
        return;
    // The screen painter is closed for the length of the print: a layer
    // that resizes the canvas while it prints replaces the pixmap, which
    // must not happen under an open painter. Redraws wait until the end.
    QPainter* screen_painter = painter;
    const Painter_state screen_state(*screen_painter);
    const Picture_settings settings = picture_settings();
    const QPainter::CompositionMode screen_mode = screen_painter->compositionMode();
    const bool screen_clipping = screen_painter->hasClipping();
    const QRegion screen_clip = screen_painter->clipRegion();
    screen_painter->end();
    printing = true;
    redraw_pending = false;
    bool locked = false;
    const QString failure = print_checked(*printer, [&](QPainter& print_painter) {
        lock();
        locked = true;
        // The page is the printer's printable area; the paper is not
        // cleared.
        paint_picture(print_painter, QRectF(print_painter.viewport()), false, settings);
    });
    painter = screen_painter;
    printing = false;
    painter->begin(pixmap);
    screen_state.restore(*painter);
    painter->setCompositionMode(screen_mode);
    if (screen_clipping)
        painter->setClipRegion(screen_clip);
    if (redraw_pending) {
        // The canvas changed while it printed (a resize, say): the picture
        // is rebuilt now, on the screen painter.
        redraw_pending = false;
        redraw();
    }
    if (locked)
        unlock();
    if (!failure.isEmpty())
        report_print_failure(this, failure);
}

Qt_widget::Picture_settings Qt_widget::picture_settings() const
{
    const QFont font = painter->font();
    // The font as the screen painter resolved it, for the pixmap's dots
    // per inch.
    const qreal dpi = pixmap->logicalDpiY();
    const qreal pixels = font.pixelSize() > 0 ? qreal(font.pixelSize()) : font.pointSizeF() * dpi / 72;
    return {painter->pen().widthF(), font, pixels, dpi, painter->background().color()};
}

void Qt_widget::paint_picture(QPainter& target, const QRectF& area, bool with_background,
                              const Picture_settings& settings)
{
    const double w = std::max(1, width()), h = std::max(1, height());
    const double s = std::min(area.width() / w, area.height() / h);
    if (!(s > 0) || !std::isfinite(s))
        return;
    target.translate(area.x() + (area.width() - w * s) / 2, area.y() + (area.height() - h * s) / 2);
    target.scale(s, s);

    // A new painter's state, not what the screen's last drawing left
    // (its pen's colour, a brush, a raster operation). The line width is
    // the canvas's own, set once for all drawing: a new painter's would
    // draw every line thinner than the screen does.
    QPen pen;
    pen.setWidthF(settings.line_width);
    target.setPen(pen);
    target.setBrush(Qt::NoBrush);
    target.setBackground(settings.background);

    // The font resolves for the output's dots per inch, in the painter's
    // units before the scaling. How much larger a pixel of the canvas is on
    // the output than on the screen: 1 for an image of the canvas's size,
    // about 1.6 for an A4 page.
    const QPaintDevice* device = target.device();
    const qreal device_dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : settings.dpi;
    const QTransform& scaled = target.worldTransform();
    const double units = std::sqrt(std::fabs(scaled.determinant()));
    const double enlargement = units * settings.dpi / device_dpi;
    const double pixels = settings.font_pixels / std::max(1.0, enlargement);
    QFont font = settings.font;
    if (pixels > 0 && std::isfinite(pixels))
        font.setPointSizeF(pixels * 72 / device_dpi);
    target.setFont(font);

    const QRectF canvas_area(0, 0, w, h);
    if (with_background)
        target.fillRect(canvas_area, settings.background);
    target.setClipRect(canvas_area);
    QPainter* screen_painter = painter;
    painter = &target;
    draw_layers(false);
    painter = screen_painter;
}

void Qt_widget::draw_picture(QPainter& target, const QRectF& area)
{
    settle_clear();
    const Picture_settings settings = picture_settings();
    lock();
    paint_picture(target, area, true, settings);
    unlock();
}

} // namespace VELK
