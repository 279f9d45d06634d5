#include "canvas/qt_widget.h"

#include "canvas/clip_segment.h"
#include "canvas/print_setup.h"
#include "canvas/qt_widget_layer.h"
#include "canvas/screen_copy.h"
#include "canvas/thread_pool.h"

#include <QEnterEvent>
#include <QPaintEvent>
#include <QPrinter>
#include <QResizeEvent>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>

namespace VELK {

namespace {

// Half of trunc(extent / s), rounded towards zero: the whole-unit half extent
// used below one pixel per world unit. Whole numbers in a double cannot
// overflow the way an int would once the view is zoomed far out.
double whole_half_extent(int extent, double s)
{
    return std::trunc(std::trunc(extent / s) / 2.0);
}

// The painter state that closing and reopening the painter must keep.
struct Painter_state {
    explicit Painter_state(const QPainter& p)
        : font(p.font()), brush(p.brush()), pen(p.pen()), background(p.background()),
          transform(p.worldTransform()), hints(p.renderHints())
    {
    }
    void restore(QPainter& p) const
    {
        p.setWorldTransform(transform, false);
        p.setFont(font);
        p.setBrush(brush);
        p.setPen(pen);
        p.setBackground(background);
        p.setRenderHints(QPainter::RenderHints::fromInt(~0), false);
        p.setRenderHints(hints, true);
    }
    QFont font;
    QBrush brush;
    QPen pen;
    QBrush background;
    QTransform transform;
    QPainter::RenderHints hints;
};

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

// --- The world window ---

void Qt_widget::set_scales()
{
    if (!isVisible()) {
        scales_pending = true;
        return;
    }
    scales_pending = false;
    // A widget squeezed to nothing still maps through one pixel, so the
    // window stays finite.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    if (const_ranges) {
        xscale = w / (xmax - xmin);
        yscale = h / (ymax - ymin);
        return;
    }
    const double xs = w / (xmax - xmin);
    const double ys = h / (ymax - ymin);
    const double s = xs > ys ? ys : xs;
    xscale = yscale = s;

    const double cx = xmin + (xmax - xmin) * 0.5;
    const double cy = ymin + (ymax - ymin) * 0.5;
    if (s < 1) {
        // Below one pixel per unit the half extents are whole world units.
        const double hx = whole_half_extent(w, s);
        const double hy = whole_half_extent(h, s);
        xmin = cx - hx;
        xmax = cx + hx;
        ymin = cy - hy;
        ymax = cy + hy;
    } else {
        xmin = cx - w / s * 0.5;
        xmax = cx + w / s * 0.5;
        ymin = cy - h / s * 0.5;
        ymax = cy + h / s * 0.5;
    }
}

void Qt_widget::set_window(double x_min, double x_max, double y_min, double y_max, bool const_ranges_)
{
    xmin = req_xmin = x_min;
    xmax = req_xmax = x_max;
    ymin = req_ymin = y_min;
    ymax = req_ymax = y_max;
    const_ranges = const_ranges_;
    set_scales();
    redraw();
    emit rangesChanged();
}

double Qt_widget::x_real(int px) const
{
    const double q = px / xscale;
    return xscale < 1 ? xmin + std::trunc(q) : xmin + q;
}

double Qt_widget::y_real(int py) const
{
    const double q = py / yscale;
    return yscale < 1 ? ymax - std::trunc(q) : ymax - q;
}

void Qt_widget::set_center(double x, double y)
{
    if (scales_pending)
        return;
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    if (xscale < 1) {
        const double hx = whole_half_extent(w, xscale);
        const double hy = whole_half_extent(h, yscale);
        xmin = x - hx;
        xmax = x + hx;
        ymin = y - hy;
        ymax = y + hy;
    } else {
        xmin = x - w / xscale * 0.5;
        xmax = x + w / xscale * 0.5;
        ymin = y - h / yscale * 0.5;
        ymax = y + h / yscale * 0.5;
    }
    req_xmin = xmin;
    req_xmax = xmax;
    req_ymin = ymin;
    req_ymax = ymax;
    redraw();
    emit rangesChanged();
}

namespace {

// A pixel must span at least this many units in the last place of the
// coordinates it shows, or neighbouring pixels map to the same world point.
constexpr double min_ulps_per_pixel = 8;
// The widest window kept: wider ones leave no room for the arithmetic.
constexpr double max_extent = 1e300;

bool axis_within_limits(int pixels, double scale, double centre)
{
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(centre))
        return false;
    const double pixel = 1 / scale;
    const double extent = pixels * pixel;
    if (!(extent <= max_extent) || !(pixel >= 1 / max_extent))
        return false;
    const double reach = std::fabs(centre) + extent;
    const double ulp = std::nextafter(reach, HUGE_VAL) - reach;
    return std::isfinite(reach) && pixel >= min_ulps_per_pixel * ulp;
}

} // namespace

