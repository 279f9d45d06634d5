// The canvas itself: its pixmap and painter, made, resized for the widget
// and the screen's pixel ratio, cleared, copied to the screen and redrawn.
// The world window, the drawing state, printing and the event dispatch of
// Qt_widget stand in the qt_widget_*.cpp files beside it.
#include "canvas/qt_widget.h"

#include "canvas/canvas_accessible.h"
#include "canvas/focus_frame.h"
#include "canvas/painter_state.h"
#include "canvas/qt_widget_layer.h"
#include "canvas/raster_image.h"
#include "canvas/screen_copy.h"
#include "canvas/thread_pool.h"

#include <QPaintEvent>
#include <QPrinter>
#include <QResizeEvent>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VELK {

namespace {

// From this size of picture (a quarter of a megabyte: a canvas of 256 by
// 256 device pixels) the threads' copy to the screen pays for handing the
// rows out.
constexpr qsizetype copy_threads_from = 256 * 1024;

} // namespace

Qt_widget::Qt_widget(QWidget* parent, const char* name) : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The pixmap covers the whole widget: nothing needs erasing before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("VELK::Qt_widget"));
    // What assistive technology calls the canvas; the program describes
    // what it shows.
    install_canvas_accessible();
    setAccessibleName(tr("Canvas"));

    set_scales();
    emit rangesChanged();

    matrix = new QTransform;
    printer = new QPrinter(QPrinter::ScreenResolution);
    pixmap = new QPixmap(sized_pixmap());
    painter = new QPainter;
    painter->begin(pixmap);
    painter->setWorldTransform(*matrix, false);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);

    setBackgroundColor(Qt::white);
    painter->setPen(QPen(Qt::black, 2, Qt::SolidLine));
    clear_pixmap(painter->background().color());
}

Qt_widget::~Qt_widget()
{
    // The layers belong to their owners and outlive the canvas here; they
    // only forget it, and the lists go.
    for (Qt_widget_layer* l : layers)
        l->widget = nullptr;
    for (Qt_widget_layer* l : standard_layers)
        l->widget = nullptr;
    layers.clear();
    standard_layers.clear();
    if (painter->isActive())
        painter->end();
    delete painter;
    delete pixmap;
    delete printer;
    delete matrix;
}

QSize Qt_widget::sizeHint() const { return size(); }

void Qt_widget::resizeEvent(QResizeEvent*)
{
    resize_pixmap();
    xmin = req_xmin;
    xmax = req_xmax;
    ymin = req_ymin;
    ymax = req_ymax;
    set_scales();
    redraw();
}

void Qt_widget::showEvent(QShowEvent* e)
{
    if (scales_pending)
        set_scales();
    QWidget::showEvent(e);
    follow_pixel_ratio();
    if (redraw_on_show)
        redraw();
}

// --- Device pixels ---

qreal Qt_widget::pixel_ratio() const
{
    const qreal r = forced_ratio > 0 ? forced_ratio : devicePixelRatioF();
    // Ratios the toolkit cannot have are taken as 1.
    return r >= 0.25 && r <= 16 ? r : 1.0;
}

void Qt_widget::set_pixel_ratio(qreal r)
{
    forced_ratio = r > 0 ? r : 0;
    follow_pixel_ratio();
}

QPixmap Qt_widget::sized_pixmap() const
{
    const qreal r = pixel_ratio();
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    QPixmap p(std::max(1, int(std::ceil(w * r))), std::max(1, int(std::ceil(h * r))));
    p.setDevicePixelRatio(r);
    return p;
}

void Qt_widget::follow_pixel_ratio()
{
    if (pixmap->devicePixelRatio() == pixel_ratio())
        return;
    resize_pixmap();
    redraw();
}

// --- Locking, clearing and painting the pixmap ---

void Qt_widget::unlock()
{
    if (lock_count > 0)
        --lock_count;
    do_paint();
}

void Qt_widget::do_paint()
{
    if (lock_count == 0)
        repaint();
}

void Qt_widget::clear_pixmap(const QColor& c)
{
    if (painter->device() == pixmap)
        painter->fillRect(QRect(0, 0, pixmap->width(), pixmap->height()), c);
}

void Qt_widget::do_pending_clear()
{
    // Only the pixmap's painter clears it: while another painter stands in
    // (a print, a picture), the clearing waits for it to return.
    if (painter->device() != pixmap)
        return;
    clear_pending = false;
    // The fill the redraw would have made: the painter may have changed
    // since (an exclusive-or for the points, say).
    painter->save();
    painter->resetTransform();
    painter->setClipping(false);
    painter->setOpacity(1.0);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    clear_pixmap(pending_background);
    painter->restore();
}

