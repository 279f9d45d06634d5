#pragma once
// The canvas: a widget that shows a rectangle of the plane, the world window,
// in its pixel area. Everything is drawn into an off-screen pixmap; layers
// plug in the drawing and the tools.
#include "canvas/drawing_state.h"
#include "canvas/object_metatype.h"
#include "canvas/point_stamp.h"

#include <QBrush>
#include <QEvent>
#include <QFont>
#include <QPen>
#include <QMetaType>
#include <QPainter>
#include <QWidget>

#include <climits>
#include <list>
#include <vector>

class QPrinter;
class QTransform;

namespace VELK {

class Qt_widget_layer;

class Qt_widget : public QWidget {
    Q_OBJECT
public:
    explicit Qt_widget(QWidget* parent = nullptr, const char* name = nullptr);
    ~Qt_widget() override;

    // --- The world window and the coordinate mapping ---
    void set_window(double x_min, double x_max, double y_min, double y_max, bool const_ranges = false);

    // The effective window: what is shown after the scale rule.
    double x_min() const { return xmin; }
    double x_max() const { return xmax; }
    double y_min() const { return ymin; }
    double y_max() const { return ymax; }
    // The requested window: what the last window change asked for.
    double req_x_min() const { return req_xmin; }
    double req_x_max() const { return req_xmax; }
    double req_y_min() const { return req_ymin; }
    double req_y_max() const { return req_ymax; }
    double x_scale() const { return xscale; }
    double y_scale() const { return yscale; }
    bool get_const_ranges() const { return const_ranges; }
    bool get_scales_pending() const { return scales_pending; }

    int x_pixel(double x) const { return to_pixel((x - xmin) * xscale); }
    int y_pixel(double y) const
    {
        // Rows grow downwards from the top edge.
        const int row = to_pixel((y - ymax) * yscale);
        return row == INT_MIN ? INT_MAX : -row;
    }
    // A pixel coordinate from a double, rounding towards zero. Far outside
    // the window the value saturates at the int range instead of
    // overflowing.
    static int to_pixel(double v)
    {
        if (!(v == v))
            return 0;
        if (v >= double(INT_MAX))
            return INT_MAX;
        if (v <= double(INT_MIN))
            return INT_MIN;
        return int(v);
    }
    double x_real(int px) const;
    void x_real(int px, double& out) const { out = x_real(px); }
    double y_real(int py) const;
    void y_real(int py, double& out) const { out = y_real(py); }

    void zoom(double ratio);
    // Whether a view at these scales around (cx, cy) stays within what a
    // double can show: each pixel a few units in the last place wide or
    // more, and the window no wider than about 1e300. Zooms beyond that
    // leave the view as it is.
    bool scales_within_limits(double x_scale, double y_scale, double cx, double cy) const;
    // The same for the window that set_window would show for this request.
    bool window_within_limits(double x_min, double x_max, double y_min, double y_max) const;
    void set_center(double x, double y);
    // Moves the window by (dx, dy) world units. Without announce the move
    // emits no rangesChanged(), for a drag that announces once at its end.
    void move_center(double dx, double dy, bool announce = true);
    // Multiplies both scales by ratio about the world point under pixel
    // (px, py), which stays under that pixel. Returns false, changing
    // nothing, where the zoom would pass the limits that zoom() keeps.
    bool zoom_about(double ratio, double px, double py);
    // Emits rangesChanged(): the view that quiet moves led to is a new one.
    void announce_window() { emit rangesChanged(); }
    void clear_history();

    QSize sizeHint() const override;

    // --- Drawing state ---
    void lock() { ++lock_count; }
    void unlock();
    void do_paint();
    unsigned int get_lock_count() const { return lock_count; }

    // The painter, for drawing: a clearing that a redraw put off is done
    // first.
    QPainter& get_painter()
    {
        settle_clear();
        return *painter;
    }
    const QPixmap& get_pixmap() const { return *pixmap; }

    void setColor(QColor c);
    QColor color() const;
    void setLineWidth(int w);
    int lineWidth() const;
    void setFilled(bool f);
    void setRasterOp(QPainter::CompositionMode op);
    QPainter::CompositionMode rasterOp() const;
    virtual void setBackgroundColor(const QColor& c);
    QColor backgroundColor() const;

    unsigned int get_point_size() const { return point_size; }
    void set_point_size(unsigned int s) { point_size = s; }
    PointStyle get_point_style() const { return point_style; }
    void set_point_style(PointStyle s) { point_style = s; }

