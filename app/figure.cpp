/*
 * Draws a canvas's data as a figure with frame, ticks, titles and legend, and writes it as PNG,
 * SVG or PDF. plan_figure settles where everything goes; draw_figure paints that plan, and
 * figure_layout reports it without painting, from the same inputs, so the two agree. For an
 * export, export_figure checks the options, then hands write_file_safely a callback in which
 * write_figure_to sets up the output device for the format and calls draw_figure on it. The axis
 * titles taken from a point file's header, and the format told from a file name, are worked out
 * here too.
 */
#include "app/figure.h"

#include "app/figure_canvas.h"
#include "app/figure_layout.h"
#include "app/figure_legend.h"
#include "app/file_write.h"
#include "app/picture_export.h"
#include "app/point_document.h"
#include "app/point_extras.h"
#include "app/point_file_io.h"
#include "app/point_store.h"
#include "pointfile/number_text.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace {

// A header's name as an axis title: as it stands when it is plain text,
// else written out as messages show it; long names cut short.
QString title_of_column(const std::string& name)
{
    // fromUtf8 turns bytes that are not valid UTF-8 into the replacement character, which is what
    // the test below looks for. Trimming comes first, so a stray tab or line end around a name
    // does not make it count as unprintable.
    QString text = QString::fromUtf8(name).trimmed();
    const bool plain =
        !text.contains(QChar(QChar::ReplacementCharacter))
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    // Made from the raw bytes, since the invalid ones are already lost in text.
    if (!plain)
        text = QString::fromStdString(VELK::point_text::printable(name.data(), name.data() + name.size()));
    constexpr int longest = 60;
    // The ellipsis counts towards the limit: a name of 75 characters becomes 59 and the ellipsis,
    // 60 in all.
    if (text.size() > longest)
        text = text.left(longest - 1) + QChar(0x2026);
    return text;
}

} // namespace

void default_axis_titles(QString& x_title, QString& y_title)
{
    // Set before anything can return, so the caller gets usable titles even with no file or no
    // header.
    x_title = QStringLiteral("x");
    y_title = QStringLiteral("y");
    // The opened file's form: kept beside the points when they are saved
    // back by their rows, else as the program read the document's file.
    VELK::Point_file_format read_form;
    // Points either into point_source or at read_form, which is declared outside the test below so
    // that it outlives it. The file's form is looked up only when point_source is not set.
    const VELK::Point_file_format* form = point_source ? &point_source->format : nullptr;
    const QString file = Point_document::instance().file();
    if (!form && !file.isEmpty() && point_file_format(file, read_form))
        form = &read_form;
    if (!form)
        return;
    const VELK::Point_file_format& f = *form;
    // A header that is empty or too short for the column keeps "x", and so does a name that is
    // blank once trimmed. The y column is handled on its own in the same way.
    if (f.x_column < f.header.size()) {
        const QString t = title_of_column(f.header[f.x_column]);
        if (!t.isEmpty())
            x_title = t;
    }
    if (f.y_column < f.header.size()) {
        const QString t = title_of_column(f.header[f.y_column]);
        if (!t.isEmpty())
            y_title = t;
    }
}