void Qt_widget::paintEvent(QPaintEvent*)
{
    settle_clear();
    // The painter is closed while its pixmap is copied to the screen. The
    // raster operation and the clipping are not kept: after a paint the
    // painter copies and does not clip.
    const bool on_pixmap = painter->isActive() && painter->device() == pixmap;
    if (on_pixmap) {
        const Painter_state state(*painter);
        // The image behind a raster pixmap, which stays while the pixmap
        // is left alone: a large one is copied by the drawing threads when
        // they are awake, as they are after drawing many points.
        const QImage* picture = raster_image(*painter);
        painter->end();
        {
            QPainter screen(this);
            Thread_pool* pool = Thread_pool::shared_if_started();
            const bool on_threads = picture && picture->sizeInBytes() >= copy_threads_from && pool && pool->awake()
                                    && copy_to_screen(screen, *picture, *pool);
            if (!on_threads)
                screen.drawPixmap(0, 0, *pixmap);
            if (hasFocus())
                draw_focus_frame(screen, *this);
        }
        painter->begin(pixmap);
        state.restore(*painter);
    } else {
        // While printing the pixmap painter is put aside and closed.
        QPainter screen(this);
        screen.drawPixmap(0, 0, *pixmap);
        if (hasFocus())
            draw_focus_frame(screen, *this);
    }
}

void Qt_widget::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // The frame shows at once; the picture itself stays as it is.
    update();
}

void Qt_widget::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    update();
}

// --- The kept picture ---

bool Qt_widget::Picture_key::operator==(const Picture_key& o) const
{
    return x_min == o.x_min && x_max == o.x_max && y_min == o.y_min && y_max == o.y_max && x_scale == o.x_scale
           && y_scale == o.y_scale && pixels == o.pixels && ratio == o.ratio && background == o.background
           && pen == o.pen && brush == o.brush && hints == o.hints && operation == o.operation
           && point_size == o.point_size && point_style == o.point_style;
}

Qt_widget::Picture_key Qt_widget::picture_key() const
{
    return {xmin,
            xmax,
            ymin,
            ymax,
            xscale,
            yscale,
            pixmap->size(),
            pixmap->devicePixelRatio(),
            painter->background().color().rgba(),
            painter->pen(),
            painter->brush(),
            painter->renderHints(),
            painter->compositionMode(),
            point_size,
            point_style};
}

bool Qt_widget::keep_picture(QImage& kept)
{
    if (painter->device() != pixmap)
        return false;
    settle_clear();
    const QImage* picture = raster_image(*painter);
    if (!picture || picture->isNull())
        return false;
    if (kept.size() != picture->size() || kept.format() != picture->format()
        || kept.bytesPerLine() != picture->bytesPerLine()) {
        kept = QImage(picture->size(), picture->format());
        if (kept.isNull() || kept.bytesPerLine() != picture->bytesPerLine())
            return false;
    }
    kept.setDevicePixelRatio(picture->devicePixelRatio());
    std::memcpy(kept.bits(), picture->constBits(), std::size_t(picture->sizeInBytes()));
    return true;
}

bool Qt_widget::restore_picture(const QImage& kept)
{
    if (!clear_pending || painter->device() != pixmap)
        return false;
    QImage* picture = raster_image(*painter);
    // The pixels are written past the painter: only into an image that
    // is the pixmap's alone.
    if (!picture || !picture->isDetached() || kept.size() != picture->size() || kept.format() != picture->format()
        || kept.bytesPerLine() != picture->bytesPerLine())
        return false;
    std::memcpy(picture->bits(), kept.constBits(), std::size_t(kept.sizeInBytes()));
    clear_pending = false;
    return true;
}

void Qt_widget::resize_pixmap()
{
    settle_clear();
    const bool on_pixmap = painter->device() == pixmap;
    if (!on_pixmap) {
        // Printing: the pixmap painter is closed; resize the pixmap only.
        *pixmap = sized_pixmap();
        pixmap->fill(palette().color(QPalette::Window));
        return;
    }
    const Painter_state state(*painter);
    painter->end();
    *pixmap = sized_pixmap();
    painter->begin(pixmap);
    // Cleared with the fresh painter's own background, not the canvas's:
    // the redraw that follows a resize paints the canvas's colour.
    clear_pixmap(painter->background().color());
    state.restore(*painter);
}

void Qt_widget::redraw()
{
    if (!isVisible()) {
        redraw_on_show = true;
        return;
    }
    redraw_on_show = false;
    if (printing) {
        redraw_pending = true;
        return;
    }
    const QColor background = painter->background().color();
    if (painter->device() == pixmap && Point_stamp::fills_plainly(*painter, background)) {
        clear_pending = true;
        pending_background = background;
    } else {
        clear_pixmap(background);
    }
    lock();
    draw_layers(true);
    settle_clear();
    unlock();
}

void Qt_widget::draw_layers(bool with_standard)
{
    emit redraw_on_back();
    for (Qt_widget_layer* l : layers)
        if (l->is_active())
            l->draw();
    if (with_standard)
        for (Qt_widget_layer* l : standard_layers)
            if (l->is_active())
                l->draw();
    emit custom_redraw();
    emit redraw_on_front();
}

} // namespace VELK