    Qt_widget& operator<<(const Color& c);
    Qt_widget& operator<<(const LineWidth& w);
    Qt_widget& operator<<(const PointSize& s);
    Qt_widget& operator<<(const BackgroundColor& c);
    Qt_widget& operator<<(PointStyle s);

    // Draws a point mark centred on pixel (px, py) in the current style and
    // size, without repainting. The point output streams through it.
    void draw_point_mark(int px, int py);

    // The points of a redraw, drawn in one drawing state: canvas/point_batch.h.
    class Point_batch;

    // Draws the line through world point (px, py) with offset (dx, dy)
    // across the effective window, without repainting.
    void draw_world_line(double px, double py, double dx, double dy);

    // Lines drawn with the copy operation (the fitted line, overlays) are
    // antialiased while this is on, on the screen, in pictures and in
    // printouts alike; exclusive-or feedback never is. Off for a new canvas.
    void set_smooth_lines(bool on) { smooth = on; }
    bool smooth_lines() const { return smooth; }
    // Whether a line drawn now is antialiased by the rule above; a layer
    // that draws lines with the painter itself asks this.
    bool smoothing_now() const;

    // --- A picture kept between redraws ---
    // A layer drawn first that draws many marks may keep what it drew and,
    // at a later redraw, put it back and draw only the marks added since,
    // while nothing else the picture depends on has changed: what
    // picture_key() sums up.
    struct Picture_key {
        double x_min, x_max, y_min, y_max, x_scale, y_scale;
        QSize pixels;
        qreal ratio;
        QRgb background;
        // The painter's state, which the marks' pixels depend on.
        QPen pen;
        QBrush brush;
        QPainter::RenderHints hints;
        QPainter::CompositionMode operation;
        unsigned int point_size;
        PointStyle point_style;
        bool operator==(const Picture_key& o) const;
        bool operator!=(const Picture_key& o) const { return !(*this == o); }
    };
    // The key of a picture drawn now, in the current drawing state.
    Picture_key picture_key() const;
    // Whether nothing has drawn since the redraw began, and the redraw put
    // off clearing the pixmap: the picture so far is the plain background.
    bool picture_plain() const { return clear_pending; }
    // Copies the pixmap's picture as drawn so far into kept; false, keeping
    // nothing, when the pixmap is not an image the canvas draws into.
    bool keep_picture(QImage& kept);
    // Puts a kept picture into the pixmap in place of the plain background
    // of a redraw that nothing has drawn into yet; false, changing nothing,
    // where it cannot: not such a redraw, or a picture of another size.
    bool restore_picture(const QImage& kept);

    // --- Device pixels ---
    // Device pixels per logical pixel of the pixmap: the widget's own
    // ratio, or the one set below. The mapping, the scale rule, event
    // positions and the tools all stay in logical pixels.
    qreal pixel_ratio() const;
    // Draws at ratio r (r > 0) whatever the screen's, or follows the
    // screen's again (r <= 0); resizes the pixmap and redraws.
    void set_pixel_ratio(qreal r);

    // --- Layers ---
    void attach(Qt_widget_layer* layer);
    void attach_standard(Qt_widget_layer* layer);
    // Removes every entry of layer from both lists; a layer's destructor
    // calls it.
    void detach(Qt_widget_layer* layer);
    const std::list<Qt_widget_layer*>& user_layers() const { return layers; }
    const std::list<Qt_widget_layer*>& get_standard_layers() const { return standard_layers; }
    void new_object(Object obj);
    // Whether the canvas hands events of this type to its layers: the
    // events a user causes and the widget events that follow them, not
    // those addressed to the canvas object itself.
    static bool reaches_layers(QEvent::Type type);

