#include "app/figure_layout.h"

#include "app/figure.h"
#include "app/figure_canvas.h"
#include "app/figure_ticks.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

// A device of dpi to measure text on, as the figure's device will.
QImage measuring_device(double dpi)
{
    QImage image(1, 1, QImage::Format_RGB32);
    const int dots_per_metre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dots_per_metre);
    image.setDotsPerMeterY(dots_per_metre);
    return image;
}

// The ticks of one axis and their labels' sizes along it.
struct Axis_ticks {
    double step = 0;
    std::vector<double> values;
    std::vector<QString> labels;
    std::vector<double> widths; // each label's advance
};

// The ticks over [lo, hi] shown in pixels device pixels, at least
// min_spacing apart, with a step that leaves at least gap between
// neighbouring labels (measured along the axis by extent).
template <class Extent>
Axis_ticks choose_ticks(double lo, double hi, double pixels, double min_spacing, double gap, const Extent& extent,
                        const QFontMetricsF& metrics)
{
    Axis_ticks t;
    const double span = hi - lo;
    if (!(span > 0) || !(pixels > 0))
        return t;
    const double largest = std::max(std::fabs(lo), std::fabs(hi));
    double step = round_step_at_least(span * min_spacing / pixels);
    for (int tries = 0; tries < 40 && step > 0; ++tries, step = next_round_step(step)) {
        t.step = step;
        t.values = tick_values(lo, hi, step);
        t.labels = tick_labels(t.values, step, largest);
        t.widths.clear();
        for (const QString& l : t.labels)
            t.widths.push_back(metrics.horizontalAdvance(l));
        const double apart = step / span * pixels;
        bool clear = true;
        for (std::size_t i = 1; i < t.values.size() && clear; ++i)
            clear = apart - (extent(t.widths[i - 1]) + extent(t.widths[i])) / 2 >= gap;
        if (!clear)
            continue;
        // Two ticks at least, with a smaller step where its labels keep
        // clear too.
        for (double smaller = step / 2.5; t.values.size() < 2 && smaller >= step / 10; smaller = step / 5) {
            Axis_ticks s;
            s.step = round_step_at_least(smaller * (1 - 1e-9));
            s.values = tick_values(lo, hi, s.step);
            s.labels = tick_labels(s.values, s.step, largest);
            for (const QString& l : s.labels)
                s.widths.push_back(metrics.horizontalAdvance(l));
            const double s_apart = s.step / span * pixels;
            bool s_clear = true;
            for (std::size_t i = 1; i < s.values.size() && s_clear; ++i)
                s_clear = s_apart - (extent(s.widths[i - 1]) + extent(s.widths[i])) / 2 >= gap;
            if (s_clear && s.values.size() > t.values.size())
                t = s;
            if (smaller < step / 4)
                break;
        }
        return t;
    }
    return Axis_ticks{};
}

// A text of points (a size the figure's dpi measures on device) in room
// device pixels along its line: as it is when it fits, else set smaller,
// down to min_figure_points, else cut short with an ellipsis at that size;
// no text at all when not a letter of it fits.
struct Fitted_text {
    QString text;
    double points = 0;
};
Fitted_text fit_text(const QString& text, double points, double room, const QImage& device)
{
    const double floor_points = std::min(points, min_figure_points);
    for (double p = points;; p = std::max(floor_points, p - 0.5)) {
        QFont f;
        f.setPointSizeF(p);
        const QFontMetricsF m(f, &device);
        if (m.horizontalAdvance(text) <= room)
            return {text, p};
        if (p <= floor_points) {
            const QString cut = m.elidedText(text, Qt::ElideRight, room);
            if (cut.isEmpty() || cut == QString(QChar(0x2026)))
                return {};
            return {cut, p};
        }
    }
}

// A box of length along its line centred on centre, moved to lie within
// [lo, hi] where it fits there.
double placed_start(double centre, double length, double lo, double hi)
{
    return std::clamp(centre - length / 2, lo, std::max(lo, hi - length));
}

} // namespace

bool boxes_near(const QRectF& a, const QRectF& b, double gap) { return a.adjusted(-gap, -gap, gap, gap).intersects(b); }