bool Qt_widget::scales_within_limits(double x_scale, double y_scale, double cx, double cy) const
{
    return axis_within_limits(std::max(1, width()), x_scale, cx)
        && axis_within_limits(std::max(1, height()), y_scale, cy);
}

bool Qt_widget::window_within_limits(double x_min, double x_max, double y_min, double y_max) const
{
    const double xs = std::max(1, width()) / (x_max - x_min);
    const double ys = std::max(1, height()) / (y_max - y_min);
    const double s = xs > ys ? ys : xs;
    const double cx = x_min + (x_max - x_min) * 0.5;
    const double cy = y_min + (y_max - y_min) * 0.5;
    return scales_within_limits(s, s, cx, cy);
}

void Qt_widget::zoom(double ratio)
{
    if (!scales_within_limits(xscale * ratio, yscale * ratio, xmin + (xmax - xmin) * 0.5,
                              ymin + (ymax - ymin) * 0.5))
        return;
    xscale *= ratio;
    yscale *= ratio;
    set_center(xmin + (xmax - xmin) * 0.5, ymin + (ymax - ymin) * 0.5);
}

bool Qt_widget::zoom_about(double ratio, double px, double py)
{
    if (scales_pending || !(ratio > 0))
        return false;
    // The world point under the pixel, without the whole-unit rounding of
    // x_real: the point itself must stay where it is.
    const double wx = xmin + px / xscale;
    const double wy = ymax - py / yscale;
    const double xs = xscale * ratio;
    const double ys = yscale * ratio;
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    const double x0 = wx - px / xs, y1 = wy + py / ys;
    const double cx = x0 + w / xs * 0.5, cy = y1 - h / ys * 0.5;
    if (!scales_within_limits(xs, ys, cx, cy))
        return false;
    xscale = xs;
    yscale = ys;
    xmin = req_xmin = x0;
    xmax = req_xmax = x0 + w / xs;
    ymax = req_ymax = y1;
    ymin = req_ymin = y1 - h / ys;
    redraw();
    emit rangesChanged();
    return true;
}

void Qt_widget::move_center(double dx, double dy, bool announce)
{
    xmin += dx;
    req_xmin += dx;
    xmax += dx;
    req_xmax += dx;
    ymin += dy;
    req_ymin += dy;
    ymax += dy;
    req_ymax += dy;
    redraw();
    if (announce)
        emit rangesChanged();
}

bool Qt_widget::back()
{
    emit internal_back();
    return true;
}

bool Qt_widget::forth()
{
    emit internal_forth();
    return true;
}

void Qt_widget::clear_history() { emit internal_clear_history(); }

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

// --- Drawing state ---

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
        }
        painter->begin(pixmap);
        state.restore(*painter);
    } else {
        // While printing the pixmap painter is put aside and closed.
        QPainter screen(this);
        screen.drawPixmap(0, 0, *pixmap);
    }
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

void Qt_widget::setColor(QColor c)
{
    QPen pen = painter->pen();
    pen.setColor(c);
    painter->setPen(pen);
}

QColor Qt_widget::color() const { return painter->pen().color(); }

void Qt_widget::setLineWidth(int w)
{
    QPen pen = painter->pen();
    pen.setWidth(w);
    painter->setPen(pen);
}

int Qt_widget::lineWidth() const { return painter->pen().width(); }

void Qt_widget::setFilled(bool f)
{
    if (f) {
        painter->setBrush(saved_brush);
    } else {
        saved_brush = painter->brush();
        painter->setBrush(Qt::NoBrush);
    }
}

