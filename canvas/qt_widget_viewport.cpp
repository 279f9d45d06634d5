// The canvas's world window and its mapping to pixels: the scale rule, the
// limits of what a double can show, zooms, moves and the view history's
// signals.
#include "canvas/qt_widget.h"

#include <algorithm>
#include <cmath>

namespace VELK {

namespace {

// Half of trunc(extent / s), rounded towards zero: the whole-unit half extent
// used below one pixel per world unit. Whole numbers in a double cannot
// overflow the way an int would once the view is zoomed far out.
double whole_half_extent(int extent, double s) { return std::trunc(std::trunc(extent / s) / 2.0); }

} // namespace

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
    window_around(cx, cy, w, h);
}

void Qt_widget::window_around(double cx, double cy, int w, int h)
{
    if (xscale < 1) {
        // Below one pixel per unit the half extents are whole world units.
        const double hx = whole_half_extent(w, xscale);
        const double hy = whole_half_extent(h, yscale);
        xmin = cx - hx;
        xmax = cx + hx;
        ymin = cy - hy;
        ymax = cy + hy;
    } else {
        xmin = cx - w / xscale * 0.5;
        xmax = cx + w / xscale * 0.5;
        ymin = cy - h / yscale * 0.5;
        ymax = cy + h / yscale * 0.5;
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
    window_around(x, y, w, h);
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
    if (!scales_within_limits(xscale * ratio, yscale * ratio, xmin + (xmax - xmin) * 0.5, ymin + (ymax - ymin) * 0.5))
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

} // namespace VELK