    // Draws the picture that the exports and printing make: the background
    // and the active user layers, the canvas's area scaled into area (in
    // target's coordinates) with its aspect kept and centred. The layers
    // draw in the canvas's pixel coordinates, so the picture shows what the
    // screen shows, the same ticks and overlays at the same places. target
    // starts as a new painter does, with the canvas's line width and
    // background colour and the screen's font at the size that looks right
    // on the output: as large against the picture as on the screen, but no
    // larger than its point size on an enlarged picture (a page).
    void draw_picture(QPainter& target, const QRectF& area);

public slots:
    void print_to_ps();
    virtual void redraw();
    bool back();
    bool forth();

signals:
    void s_mousePressEvent(QMouseEvent* e);
    void s_mouseReleaseEvent(QMouseEvent* e);
    void s_mouseMoveEvent(QMouseEvent* e);
    void s_paintEvent(QPaintEvent* e);
    void s_resizeEvent(QResizeEvent* e);
    void s_wheelEvent(QWheelEvent* e);
    void s_mouseDoubleClickEvent(QMouseEvent* e);
    void s_keyPressEvent(QKeyEvent* e);
    void s_keyReleaseEvent(QKeyEvent* e);
    void s_enterEvent(QEvent* e);
    void s_leaveEvent(QEvent* e);
    void s_event(QEvent* e);
    void custom_redraw();
    void redraw_on_front();
    void redraw_on_back();
    void new_velk_object(VELK::Object);
    void rangesChanged();
    void internal_back();
    void internal_forth();
    void internal_add_to_history();
    void internal_clear_history();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    // The copy of the pixmap to the screen, with the focus frame
    // (canvas/focus_frame.h) over it while the canvas has the keyboard focus.
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void set_scales();
    // The effective window of w by h pixels at the current scales, centred
    // on (cx, cy).
    void window_around(double cx, double cy, int w, int h);
    void resize_pixmap();
    // A pixmap of the widget's size at pixel_ratio().
    QPixmap sized_pixmap() const;
    // A new pixmap and a redraw when the screen's ratio changed.
    void follow_pixel_ratio();
    // How far off the device a mark of size s can still touch it.
    int mark_reach(int s) const;
    void clear_pixmap(const QColor& c);
    // A redraw puts off clearing the pixmap until something draws: when
    // lit points come first, their marks are written with the background,
    // in one pass over the pixels, instead of after it.
    // Whatever draws into the pixmap settles it first; the redraw settles
    // it at its end.
    void settle_clear()
    {
        if (clear_pending)
            do_pending_clear();
    }
    void do_pending_clear();
    bool clear_pending = false;
    QColor pending_background;
    // The drawing of every redraw, print and picture, in order: the
    // redraw_on_back signal, the active user layers, with with_standard the
    // active standard layers (the tools' feedback, on screen only), then
    // custom_redraw and redraw_on_front.
    void draw_layers(bool with_standard);
    // What a picture takes from the screen painter, noted while it is open.
    struct Picture_settings {
        qreal line_width;
        QFont font;
        // The font's height in pixels on the screen, and the screen's dots
        // per inch.
        qreal font_pixels;
        qreal dpi;
        QColor background;
    };
    Picture_settings picture_settings() const;
    // draw_picture's drawing, within the caller's lock; the background is
    // filled when with_background.
    void paint_picture(QPainter& target, const QRectF& area, bool with_background, const Picture_settings& settings);
    // The painter's own drawing of a mark of size s, skipping marks wholly
    // off the device.
    void paint_point_mark_checked(int s, int px, int py);
    static int mark_size(unsigned int point_size);
    // The layers to hand an event to, by the eating rule.
    template <class Call>
    void dispatch(Call call);

    bool scales_pending = false;
    unsigned int lock_count = 0;
    unsigned int point_size = 4;
    PointStyle point_style = DISC;
    QPixmap* pixmap = nullptr;
    QPainter* painter = nullptr;
    QPrinter* printer = nullptr;
    QTransform* matrix = nullptr;
    QBrush saved_brush;
    // The point mark of the current drawing state, written without the painter.
    Point_stamp point_stamp;
    // The centres that a Point_batch lights, and the marks across the
    // edge that it leaves to the painter; kept for the next batch.
    Lit_centres lit_centres;
    std::vector<Lit_centres> thread_centres;
    std::vector<QPoint> edge_marks;
    bool smooth = false;
    qreal forced_ratio = 0;
    double xmin = -1, xmax = 1, ymin = -1, ymax = 1;
    double req_xmin = -1, req_xmax = 1, req_ymin = -1, req_ymax = 1;
    double xscale = 1, yscale = 1;
    bool const_ranges = false;
    // While print_to_ps draws, the screen painter is closed and redraws wait.
    bool printing = false;
    bool redraw_pending = false;
    // A redraw was asked for while the canvas was hidden (the points
    // changed, say): the picture is made again when it shows.
    bool redraw_on_show = false;
    std::list<Qt_widget_layer*> layers;
    std::list<Qt_widget_layer*> standard_layers;
};

} // namespace VELK

// The batch is part of the canvas's interface; it needs the canvas whole.
#include "canvas/point_batch.h"