void Qt_widget::setRasterOp(QPainter::CompositionMode op) { painter->setCompositionMode(op); }

QPainter::CompositionMode Qt_widget::rasterOp() const { return painter->compositionMode(); }

void Qt_widget::setBackgroundColor(const QColor& c)
{
    settle_clear();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, c);
    setPalette(pal);
    painter->setBackground(c);
    clear_pixmap(c);
}

QColor Qt_widget::backgroundColor() const { return painter->background().color(); }

Qt_widget& Qt_widget::operator<<(const Color& c)
{
    setColor(c.to_qcolor());
    return *this;
}

Qt_widget& Qt_widget::operator<<(const LineWidth& w)
{
    setLineWidth(w.width);
    return *this;
}

Qt_widget& Qt_widget::operator<<(const PointSize& s)
{
    point_size = s.size;
    return *this;
}

Qt_widget& Qt_widget::operator<<(const BackgroundColor& c)
{
    setBackgroundColor(c.color.to_qcolor());
    return *this;
}

Qt_widget& Qt_widget::operator<<(PointStyle s)
{
    point_style = s;
    return *this;
}

int Qt_widget::mark_size(unsigned int point_size)
{
    // Marks are never larger than this; it keeps the corner arithmetic
    // far from the int range.
    return int(std::min(point_size, 1u << 20));
}

void Qt_widget::draw_point_mark(int px, int py)
{
    settle_clear();
    const int s = mark_size(point_size);
    // Written straight into the pixmap whenever the painter's state allows
    // it: a redraw draws every point of the store.
    if (point_stamp.draw(*painter, point_style, s, px, py))
        return;
    paint_point_mark_checked(s, px, py);
}

Qt_widget::Point_run::Point_run(Qt_widget& canvas_)
    : canvas(canvas_), size(mark_size(canvas_.point_size)),
      stamped(canvas_.point_stamp.prepare(*canvas_.painter, canvas_.point_style, size))
{
    canvas.settle_clear();
}

Qt_widget::Point_batch::Point_batch(Qt_widget& canvas_)
    : canvas(canvas_), centres(canvas_.lit_centres), size(mark_size(canvas_.point_size)),
      stamped(canvas_.point_stamp.prepare(*canvas_.painter, canvas_.point_style, size)), x_min(canvas_.xmin),
      x_scale(canvas_.xscale), y_max(canvas_.ymax), y_scale(canvas_.yscale)
{
    lights = stamped && canvas.point_stamp.begin_lit(centres, canvas.mark_reach(size));
    // Points drawn as they come need the background under them; lit ones
    // can take it with them at finish().
    if (!lights)
        canvas.settle_clear();
}

// A million points take a few milliseconds to walk; threads pay from some
// hundred thousand on.
std::size_t Qt_widget::Point_batch::parallel_from = 200000;

void Qt_widget::Point_batch::use_threads(int n)
{
    threads = n;
    std::vector<Lit_centres>& more = canvas.thread_centres;
    if (more.size() < std::size_t(n))
        more.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        more[std::size_t(i)].reset(centres.x0, centres.y0, centres.w, centres.h);
}

Qt_widget::Point_batch::Lighter Qt_widget::Point_batch::lighter(int i) const
{
    Lighter l = lighter();
    if (i > 0)
        l.area = canvas.thread_centres[std::size_t(i - 1)].area();
    return l;
}

void Qt_widget::Point_batch::pack(int i)
{
    (i == 0 ? centres : canvas.thread_centres[std::size_t(i - 1)]).pack();
}

void Qt_widget::Point_batch::finish()
{
    if (!lights)
        return;
    lights = false;
    // The threads' centres are packed on their threads; this thread's, when
    // it lit alone, by draw_lit.
    for (int i = 0; i < threads; ++i)
        centres.merge(canvas.thread_centres[std::size_t(i)]);
    std::vector<QPoint>& edge = canvas.edge_marks;
    edge.clear();
    // Nothing has drawn since the redraw put off its clearing: the lit
    // marks are written with the background.
    const bool with_background = canvas.clear_pending && canvas.painter->device() == canvas.pixmap;
    if (with_background)
        canvas.clear_pending = false;
    canvas.point_stamp.draw_lit(*canvas.painter, centres, edge, threads > 0 ? &Thread_pool::shared() : nullptr,
                                with_background ? &canvas.pending_background : nullptr);
    for (const QPoint& at : edge)
        canvas.paint_point_mark_checked(size, at.x(), at.y());
}