// Gives the first fault found, in the order width, height, resolution, text size, or nullopt when
// all are in range. The text does not name the file; export_figure puts that in front.
std::optional<QString> figure_options_fault(const Figure_options& o)
{
    // Both ends are allowed: a width of 20000 passes, 20000.5 does not. NaN and infinity are
    // refused.
    const auto in = [](double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    if (!in(o.width_px, 1, 20000))
        return QCoreApplication::translate("Figure", "the width must be from 1 to 20000 pixels, not %1")
            .arg(o.width_px);
    if (!in(o.height_px, 1, 20000))
        return QCoreApplication::translate("Figure", "the height must be from 1 to 20000 pixels, not %1")
            .arg(o.height_px);
    if (!in(o.dpi, 30, 2400))
        return QCoreApplication::translate("Figure", "the resolution must be from 30 to 2400 dpi, not %1").arg(o.dpi);
    if (!in(o.font_points, 1, 100))
        return QCoreApplication::translate("Figure", "the text size must be from 1 to 100 points, not %1")
            .arg(o.font_points);
    return std::nullopt;
}

std::optional<Figure_options::Format> figure_format_of(const QString& file)
{
    // Only what follows the last dot counts, in either case: "plot.v2.PDF" is a pdf. A name
    // without a dot gives an empty suffix and so nullopt.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Figure_options::Format::png;
    if (suffix == QLatin1String("svg"))
        return Figure_options::Format::svg;
    if (suffix == QLatin1String("pdf"))
        return Figure_options::Format::pdf;
    return std::nullopt;
}

void draw_figure(QPainter& painter, const QRectF& area, VELK::Qt_widget& canvas, const Fit_overlays* overlays,
                 const Figure_options& options)
{
    // Refused options or an empty area draw nothing, and the caller is not told. Written as a
    // negated test so that a NaN width or height is refused too.
    if (figure_options_fault(options) || !(area.width() > 0 && area.height() > 0))
        return;
    Figure_canvas inside(canvas, overlays, options.overlays, options.points, options.line, options.equal_scales);
    const Figure_plan plan = plan_figure(area, inside, legend_entries(overlays, options), options);
    painter.save();
    painter.fillRect(area, canvas.backgroundColor());
    // The data go in before the frame and ticks, so those lines lie on top of marks at the edge.
    inside.draw(painter, plan.frame);

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The plan's fonts are in points at the figure's dpi; the painter's
    // device may count another dpi (a preview on the screen).
    const QPaintDevice* device = painter.device();
    // Example: a 10 point font planned at 300 dpi, on a 96 dpi screen, is set to 10 * 300 / 96 =
    // 31.25 points. That is about 41.7 pixels there, just as 10 points are at 300 dpi, so the text
    // keeps its proportion to the plan's boxes.
    const double device_dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : options.dpi;
    const double to_device_points = options.dpi / device_dpi;
    QFont font = plan.font, title_font = plan.title_font, legend_font = plan.legend_font;
    font.setPointSizeF(plan.font.pointSizeF() * to_device_points);
    title_font.setPointSizeF(plan.title_font.pointSizeF() * to_device_points);
    legend_font.setPointSizeF(plan.legend_font.pointSizeF() * to_device_points);
    // A title set smaller to fit, in its own size.
    const auto font_of = [&](const Figure_text& t, const QFont& usual) {
        // Zero or less means the text has no size of its own and takes the usual font.
        if (!(t.points > 0))
            return usual;
        QFont f = usual;
        f.setPointSizeF(t.points * to_device_points);
        return f;
    };
    QPen pen(Qt::black, plan.line_width);
    // Flat caps end each tick exactly at its planned length, and mitred joins keep the frame's
    // corners square.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF& f = plan.frame;
    // Without the full frame, the axes are its left and bottom edges, drawn as one line so that
    // their corner is joined.
    if (options.frame)
        painter.drawRect(f);
    else if (options.axes)
        painter.drawPolyline(QPolygonF({f.topLeft(), f.bottomLeft(), f.bottomRight()}));
    if (options.axes) {
        for (double v : plan.x_ticks) {
            // Only the x of the mapped point is read, so the 0 given for y just fills the place;
            // the y ticks do the reverse. Ticks point outwards from the frame.
            const double x = plan.to_device(v, 0).x();
            painter.drawLine(QLineF(x, f.bottom(), x, f.bottom() + plan.tick_length));
        }
        for (double v : plan.y_ticks) {
            const double y = plan.to_device(0, v).y();
            painter.drawLine(QLineF(f.left(), y, f.left() - plan.tick_length, y));
        }
    }
    // No option is tested here: which texts appear was settled by the plan.
    for (const Figure_text& t : plan.texts) {
        switch (t.kind) {
        case Figure_label::x_tick:
        case Figure_label::x_title:
            painter.setFont(font_of(t, font));
            painter.drawText(t.box, Qt::AlignCenter | Qt::TextDontClip, t.text);
            break;
        case Figure_label::y_tick:
            painter.setFont(font);
            painter.drawText(t.box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, t.text);
            break;
        case Figure_label::y_title: {
            painter.setFont(font_of(t, font));
            painter.save();
            painter.translate(t.box.center());
            painter.rotate(-90);
            // The box with its sides swapped, centred on the origin that was just moved to the
            // box's centre. A box 20 wide and 200 high gives a rectangle 200 by 20, which the
            // quarter turn lays back over the box, with the text reading upwards.
            const QRectF upright(-t.box.height() / 2, -t.box.width() / 2, t.box.height(), t.box.width());
            painter.drawText(upright, Qt::AlignCenter | Qt::TextDontClip, t.text);
            painter.restore();
            break;
        }
        case Figure_label::title:
            painter.setFont(font_of(t, title_font));
            painter.drawText(t.box, Qt::AlignCenter | Qt::TextDontClip, t.text);
            break;
        case Figure_label::legend:
            break; // drawn with the legend
        }
    }
    // draw_legend is passed no font, so it is set on the painter first.
    painter.setFont(legend_font);
    if (options.legend)
        draw_legend(painter, plan.entries, plan.legend, plan.samples, plan.entry_texts, options.dpi);
    painter.restore();
}

Figure_layout figure_layout(const QRectF& area, VELK::Qt_widget& canvas, const Fit_overlays* overlays,
                            const Figure_options& options)
{
    Figure_layout layout;
    // The same refusals as in draw_figure; the layout returned is then a default one.
    if (figure_options_fault(options) || !(area.width() > 0 && area.height() > 0))
        return layout;
    Figure_canvas inside(canvas, overlays, options.overlays, options.points, options.line, options.equal_scales);
    const Figure_plan plan = plan_figure(area, inside, legend_entries(overlays, options), options);
    layout.frame = plan.frame;
    // labels, kinds and values grow together: the same index in each means the same text.
    for (const Figure_text& t : plan.texts) {
        layout.labels.emplace_back(t.text, t.box);
        layout.kinds.push_back(t.kind);
        layout.values.push_back(t.value);
    }
    layout.x_min = plan.x_min;
    layout.x_max = plan.x_max;
    layout.y_min = plan.y_min;
    layout.y_max = plan.y_max;
    layout.x_step = plan.x_step;
    layout.y_step = plan.y_step;
    layout.legend = plan.entries.empty() ? QRectF() : plan.legend;
    return layout;
}

namespace {

// Draws the figure onto out in options.format; false with why when the
// device would not take it.
bool write_figure_to(QIODevice& out, VELK::Qt_widget& canvas, const Fit_overlays* overlays,
                     const Figure_options& options, QString& why)
{
    // Whole pixels for the device: 1800.4 becomes 1800. The range check in export_figure keeps
    // both at 1 or more.
    const int w = int(std::lround(options.width_px)), h = int(std::lround(options.height_px));
    const QRectF area(0, 0, w, h);
    switch (options.format) {
    case Figure_options::Format::png: {
        // Drawn at its own resolution, not a smaller picture scaled up.
        QImage image(w, h, QImage::Format_RGB32);
        // QImage is null when its memory cannot be had; at 4 bytes a pixel, 20000 by 20000 needs
        // 1.6 GB.
        if (image.isNull()) {
            why = QCoreApplication::translate("Figure", "not enough memory for a picture of %1 by %2 pixels")
                      .arg(w)
                      .arg(h);
            return false;
        }
        // 300 dpi gives 11811 dots per metre. This must be set before painting, because
        // draw_figure reads the image's dpi to scale its fonts; it also gives the file its size in
        // print.
        const int dots_per_metre = int(std::lround(options.dpi / 0.0254));
        image.setDotsPerMeterX(dots_per_metre);
        image.setDotsPerMeterY(dots_per_metre);
        image.fill(Qt::white);
        QPainter painter(&image);
        draw_figure(painter, area, canvas, overlays, options);
        painter.end();
        QImageWriter writer(&out, "png");
        if (writer.write(image))
            return true;
        why = writer.errorString();
        return false;
    }
    case Figure_options::Format::svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        // Its size on paper: the pixels at dpi.
        svg.setSize(QSize(w, h));
        // Size, view box and resolution have to be set before the painter begins, as the generator
        // does not take them while it is painting.
        svg.setViewBox(area);
        svg.setResolution(int(std::lround(options.dpi)));
        svg.setTitle(demo_title);
        QPainter painter;
        if (!painter.begin(&svg))
            return false;
        draw_figure(painter, area, canvas, overlays, options);
        // The generator writes its document out when painting ends, so the result of end() counts
        // as part of the export. A failure leaves why empty, and export_figure fills it in.
        return painter.end();
    }
    case Figure_options::Format::pdf: {
        QPdfWriter pdf(&out);
        pdf.setTitle(demo_title);
        pdf.setCreator(demo_title);
        pdf.setResolution(int(std::lround(options.dpi)));
        // With no margins the painter's origin is the page's corner, so the area starting at (0,
        // 0) covers the page.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The page is the figure: its pixels at dpi.
        const QSizeF mm(options.width_px / options.dpi * 25.4, options.height_px / options.dpi * 25.4);
        // 1800 pixels at 300 dpi are 6 inches, or 152.4 mm. ExactMatch keeps that size instead of
        // snapping to a standard paper size close to it.
        pdf.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        draw_figure(painter, area, canvas, overlays, options);
        return painter.end();
    }
    }
    return false;
}

} // namespace

bool export_figure(VELK::Qt_widget& canvas, const Fit_overlays* overlays, const QString& file,
                   const Figure_options& options, QString& error)
{
    // Comes before the range check because the window's picture uses none of the sizes in options.
    if (options.same_as_window)
        return export_picture(canvas, file, error);
    if (const std::optional<QString> fault = figure_options_fault(options)) {
        error = file + QStringLiteral(": ") + *fault;
        return false;
    }
    return write_file_safely(
        file,
        [&](QIODevice& out, QString& why) {
            if (write_figure_to(out, canvas, overlays, options, why))
                return true;
            // Some failures, such as a painter that will not begin, give no reason of their own;
            // this keeps the message from being blank.
            if (why.isEmpty())
                why = QCoreApplication::translate("Figure", "the figure could not be drawn");
            return false;
        },
        error);
}