Figure_plan plan_figure(const QRectF& area, Figure_canvas& inside, const std::vector<Legend_entry>& entries,
                        const Figure_options& options)
{
    Figure_plan plan;
    plan.area = area;
    plan.dpi = options.dpi;
    const double dpi = options.dpi;
    const double u = dpi / 72; // device pixels per point
    const QImage device = measuring_device(dpi);
    plan.font = QFont();
    plan.font.setPointSizeF(options.font_points);
    plan.title_font = plan.font;
    plan.title_font.setPointSizeF(options.font_points * 1.25);
    const QFontMetricsF fm(plan.font, &device);
    const QFontMetricsF tm(plan.title_font, &device);
    const double h = fm.height();
    const double em = options.font_points * u;
    plan.tick_length = 3.5 * u;
    plan.line_width = 0.8 * u;
    const double tick_pad = 3 * u, title_pad = 4 * u, outer = 6 * u;
    const bool axes = options.axes;
    const bool x_title = axes && !options.x_title.isEmpty();
    const bool y_title = axes && !options.y_title.isEmpty();
    const bool title = options.title && !options.title_text.isEmpty();
    const double beside_frame = plan.tick_length + tick_pad;

    // The legend's size; it goes inside the frame when it is small beside it.
    const bool legend = options.legend && !entries.empty();
    const double sample_w = 2.2 * em, sample_gap = 0.6 * em, legend_pad = 0.5 * em, row = h * 1.15;
    double widest_entry = 0;
    for (const Legend_entry& e : entries)
        widest_entry = std::max(widest_entry, fm.horizontalAdvance(e.text));
    const QSizeF legend_size(2 * legend_pad + sample_w + sample_gap + widest_entry,
                             2 * legend_pad + double(entries.size()) * row);

    double left =
        outer + (y_title ? h + title_pad : 0) + (axes ? fm.horizontalAdvance(QStringLiteral("0.0")) + beside_frame : 0);
    double bottom = outer + (x_title ? h + title_pad : 0) + (axes ? h + beside_frame : 0);
    const double title_part = title ? tm.height() + title_pad : 0;
    double top = outer + title_part + (axes ? h / 2 : 0);
    double right = outer + (axes ? em : 0);
    bool legend_outside = false;

    Axis_ticks xt, yt;
    double y_label_width = 0;
    for (int round = 0; round < 8; ++round) {
        const double legend_part = legend_outside ? legend_size.width() + em : 0;
        QRectF frame = area.adjusted(left, top, -(right + legend_part), -bottom);
        // A figure too small for its margins still has a frame to draw into.
        if (frame.width() < 4 * u)
            frame.setWidth(4 * u);
        if (frame.height() < 4 * u)
            frame.setHeight(4 * u);
        inside.fit(frame.size(), dpi);
        plan.frame = inside.picture_rect(frame);
        inside.picture_window(plan.x_min, plan.x_max, plan.y_min, plan.y_max);
        // Outside only where the frame keeps most of the figure's width.
        if (legend && !legend_outside
            && (legend_size.width() > 0.5 * plan.frame.width() || legend_size.height() > 0.6 * plan.frame.height())
            && plan.frame.width() - legend_size.width() - em > 0.55 * area.width()) {
            legend_outside = true;
            continue;
        }
        if (!axes)
            break;
        // Three quarters of an inch apart on x, half an inch on y; labels an
        // em apart on x, half an em on y.
        xt = choose_ticks(
            plan.x_min, plan.x_max, plan.frame.width(), 0.75 * dpi, em, [](double w) { return w; }, fm);
        yt = choose_ticks(
            plan.y_min, plan.y_max, plan.frame.height(), 0.5 * dpi, 0.5 * em, [h](double) { return h; }, fm);
        y_label_width = 0;
        for (double w : yt.widths)
            y_label_width = std::max(y_label_width, w);
        double new_left = outer + (y_title ? h + title_pad : 0) + y_label_width + beside_frame;
        double new_right = outer;
        double new_top = outer + title_part;
        if (!xt.values.empty()) {
            const double first = plan.to_device(xt.values.front(), 0).x() - plan.frame.left();
            const double last = plan.frame.right() - plan.to_device(xt.values.back(), 0).x();
            new_left = std::max(new_left, outer + xt.widths.front() / 2 - first);
            new_right = std::max(new_right, outer + xt.widths.back() / 2 - last);
        }
        if (!yt.values.empty())
            new_top += std::max(0.0, h / 2 - (plan.to_device(0, yt.values.back()).y() - plan.frame.top()));
        // The margins only grow, so that the rounds settle.
        const bool settled = new_left <= left + 0.5 && new_right <= right + 0.5 && new_top <= top + 0.5;
        left = std::max(left, new_left);
        right = std::max(right, new_right);
        top = std::max(top, new_top);
        if (settled)
            break;
    }
    plan.x_step = xt.step;
    plan.y_step = yt.step;
    plan.x_ticks = xt.values;
    plan.y_ticks = yt.values;
    const QRectF& frame = plan.frame;

    std::vector<Figure_text> titles;
    // Each title centred on the frame, within its room on the picture from
    // lo to hi along its line.
    const auto add_title = [&](Figure_label kind, const QString& text, double points, double lo, double hi) {
        const Fitted_text fitted = fit_text(text, points, hi - lo, device);
        if (fitted.text.isEmpty())
            return;
        QFont f;
        f.setPointSizeF(fitted.points);
        const QFontMetricsF m(f, &device);
        const double w = m.horizontalAdvance(fitted.text), th = m.height();
        QRectF box;
        switch (kind) {
        case Figure_label::x_title:
            box = QRectF(placed_start(frame.center().x(), w, lo, hi), frame.bottom() + beside_frame + h + title_pad, w,
                         th);
            break;
        case Figure_label::y_title: {
            const double right_edge = frame.left() - beside_frame - y_label_width - title_pad;
            box = QRectF(right_edge - th, placed_start(frame.center().y(), w, lo, hi), th, w);
            break;
        }
        default:
            box = QRectF(placed_start(frame.center().x(), w, lo, hi), area.top() + outer, w, th);
            break;
        }
        titles.push_back({kind, fitted.text, box, 0, fitted.points == points ? 0 : fitted.points});
    };
    // The y title keeps below the title and above the x title's row.
    if (x_title)
        add_title(Figure_label::x_title, options.x_title, options.font_points, area.left() + outer,
                  area.right() - outer);
    if (y_title)
        add_title(Figure_label::y_title, options.y_title, options.font_points, area.top() + outer + title_part,
                  std::min(area.bottom() - outer, frame.bottom() + beside_frame + h));
    if (title)
        add_title(Figure_label::title, options.title_text, options.font_points * 1.25, area.left() + outer,
                  area.right() - outer);

    std::vector<Figure_text> x_labels, y_labels;
    for (std::size_t i = 0; i < xt.values.size(); ++i) {
        const double cx = plan.to_device(xt.values[i], 0).x();
        x_labels.push_back({Figure_label::x_tick, xt.labels[i],
                            QRectF(cx - xt.widths[i] / 2, frame.bottom() + beside_frame, xt.widths[i], h),
                            xt.values[i]});
    }
    for (std::size_t i = 0; i < yt.values.size(); ++i) {
        const double cy = plan.to_device(0, yt.values[i]).y();
        y_labels.push_back({Figure_label::y_tick, yt.labels[i],
                            QRectF(frame.left() - beside_frame - yt.widths[i], cy - h / 2, yt.widths[i], h),
                            yt.values[i]});
    }
    // A label that would touch another of another kind gives way: a y
    // label at the corner before an x label, any label before a title.
    const double clearance = std::max(1.0, 0.25 * em);
    const auto clear_of = [&](const Figure_text& t, const std::vector<Figure_text>& others) {
        return std::none_of(others.begin(), others.end(),
                            [&](const Figure_text& o) { return boxes_near(t.box, o.box, clearance); });
    };
    x_labels.erase(
        std::remove_if(x_labels.begin(), x_labels.end(), [&](const Figure_text& t) { return !clear_of(t, titles); }),
        x_labels.end());
    y_labels.erase(std::remove_if(y_labels.begin(), y_labels.end(),
                                  [&](const Figure_text& t) { return !clear_of(t, titles) || !clear_of(t, x_labels); }),
                   y_labels.end());
    // A tick label off the picture (beside a frame squeezed past its
    // margins) is left out.
    const auto off_picture = [&](const Figure_text& t) { return !area.contains(t.box); };
    x_labels.erase(std::remove_if(x_labels.begin(), x_labels.end(), off_picture), x_labels.end());
    y_labels.erase(std::remove_if(y_labels.begin(), y_labels.end(), off_picture), y_labels.end());
    titles.erase(std::remove_if(titles.begin(), titles.end(), off_picture), titles.end());
    plan.texts = x_labels;
    plan.texts.insert(plan.texts.end(), y_labels.begin(), y_labels.end());
    plan.texts.insert(plan.texts.end(), titles.begin(), titles.end());

    // A legend inside a frame too small for it is set smaller, down to
    // min_figure_points, or left out: it would cover the labels beside the
    // frame.
    const double inset = 0.6 * em;
    const auto legend_fits = [&](const QSizeF& size) {
        if (legend_outside)
            return area.contains(QRectF(QPointF(frame.right() + em, frame.top()), size));
        return size.width() + 2 * inset <= frame.width() && size.height() + 2 * inset <= frame.height();
    };
    double legend_points = options.font_points;
    QSizeF legend_box = legend_size;
    QFontMetricsF lm = fm;
    double l_em = em, l_pad = legend_pad, l_row = row, l_sample = sample_w, l_gap = sample_gap;
    while (legend && !legend_fits(legend_box) && legend_points > min_figure_points) {
        legend_points = std::max(min_figure_points, legend_points - 0.5);
        QFont f;
        f.setPointSizeF(legend_points);
        lm = QFontMetricsF(f, &device);
        l_em = legend_points * u;
        l_pad = 0.5 * l_em;
        l_sample = 2.2 * l_em;
        l_gap = 0.6 * l_em;
        l_row = lm.height() * 1.15;
        double widest = 0;
        for (const Legend_entry& e : entries)
            widest = std::max(widest, lm.horizontalAdvance(e.text));
        legend_box = QSizeF(2 * l_pad + l_sample + l_gap + widest, 2 * l_pad + double(entries.size()) * l_row);
    }
    plan.legend_font = plan.font;
    plan.legend_font.setPointSizeF(legend_points);
    if (legend && legend_fits(legend_box)) {
        if (legend_outside) {
            plan.legend = QRectF(QPointF(frame.right() + em, frame.top()), legend_box);
        } else {
            // The corner with the fewest points; on a tie the first of upper
            // right, upper left, lower right, lower left.
            const double w = legend_box.width(), lh = legend_box.height();
            const std::vector<QRectF> corners = {
                QRectF(frame.right() - inset - w, frame.top() + inset, w, lh),
                QRectF(frame.left() + inset, frame.top() + inset, w, lh),
                QRectF(frame.right() - inset - w, frame.bottom() - inset - lh, w, lh),
                QRectF(frame.left() + inset, frame.bottom() - inset - lh, w, lh),
            };
            const std::vector<std::size_t> counts =
                points_in_boxes(corners, [&](double x, double y) { return plan.to_device(x, y); });
            plan.legend = corners[std::size_t(std::min_element(counts.begin(), counts.end()) - counts.begin())];
        }
        plan.entries = entries;
        const double lh = lm.height();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const double y = plan.legend.top() + l_pad + double(i) * l_row;
            const double x = plan.legend.left() + l_pad;
            plan.samples.push_back(QRectF(x, y, l_sample, l_row));
            const QRectF text(x + l_sample + l_gap, y + (l_row - lh) / 2, lm.horizontalAdvance(entries[i].text), lh);
            plan.entry_texts.push_back(text);
            plan.texts.push_back({Figure_label::legend, entries[i].text, text, 0,
                                  legend_points == options.font_points ? 0 : legend_points});
        }
    }
    return plan;
}