int Qt_widget::mark_reach(int s) const
{
    const double pen_width = painter->pen().widthF();
    return s + (pen_width < double(1 << 20) ? int(std::ceil(pen_width)) : 1 << 20) + 2;
}

void Qt_widget::paint_point_mark_checked(int s, int px, int py)
{
    // A mark that lies wholly off the device cannot show; skipping it also
    // keeps px - h and px + h from overflowing for saturated positions.
    const int reach = mark_reach(s);
    const QRect device(0, 0, painter->device()->width(), painter->device()->height());
    const QTransform& to_device = painter->deviceTransform();
    if (to_device.type() == QTransform::TxNone) {
        if (px < device.left() - reach || px > device.right() + reach || py < device.top() - reach
            || py > device.bottom() + reach)
            return;
    } else {
        // A layer's transform moves the mark: judge where it lands.
        if (px < INT_MIN + reach || px > INT_MAX - reach || py < INT_MIN + reach || py > INT_MAX - reach)
            return;
        const QRectF box(px - double(reach), py - double(reach), 2.0 * reach + 1, 2.0 * reach + 1);
        if (!to_device.mapRect(box).intersects(QRectF(device)))
            return;
    }

    paint_point_mark(*painter, point_style, s, px, py);
}

bool Qt_widget::smoothing_now() const
{
    return smooth && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
}

namespace {

// Antialiasing on for one drawing when asked, and back as it was.
struct Smoothing {
    Smoothing(QPainter& p, bool on) : painter(p), set(on && !p.testRenderHint(QPainter::Antialiasing))
    {
        if (set)
            painter.setRenderHint(QPainter::Antialiasing, true);
    }
    ~Smoothing()
    {
        if (set)
            painter.setRenderHint(QPainter::Antialiasing, false);
    }
    QPainter& painter;
    bool set;
};

} // namespace

void Qt_widget::draw_world_line(double px, double py, double dx, double dy)
{
    settle_clear();
    if (dx == 0 && dy == 0)
        return;
    // A smooth line runs through the very places of its ends, at any
    // device pixel ratio, rather than through whole pixels.
    const bool exact = smoothing_now();
    const Smoothing smoothing(*painter, exact);
    double x1, y1, x2, y2;
    if (std::fabs(dy) < std::fabs(dx)) {
        // Closer to horizontal: from the left edge to the right edge.
        x1 = xmin;
        y1 = py + dy * (xmin - px) / dx;
        x2 = xmax;
        y2 = py + dy * (xmax - px) / dx;
    } else {
        // Steeper, or at 45 degrees: from the bottom edge to the top edge.
        x1 = px + dx * (ymin - py) / dy;
        y1 = ymin;
        x2 = px + dx * (ymax - py) / dy;
        y2 = ymax;
    }
    double fx1 = (x1 - xmin) * xscale, fy1 = -((y1 - ymax) * yscale);
    double fx2 = (x2 - xmin) * xscale, fy2 = -((y2 - ymax) * yscale);
    // A line with a = b = 0 has its point at infinity and differences that
    // are not numbers; a line beyond 1e308 pixels has ends that no double
    // holds. Neither has anything to show, and the clipping below would turn
    // their values into a stray mark at the corner.
    if (!(std::isfinite(fx1) && std::isfinite(fy1) && std::isfinite(fx2) && std::isfinite(fy2)))
        return;
    const double limit = double(1 << 20);
    if (std::fabs(fx1) < limit && std::fabs(fy1) < limit && std::fabs(fx2) < limit && std::fabs(fy2) < limit) {
        if (exact)
            painter->drawLine(QLineF(fx1, fy1, fx2, fy2));
        else
            painter->drawLine(x_pixel(x1), y_pixel(y1), x_pixel(x2), y_pixel(y2));
        return;
    }
    // An end far off the device: clip the segment to the device grown by a
    // margin first, so the painter never sees coordinates it cannot hold.
    // The canvas's own area: a picture's device is larger or smaller.
    const double m = 16 + painter->pen().widthF();
    const double lo_x = -m, hi_x = width() + m;
    const double lo_y = -m, hi_y = height() + m;
    double cx1 = fx1, cy1 = fy1, cx2 = fx2, cy2 = fy2;
    if (!clip_segment(cx1, cy1, cx2, cy2, lo_x, lo_y, hi_x, hi_y))
        return;
    if (exact)
        painter->drawLine(QLineF(cx1, cy1, cx2, cy2));
    else
        painter->drawLine(to_pixel(cx1), to_pixel(cy1), to_pixel(cx2), to_pixel(cy2));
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

// --- Layers and event dispatch ---

void Qt_widget::attach(Qt_widget_layer* layer)
{
    layers.push_back(layer);
    layer->attach(this);
}

void Qt_widget::attach_standard(Qt_widget_layer* layer)
{
    standard_layers.push_back(layer);
    layer->attach(this);
    layer->set_eats_events(true);
}

void Qt_widget::detach(Qt_widget_layer* layer)
{
    layers.remove(layer);
    standard_layers.remove(layer);
}

void Qt_widget::new_object(Object obj) { emit new_velk_object(obj); }

template <class Call>
void Qt_widget::dispatch(Call call)
{
    // Decided once, before the user layers run: an active event-eating
    // standard layer keeps the event from them.
    bool users_see_it = true;
    for (Qt_widget_layer* l : standard_layers)
        if (l->is_active() && l->does_eat_events()) {
            users_see_it = false;
            break;
        }
    if (users_see_it)
        for (Qt_widget_layer* l : layers)
            if (l->is_active())
                call(l);
    // Decided afterwards, so a user layer's activation change counts here.
    const bool any_standard = std::any_of(standard_layers.begin(), standard_layers.end(),
                                          [](Qt_widget_layer* l) { return l->is_active(); });
    if (any_standard)
        for (Qt_widget_layer* l : standard_layers)
            if (l->is_active())
                call(l);
}

bool Qt_widget::reaches_layers(QEvent::Type type)
{
    // What a user does to the canvas, and what the window system does to
    // it as a widget. Everything else (queued calls, timers, deferred
    // deletion, child and property events, custom events) addresses the
    // canvas object itself: a layer handed a queued call would run it on
    // itself, once more for every active layer.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

bool Qt_widget::event(QEvent* e)
{
    emit s_event(e);
    if (e->type() == QEvent::ScreenChangeInternal) {
        // Moved to a screen of another ratio (or its ratio changed): a
        // pixmap at the new one. No layer is told.
        QWidget::event(e);
        follow_pixel_ratio();
        return true;
    }
    if (!reaches_layers(e->type())) {
        // The base may delete the canvas here (deferred deletion), so
        // nothing touches it afterwards.
        QWidget::event(e);
        return true;
    }
    QWidget::event(e);
    dispatch([e](Qt_widget_layer* l) { l->event(e); });
    return true;
}

void Qt_widget::mousePressEvent(QMouseEvent* e)
{
    emit s_mousePressEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->mousePressEvent(e); });
}

void Qt_widget::mouseReleaseEvent(QMouseEvent* e)
{
    emit s_mouseReleaseEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->mouseReleaseEvent(e); });
}

void Qt_widget::mouseDoubleClickEvent(QMouseEvent* e)
{
    emit s_mouseDoubleClickEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->mouseDoubleClickEvent(e); });
}

void Qt_widget::mouseMoveEvent(QMouseEvent* e)
{
    emit s_mouseMoveEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->mouseMoveEvent(e); });
}

void Qt_widget::wheelEvent(QWheelEvent* e)
{
    emit s_wheelEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->wheelEvent(e); });
}

void Qt_widget::keyPressEvent(QKeyEvent* e)
{
    emit s_keyPressEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->keyPressEvent(e); });
}

void Qt_widget::keyReleaseEvent(QKeyEvent* e)
{
    emit s_keyReleaseEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->keyReleaseEvent(e); });
}

void Qt_widget::enterEvent(QEnterEvent* e)
{
    emit s_enterEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->enterEvent(e); });
}

void Qt_widget::leaveEvent(QEvent* e)
{
    emit s_leaveEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->leaveEvent(e); });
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
