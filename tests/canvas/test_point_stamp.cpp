// Point marks written without the painter must be the painter's pixels: every
// style, size, pen width and colour, inside, on and across the edges and
// corners of the pixmap, over a background that is not plain; and every
// painter state the direct writing cannot reproduce (exclusive-or, clipping,
// transforms, antialiasing, see-through pens, printing) still draws exactly
// what the painter draws.
#include "canvas_fixtures.h"
#include "velk_test.h"

#include "canvas/point_stamp.h"
#include "canvas/print_setup.h"
#include "canvas/qt_widget_output.h"
#include "kernel/cartesian.h"
#include "kernel/point_2.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <list>
#include <vector>

using namespace canvas_test;

namespace {

constexpr int W = 160;
constexpr int H = 120;

// Inside, on the edges, across them and at the corners; the last few lie so
// far out that nothing shows.
const std::vector<QPoint>& mark_positions()
{
    static const std::vector<QPoint> at = {
        {40, 30},  {80, 61},   {121, 77},  {13, 97},   {150, 12},  // inside
        {0, 60},   {W - 1, 60}, {80, 0},   {80, H - 1},            // on the edges
        {1, 45},   {W - 2, 45}, {30, 1},   {30, H - 2},            // one pixel in
        {-2, 40},  {W + 1, 40}, {60, -3},  {60, H + 2},            // across the edges
        {-1, 90},  {W, 90},    {100, -1},  {100, H},
        {0, 0},    {W - 1, H - 1}, {0, H - 1}, {W - 1, 0},         // corners
        {-2, -2},  {W + 1, H + 1}, {-3, H + 2}, {W + 2, -3},
        {3, 2},    {W - 4, H - 3},
        {-40, 60}, {W + 40, 60}, {80, -40}, {80, H + 40},           // beyond reach
    };
    return at;
}

// A run of point marks in the canvas's drawing state, as a batch of points
// draws those it does not light: the state is looked at once, when the run
// starts, and each mark comes out of the stamp, or of the painter where the
// stamp hands it back. Nothing may change the painter while the run lasts.
class Point_run {
public:
    Point_run(VELK::Point_stamp& stamp, VELK::Qt_widget& canvas)
        : stamp(stamp), painter(canvas.get_painter()), style(canvas.get_point_style()),
          size(int(canvas.get_point_size())), stamped(stamp.prepare(painter, style, size))
    {
    }
    void draw(int px, int py)
    {
        if (!(stamped && stamp.draw_prepared(painter, px, py)))
            VELK::paint_point_mark(painter, style, size, px, py);
    }

private:
    VELK::Point_stamp& stamp;
    QPainter& painter;
    VELK::PointStyle style;
    int size;
    bool stamped;
};

// A background of random colours, so that a pixel written where the painter
// would have left it, or left where the painter would have written, shows.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(20240611);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

// Where two pictures differ, for the failure message.
QString first_difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return QStringLiteral("size or format differs");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return QString();
}

// A pixmap like the canvas's, with the same content, and a painter with the
// canvas painter's state.
struct Reference {
    explicit Reference(VELK::Qt_widget& canvas) : pixmap(QPixmap::fromImage(canvas.get_pixmap().toImage()))
    {
        painter.begin(&pixmap);
        const QPainter& c = canvas.get_painter();
        painter.setPen(c.pen());
        painter.setBrush(c.brush());
        painter.setCompositionMode(c.compositionMode());
        painter.setRenderHints(c.renderHints());
    }
    QImage picture() const { return pixmap.toImage(); }
    QPixmap pixmap;
    QPainter painter;
};

// The first page of a PDF as the rasteriser draws it at screen resolution.
QImage render_pdf(const QString& pdf, const QString& name)
{
    const QString prefix = QFileInfo(pdf).absolutePath() + "/" + name;
    QProcess tool;
    tool.start("pdftoppm", {"-png", "-r", "96", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return QImage();
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// A user layer that draws a few marks in the state it is given.
class Mark_layer : public VELK::Qt_widget_layer {
public:
    void draw() override
    {
        VELK::Qt_widget& c = *widget;
        c << VELK::BLUE << VELK::LineWidth(2) << VELK::PointSize(9) << VELK::DISC;
        for (const QPoint& p : mark_positions())
            c.draw_point_mark(p.x(), p.y());
        c << VELK::PointSize(3);
        for (const QPoint& p : mark_positions())
            c.draw_point_mark(p.x() + 7, p.y() + 5);
    }
};

enum Painter_state {
    xor_op,
    clipped,
    translated,
    scaled,
    antialiased,
    translucent_pen,
    half_opacity,
    dashed_pen,
    gradient_pen,
    source_mode,
    on_picture, // a painter that records instead of drawing pixels
};

void set_state(QPainter& p, int state)
{
    QPen pen = p.pen();
    switch (state) {
    case xor_op:
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    case clipped:
        p.setClipRect(QRect(20, 15, 90, 70));
        break;
    case translated:
        p.translate(0.5, 0.25);
        break;
    case scaled:
        p.scale(1.5, 0.75);
        break;
    case antialiased:
        p.setRenderHint(QPainter::Antialiasing);
        break;
    case translucent_pen:
        pen.setColor(QColor(200, 30, 40, 128));
        p.setPen(pen);
        break;
    case half_opacity:
        p.setOpacity(0.5);
        break;
    case dashed_pen:
        pen.setStyle(Qt::DashDotLine);
        p.setPen(pen);
        break;
    case gradient_pen: {
        QLinearGradient g(0, 0, W, H);
        g.setColorAt(0, Qt::red);
        g.setColorAt(1, Qt::blue);
        pen.setBrush(g);
        p.setPen(pen);
        break;
    }
    case source_mode:
        p.setCompositionMode(QPainter::CompositionMode_Source);
        break;
    default:
        break;
    }
}

} // namespace

class Test_point_stamp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void marks_match_the_painter_data();
    void marks_match_the_painter();
    void state_changes_between_marks();
    void colours_in_turn_data();
    void colours_in_turn();
    void streamed_points_reach_pixmap_and_screen();
    void after_a_resize();
    void states_drawn_by_the_painter_data();
    void states_drawn_by_the_painter();
    void printing_draws_with_the_printer_data();
    void printing_draws_with_the_printer();
    void which_states_are_written_directly_data();
    void which_states_are_written_directly();
    void runs_draw_what_single_marks_draw_data();
    void runs_draw_what_single_marks_draw();
    void draw_points_streams_world_points();
    void many_points_match_the_painter_data();
    void many_points_match_the_painter();
    void marks_keep_their_logical_size_data();
    void marks_keep_their_logical_size();
    void redraw_clears_under_the_marks_data();
    void redraw_clears_under_the_marks();

private:
    // Draws every test position with the canvas and with the reference in
    // the canvas's current state, comparing the whole picture after each.
    void compare_positions(Reference& ref, int style, int size);

    std::unique_ptr<VELK::Qt_widget> canvas;
};

void Test_point_stamp::initTestCase()
{
    canvas = shown_canvas(W, H);
    QCOMPARE(canvas->size(), QSize(W, H));
}

void Test_point_stamp::cleanupTestCase() { canvas.reset(); }

void Test_point_stamp::init()
{
    *canvas << VELK::BLACK << VELK::LineWidth(2) << VELK::PointSize(4) << VELK::DISC;
    QPainter& p = canvas->get_painter();
    p.setBrush(Qt::NoBrush);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setClipping(false);
    p.resetTransform();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setOpacity(1);
    p.drawImage(0, 0, noise(W, H));
}

void Test_point_stamp::cleanup() { VELK::set_print_setup({}); }

void Test_point_stamp::compare_positions(Reference& ref, int style, int size)
{
    for (const QPoint& at : mark_positions()) {
        canvas->draw_point_mark(at.x(), at.y());
        reference_mark(ref.painter, style, size, at.x(), at.y());
        const QImage got = canvas->get_pixmap().toImage();
        const QImage expected = ref.picture();
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("mark at (%1, %2), colour %3: %4")
                                 .arg(at.x())
                                 .arg(at.y())
                                 .arg(canvas->color().name())
                                 .arg(first_difference(got, expected))));
    }
}

void Test_point_stamp::marks_match_the_painter_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pen");

    static const char* names[] = {"PIXEL", "CROSS", "PLUS", "CIRCLE", "DISC", "SQUARE", "FILLED_SQUARE", "style 7"};
    for (int style = VELK::PIXEL; style <= 7; ++style)
        for (int size : {0, 1, 2, 3, 4, 7, 16})
            for (int pen : {1, 2, 3})
                QTest::addRow("%s size %d pen %d", names[style], size, pen) << style << size << pen;
}

void Test_point_stamp::marks_match_the_painter()
{
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(int, pen);

    // The caller's brush, which the marks must leave alone.
    const QBrush callers(Qt::green, Qt::Dense4Pattern);
    *canvas << VELK::LineWidth(pen) << VELK::PointSize(unsigned(size)) << VELK::PointStyle(style);
    canvas->get_painter().setBrush(callers);
    Reference ref(*canvas);
    for (const VELK::Color& c : {VELK::BLUE, VELK::ORANGE, VELK::BLACK, VELK::WHITE}) {
        *canvas << c;
        ref.painter.setPen(canvas->get_painter().pen());
        compare_positions(ref, style, size);
        QCOMPARE(canvas->get_painter().brush(), callers);
    }
}

void Test_point_stamp::state_changes_between_marks()
{
    // Each change of the drawing state between two marks must show in the
    // next mark: size, style, colour, width, cap and join.
    Reference ref(*canvas);
    auto both = [&](auto change) {
        change(canvas->get_painter());
        change(ref.painter);
    };
    struct Step {
        unsigned size;
        VELK::PointStyle style;
    };
    const Step steps[] = {{3, VELK::DISC}, {5, VELK::DISC}, {5, VELK::FILLED_SQUARE}, {3, VELK::DISC},
                          {7, VELK::CROSS}, {2, VELK::PLUS}, {3, VELK::DISC}};
    int round = 0;
    for (const Step& step : steps) {
        *canvas << VELK::PointSize(step.size) << step.style;
        for (int i = 0; i < 3; ++i) {
            switch (round++ % 5) {
            case 0:
                *canvas << VELK::RED;
                break;
            case 1:
                *canvas << VELK::LineWidth(1);
                break;
            case 2:
                both([](QPainter& p) {
                    QPen pen = p.pen();
                    pen.setCapStyle(Qt::FlatCap);
                    pen.setJoinStyle(Qt::MiterJoin);
                    p.setPen(pen);
                });
                break;
            case 3:
                *canvas << VELK::LineWidth(2) << VELK::BLUE;
                break;
            case 4:
                both([](QPainter& p) {
                    QPen pen = p.pen();
                    pen.setCapStyle(Qt::SquareCap);
                    pen.setJoinStyle(Qt::BevelJoin);
                    p.setPen(pen);
                });
                break;
            }
            ref.painter.setPen(canvas->get_painter().pen());
            compare_positions(ref, step.style, int(step.size));
        }
    }
}

void Test_point_stamp::colours_in_turn_data()
{
    QTest::addColumn<int>("colours");
    QTest::addColumn<int>("pen");

    // A few colours in turn reuse their marks; a new colour at every point
    // soon goes to the painter. Either way the pixels are the painter's.
    QTest::newRow("two colours in turn") << 2 << 2;
    QTest::newRow("five colours in turn, pen 1") << 5 << 1;
    QTest::newRow("a new colour at every point") << 400 << 2;
}

void Test_point_stamp::colours_in_turn()
{
    QFETCH(int, colours);
    QFETCH(int, pen);

    *canvas << VELK::LineWidth(pen) << VELK::PointSize(4) << VELK::DISC;
    Reference ref(*canvas);
    for (int i = 0; i < 400; ++i) {
        const int c = i % colours;
        canvas->setColor(QColor::fromHsv(c * 359 / colours, 255, 128 + c % 128));
        ref.painter.setPen(canvas->get_painter().pen());
        const QPoint at(3 + (i * 37) % (W - 6), 3 + (i * 11) % (H - 6));
        canvas->draw_point_mark(at.x(), at.y());
        reference_mark(ref.painter, VELK::DISC, 4, at.x(), at.y());
    }
    const QImage got = canvas->get_pixmap().toImage();
    const QImage expected = ref.picture();
    if (got != expected)
        QFAIL(qPrintable(first_difference(got, expected)));
}

void Test_point_stamp::streamed_points_reach_pixmap_and_screen()
{
    // Each streamed point repaints, which closes and reopens the painter on
    // the pixmap; the marks must still land in the pixmap and on the screen.
    using Point = VELK::Point_2<VELK::Cartesian<double>>;
    canvas->set_window(-1, 1, -1, 1);
    canvas->get_painter().drawImage(0, 0, noise(W, H));
    *canvas << VELK::BLUE << VELK::PointSize(3) << VELK::DISC;
    Reference ref(*canvas);
    Paint_counter paints(canvas.get());
    const Point points[] = {Point(0, 0), Point(0.5, 0.25), Point(-0.7, -0.9), Point(1.33, 0), Point(-0.2, 1)};
    for (const Point& p : points) {
        *canvas << p;
        reference_mark(ref.painter, VELK::DISC, 3, canvas->x_pixel(p.x()), canvas->y_pixel(p.y()));
    }
    QCOMPARE(paints.count, int(std::size(points)));
    const QImage got = canvas->get_pixmap().toImage();
    QVERIFY2(got == ref.picture(), qPrintable(first_difference(got, ref.picture())));
    QCOMPARE(screen_picture(*canvas), pixmap_picture(*canvas));
}

void Test_point_stamp::after_a_resize()
{
    // A resize gives the canvas a new pixmap: marks go to the new one.
    QVERIFY(resize_shown(*canvas, W + 37, H + 21));
    canvas->get_painter().drawImage(0, 0, noise(W + 37, H + 21));
    *canvas << VELK::MAGENTA << VELK::PointSize(3) << VELK::DISC;
    Reference ref(*canvas);
    for (const QPoint& at : {QPoint(W + 20, H + 10), QPoint(W + 36, 50), QPoint(10, 10)}) {
        canvas->draw_point_mark(at.x(), at.y());
        reference_mark(ref.painter, VELK::DISC, 3, at.x(), at.y());
    }
    const QImage got = canvas->get_pixmap().toImage();
    const bool same = got == ref.picture();
    const QString diff = first_difference(got, ref.picture());
    QVERIFY(resize_shown(*canvas, W, H));
    QVERIFY2(same, qPrintable(diff));
}

void Test_point_stamp::states_drawn_by_the_painter_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");

    QTest::newRow("exclusive-or, disc") << int(xor_op) << int(VELK::DISC) << 3;
    QTest::newRow("exclusive-or, cross") << int(xor_op) << int(VELK::CROSS) << 7;
    QTest::newRow("clipped, disc") << int(clipped) << int(VELK::DISC) << 7;
    QTest::newRow("clipped, square") << int(clipped) << int(VELK::SQUARE) << 16;
    QTest::newRow("translated") << int(translated) << int(VELK::DISC) << 4;
    QTest::newRow("scaled") << int(scaled) << int(VELK::FILLED_SQUARE) << 4;
    QTest::newRow("antialiased, disc") << int(antialiased) << int(VELK::DISC) << 3;
    QTest::newRow("antialiased, plus") << int(antialiased) << int(VELK::PLUS) << 7;
    QTest::newRow("see-through pen") << int(translucent_pen) << int(VELK::DISC) << 7;
    QTest::newRow("half opacity") << int(half_opacity) << int(VELK::CIRCLE) << 7;
    QTest::newRow("dashed pen") << int(dashed_pen) << int(VELK::SQUARE) << 16;
    QTest::newRow("gradient pen") << int(gradient_pen) << int(VELK::FILLED_SQUARE) << 16;
    QTest::newRow("source mode, see-through pen") << int(source_mode) << int(VELK::DISC) << 7;
}

void Test_point_stamp::states_drawn_by_the_painter()
{
    QFETCH(int, state);
    QFETCH(int, style);
    QFETCH(int, size);

    *canvas << VELK::ORANGE << VELK::PointSize(unsigned(size)) << VELK::PointStyle(style);
    Reference ref(*canvas);
    set_state(canvas->get_painter(), state);
    set_state(ref.painter, state);
    if (state == source_mode) {
        canvas->get_painter().setPen(QColor(20, 200, 90, 100));
        ref.painter.setPen(QColor(20, 200, 90, 100));
    }
    compare_positions(ref, style, size);
    // And a second round over the first: exclusive-or takes the marks away.
    compare_positions(ref, style, size);
}

void Test_point_stamp::printing_draws_with_the_printer_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("screen of ratio 1") << 1.0;
    QTest::newRow("screen of ratio 2") << 2.0; // the page is the same
}

void Test_point_stamp::printing_draws_with_the_printer()
{
    QFETCH(qreal, ratio);
    canvas->set_pixel_ratio(ratio);
    const auto back_to_1 = qScopeGuard([&] { canvas->set_pixel_ratio(1); });
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString printed = dir.filePath("canvas.pdf");
    VELK::set_print_setup([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    Mark_layer layer;
    canvas->attach(&layer);
    const QImage before = canvas->get_pixmap().toImage();
    canvas->print_to_ps();
    canvas->detach(&layer);
    // The marks went to the printer, not into the pixmap.
    QCOMPARE(canvas->get_pixmap().toImage(), before);

    // The same marks drawn on a printer of the same kind with plain calls.
    const QString expected_pdf = dir.filePath("expected.pdf");
    {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(expected_pdf);
        QPainter p(&printer);
        // The canvas scaled to the printable area, its aspect kept, centred.
        const QRectF page(p.viewport());
        const double s = std::min(page.width() / W, page.height() / H);
        p.translate(page.x() + (page.width() - W * s) / 2, page.y() + (page.height() - H * s) / 2);
        p.scale(s, s);
        p.setPen(QPen(QColor(0, 0, 255), 2, Qt::SolidLine));
        p.setClipping(true);
        p.setClipRect(QRect(0, 0, W, H));
        for (const QPoint& at : mark_positions())
            if (at.x() > -30 && at.x() < W + 30 && at.y() > -30 && at.y() < H + 30)
                reference_mark(p, VELK::DISC, 9, at.x(), at.y());
        for (const QPoint& at : mark_positions())
            if (at.x() > -30 && at.x() < W + 30 && at.y() > -30 && at.y() < H + 30)
                reference_mark(p, VELK::DISC, 3, at.x() + 7, at.y() + 5);
    }
    const QImage got = render_pdf(printed, "got");
    const QImage expected = render_pdf(expected_pdf, "expected");
    QVERIFY(!expected.isNull());
    QVERIFY(expected != QImage(expected.size(), expected.format()));
    QVERIFY2(got == expected, qPrintable(first_difference(got, expected)));
}

void Test_point_stamp::which_states_are_written_directly_data()
{
    QTest::addColumn<int>("state"); // -1: the plain state
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pen");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("direct");

    const QPoint inside(60, 50);
    // The display layer's marks, and cosmetic pens, which move unchanged.
    QTest::newRow("blue disc of 3, pen 2") << -1 << int(VELK::DISC) << 3 << 2 << inside << true;
    QTest::newRow("disc of 4, pen 2") << -1 << int(VELK::DISC) << 4 << 2 << inside << true;
    QTest::newRow("circle of 7, pen 1") << -1 << int(VELK::CIRCLE) << 7 << 1 << inside << true;
    QTest::newRow("cross of 7, pen 1") << -1 << int(VELK::CROSS) << 7 << 1 << inside << true;
    QTest::newRow("filled square of 16, pen 1") << -1 << int(VELK::FILLED_SQUARE) << 16 << 1 << inside << true;
    QTest::newRow("no mark at all") << -1 << 7 << 3 << 2 << inside << true;
    // An edge of a pen 3 wide runs through pixel centres: decided by
    // rounding, which differs from place to place.
    QTest::newRow("disc of 5, pen 3") << -1 << int(VELK::DISC) << 5 << 3 << inside << false;
    QTest::newRow("disc across the edge") << -1 << int(VELK::DISC) << 3 << 2 << QPoint(0, 50) << true;
    QTest::newRow("disc across a corner") << -1 << int(VELK::DISC) << 4 << 2 << QPoint(W, H) << true;
    // The painter's outline of a cosmetic square cut by the edge loses a
    // corner pixel that the stamp would keep.
    QTest::newRow("square across the edge") << -1 << int(VELK::SQUARE) << 7 << 1 << QPoint(-1, 50) << false;
    QTest::newRow("disc wholly off the pixmap") << -1 << int(VELK::DISC) << 3 << 2 << QPoint(-4, 50) << false;
    QTest::newRow("too large") << -1 << int(VELK::DISC) << 300 << 2 << inside << false;
    QTest::newRow("exclusive-or") << int(xor_op) << int(VELK::DISC) << 3 << 2 << inside << false;
    QTest::newRow("clipped") << int(clipped) << int(VELK::DISC) << 3 << 2 << inside << false;
    QTest::newRow("translated") << int(translated) << int(VELK::DISC) << 3 << 2 << inside << false;
    QTest::newRow("antialiased") << int(antialiased) << int(VELK::DISC) << 3 << 2 << inside << false;
    QTest::newRow("see-through pen") << int(translucent_pen) << int(VELK::DISC) << 3 << 2 << inside << false;
    QTest::newRow("half opacity") << int(half_opacity) << int(VELK::DISC) << 3 << 2 << inside << false;
    QTest::newRow("dashed pen") << int(dashed_pen) << int(VELK::SQUARE) << 7 << 1 << inside << false;
    QTest::newRow("gradient pen") << int(gradient_pen) << int(VELK::DISC) << 3 << 2 << inside << false;
    QTest::newRow("picture") << int(on_picture) << int(VELK::DISC) << 3 << 2 << inside << false;
}

void Test_point_stamp::which_states_are_written_directly()
{
    QFETCH(int, state);
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(int, pen);
    QFETCH(QPoint, at);
    QFETCH(bool, direct);

    QPixmap pixmap(W, H);
    pixmap.fill(Qt::white);
    QPicture picture;
    QPainter p;
    if (state == on_picture)
        p.begin(&picture);
    else
        p.begin(&pixmap);
    p.setPen(QPen(QColor(0, 0, 255), pen));
    set_state(p, state);
    VELK::Point_stamp stamp;
    const bool written = stamp.draw(p, VELK::PointStyle(style), size, at.x(), at.y());
    QCOMPARE(written, direct);
    p.end();
    // Declining draws nothing: the caller draws with the painter instead.
    QImage white(W, H, QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(pixmap.toImage() != white, written && style <= VELK::FILLED_SQUARE);
}

VELK_TEST(Test_point_stamp)
#include "test_point_stamp.moc"

void Test_point_stamp::runs_draw_what_single_marks_draw_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pen");

    const int plain = -1;
    QTest::newRow("disc 3, pen 2 (the program's)") << plain << int(VELK::DISC) << 3 << 2;
    QTest::newRow("cross 7, pen 1") << plain << int(VELK::CROSS) << 7 << 1;
    QTest::newRow("square 16, pen 3") << plain << int(VELK::SQUARE) << 16 << 3;
    QTest::newRow("circle 4, pen 3") << plain << int(VELK::CIRCLE) << 4 << 3;
    QTest::newRow("pixel, pen 1") << plain << int(VELK::PIXEL) << 1 << 1;
    QTest::newRow("style 7") << plain << 7 << 4 << 2;
    QTest::newRow("exclusive-or disc") << int(xor_op) << int(VELK::DISC) << 3 << 2;
    QTest::newRow("clipped disc") << int(clipped) << int(VELK::DISC) << 7 << 2;
}

void Test_point_stamp::runs_draw_what_single_marks_draw()
{
    // A run looks at the drawing state once; every mark of it must still be
    // the painter's, inside, across the edges and beyond them.
    QFETCH(int, state);
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(int, pen);

    *canvas << VELK::PURPLE << VELK::LineWidth(pen) << VELK::PointSize(unsigned(size))
            << VELK::PointStyle(style);
    Reference ref(*canvas);
    if (state >= 0) {
        set_state(canvas->get_painter(), state);
        set_state(ref.painter, state);
    }
    VELK::Point_stamp stamp;
    for (int round = 0; round < 2; ++round) {
        {
            Point_run run(stamp, *canvas);
            for (const QPoint& at : mark_positions())
                run.draw(at.x(), at.y());
        }
        for (const QPoint& at : mark_positions())
            reference_mark(ref.painter, style, size, at.x(), at.y());
        const QImage got = canvas->get_pixmap().toImage();
        const QImage expected = ref.picture();
        if (got != expected)
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(first_difference(got, expected))));
    }
}

void Test_point_stamp::many_points_match_the_painter_data()
{
    QTest::addColumn<double>("half");       // half the width of the window shown
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("pen");
    QTest::addColumn<qulonglong>("alone");  // points lit before threads join; 0: none join
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("array"); // from an array of plain points, not a list

    const int disc = VELK::DISC;
    const int full = 100000;
    QTest::newRow("the program's redraw, one thread") << 1.0 << disc << 2 << 0ull << 1.0 << full << false;
    QTest::newRow("the program's redraw, threads") << 1.0 << disc << 2 << 1000ull << 1.0 << full << false;
    QTest::newRow("zoomed in: marks across every edge") << 0.3 << disc << 2 << 1000ull << 1.0 << 20000 << false;
    QTest::newRow("zoomed out: many points a pixel") << 40.0 << disc << 2 << 1000ull << 1.0 << 20000 << false;
    QTest::newRow("square 5, pen 1") << 0.5 << int(VELK::SQUARE) << 1 << 0ull << 1.0 << 20000 << false;
    QTest::newRow("cross, pen 3") << 0.5 << int(VELK::CROSS) << 3 << 1000ull << 1.0 << 20000 << false;
    QTest::newRow("ratio 2, threads") << 1.0 << disc << 2 << 1000ull << 2.0 << 20000 << false;
    QTest::newRow("ratio 2, zoomed in") << 0.3 << disc << 2 << 0ull << 2.0 << 20000 << false;
    QTest::newRow("array, one thread") << 1.0 << disc << 2 << 0ull << 1.0 << full << true;
    QTest::newRow("array, threads") << 1.0 << disc << 2 << 1000ull << 1.0 << full << true;
    QTest::newRow("array, zoomed in, threads") << 0.3 << disc << 2 << 1000ull << 1.0 << 20000 << true;
    QTest::newRow("array, cross, pen 3, threads") << 0.5 << int(VELK::CROSS) << 3 << 1000ull << 1.0 << 20000 << true;
    QTest::newRow("array, ratio 2, zoomed in, threads") << 0.3 << disc << 2 << 1000ull << 2.0 << 20000 << true;
    QTest::newRow("array, ratio 3, cross, pen 1, threads") << 1.0 << int(VELK::CROSS) << 1 << 1000ull << 3.0 << 20000 << true;
}

void Test_point_stamp::many_points_match_the_painter()
{
    // A whole redraw's worth of points, drawn as a batch, is the picture
    // that the painter draws one mark at a time, pixel for pixel.
    QFETCH(double, half);
    QFETCH(int, style);
    QFETCH(int, pen);
    QFETCH(qulonglong, alone);
    QFETCH(qreal, ratio);
    QFETCH(int, count);
    QFETCH(bool, array);

    using Point = VELK::Point_2<VELK::Cartesian<double>>;
    std::list<Point> points; // the point store's own kind of range
    QRandomGenerator random(11);
    for (int i = 0; i < count; ++i)
        points.emplace_back(random.bounded(2.4) - 1.2, random.bounded(2.4) - 1.2);

    const auto big = shown_canvas(500, 500);
    big->set_pixel_ratio(ratio);
    big->set_window(-half, half, -half, half);
    *big << VELK::BLUE << VELK::LineWidth(pen) << VELK::PointSize(style == VELK::SQUARE ? 5 : 3)
         << VELK::PointStyle(style);
    big->get_painter().drawImage(QRect(0, 0, 500, 500), noise(500, 500));
    Reference ref(*big);
    const int size = int(big->get_point_size());

    QVERIFY(VELK::Qt_widget::Point_batch(*big).lighting()); // not the painter's way
    const std::size_t before = VELK::Qt_widget::Point_batch::threads_from();
    VELK::Qt_widget::Point_batch::set_threads_from(std::size_t(alone));
    if (array) {
        struct Plain {
            double px, py;
            double x() const { return px; }
            double y() const { return py; }
        };
        std::vector<Plain> plain;
        for (const Point& p : points)
            plain.push_back({p.x(), p.y()});
        VELK::draw_points(*big, plain.begin(), plain.end(), plain.size());
    } else {
        VELK::draw_points(*big, points.begin(), points.end(), points.size());
    }
    VELK::Qt_widget::Point_batch::set_threads_from(before);

    for (const Point& p : points)
        reference_mark(ref.painter, style, size, big->x_pixel(p.x()), big->y_pixel(p.y()));
    const QImage got = big->get_pixmap().toImage();
    const QImage expected = ref.picture();
    QCOMPARE(got.size(), QSize(500, 500) * ratio);
    if (got != expected)
        QFAIL(qPrintable(first_difference(got, expected)));
}

namespace {

// What draws in a redraw before the points do.
enum First { nothing_first, painter_first, mark_first, back_hook_first, no_points, xor_points };

// A layer that draws what it is given.
class Drawing_layer : public VELK::Qt_widget_layer {
public:
    std::function<void()> drawing;
    void draw() override { drawing(); }
};

} // namespace

void Test_point_stamp::redraw_clears_under_the_marks_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<qulonglong>("alone"); // points lit before threads join; 0: none join
    QTest::addColumn<qreal>("ratio");

    QTest::newRow("points first, one thread") << int(nothing_first) << 0ull << 1.0;
    QTest::newRow("points first, threads") << int(nothing_first) << 1000ull << 1.0;
    QTest::newRow("points first, ratio 2, threads") << int(nothing_first) << 1000ull << 2.0;
    QTest::newRow("a layer's painter first") << int(painter_first) << 1000ull << 1.0;
    QTest::newRow("a layer's painter first, ratio 2") << int(painter_first) << 0ull << 2.0;
    QTest::newRow("a point mark first") << int(mark_first) << 1000ull << 1.0;
    QTest::newRow("the back hook draws first") << int(back_hook_first) << 1000ull << 1.0;
    QTest::newRow("no points: cleared all the same") << int(no_points) << 1000ull << 2.0;
    QTest::newRow("exclusive-or points, drawn as they come") << int(xor_points) << 0ull << 1.0;
}

void Test_point_stamp::redraw_clears_under_the_marks()
{
    // A redraw starts from the background, whatever drew first: a redraw
    // whose points come first writes the background with their marks, and
    // anything that draws before them settles the clearing first. The
    // picture is the painter's: the background, what came first, then
    // each mark.
    QFETCH(int, first);
    QFETCH(qulonglong, alone);
    QFETCH(qreal, ratio);

    using Point = VELK::Point_2<VELK::Cartesian<double>>;
    std::list<Point> points;
    QRandomGenerator random(5);
    for (int i = 0; i < 20000; ++i)
        points.emplace_back(random.bounded(2.4) - 1.2, random.bounded(2.4) - 1.2);

    const auto c = shown_canvas(300, 200);
    c->set_pixel_ratio(ratio);
    // The points fill the middle; what comes first shows at the corner.
    c->set_window(-3, 3, -3, 3);
    c->get_painter().drawImage(QRect(0, 0, 300, 200), noise(300, 200)); // the last picture
    const QRect corner(5, 5, 40, 30);
    const QPoint mark_at(20, 170);

    Drawing_layer before, marks;
    before.drawing = [&] {
        if (first == painter_first)
            c->get_painter().fillRect(corner, Qt::green);
        if (first == mark_first) {
            *c << VELK::BLUE << VELK::LineWidth(2) << VELK::PointSize(3) << VELK::DISC;
            c->draw_point_mark(mark_at.x(), mark_at.y());
        }
    };
    marks.drawing = [&] {
        *c << VELK::BLUE << VELK::LineWidth(2) << VELK::PointSize(3) << VELK::DISC;
        if (first == xor_points)
            c->setRasterOp(QPainter::RasterOp_SourceXorDestination);
        if (first != no_points)
            VELK::draw_points(*c, points.begin(), points.end(), points.size());
        c->setRasterOp(QPainter::CompositionMode_SourceOver);
    };
    const QMetaObject::Connection hook = QObject::connect(c.get(), &VELK::Qt_widget::redraw_on_back, [&] {
        if (first == back_hook_first)
            c->get_painter().fillRect(corner, Qt::green);
    });
    c->attach(&before);
    c->attach(&marks);
    const std::size_t threads_before = VELK::Qt_widget::Point_batch::threads_from();
    VELK::Qt_widget::Point_batch::set_threads_from(std::size_t(alone));
    c->redraw();
    VELK::Qt_widget::Point_batch::set_threads_from(threads_before);
    QObject::disconnect(hook);

    const QImage got = c->get_pixmap().toImage();
    QImage expected(got.size(), got.format());
    expected.setDevicePixelRatio(ratio);
    {
        QPainter p(&expected);
        p.fillRect(QRect(0, 0, 300, 200), Qt::white);
        if (first == painter_first || first == back_hook_first)
            p.fillRect(corner, Qt::green);
        p.setPen(c->get_painter().pen());
        p.setBrush(c->get_painter().brush());
        if (first == mark_first)
            reference_mark(p, VELK::DISC, 3, mark_at.x(), mark_at.y());
        if (first == xor_points)
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (first != no_points)
            for (const Point& pt : points)
                reference_mark(p, VELK::DISC, 3, c->x_pixel(pt.x()), c->y_pixel(pt.y()));
    }
    if (got != expected)
        QFAIL(qPrintable(first_difference(got, expected)));
}

void Test_point_stamp::marks_keep_their_logical_size_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pen");
    QTest::newRow("disc 3, pen 2 (the program's)") << int(VELK::DISC) << 3 << 2;
    QTest::newRow("filled square 4, pen 2") << int(VELK::FILLED_SQUARE) << 4 << 2;
    QTest::newRow("square 8, pen 1") << int(VELK::SQUARE) << 8 << 1;
    QTest::newRow("disc 9, pen 2") << int(VELK::DISC) << 9 << 2;
}

void Test_point_stamp::marks_keep_their_logical_size()
{
    // At device pixel ratio 2 a mark is as large as at ratio 1 in logical
    // pixels: four times the device pixels, centred on the device pixel of
    // its logical centre.
    QFETCH(int, style);
    QFETCH(int, size);
    QFETCH(int, pen);
    const QPoint at(60, 45);
    QList<int> counts;
    QList<QPointF> centres;
    for (const qreal ratio : {1.0, 2.0}) {
        canvas->set_pixel_ratio(ratio);
        *canvas << VELK::BLUE << VELK::LineWidth(pen) << VELK::PointSize(unsigned(size))
                << VELK::PointStyle(style);
        canvas->get_painter().fillRect(QRect(0, 0, W, H), Qt::white);
        {
            VELK::Point_stamp stamp;
            Point_run run(stamp, *canvas);
            run.draw(at.x(), at.y());
        }
        const QImage image = canvas->get_pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), QSize(W, H) * ratio);
        int n = 0;
        double sx = 0, sy = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    ++n;
                    sx += x + 0.5;
                    sy += y + 0.5;
                }
        QVERIFY(n > 0);
        counts << n;
        centres << QPointF(sx / n / ratio, sy / n / ratio);
    }
    canvas->set_pixel_ratio(1);
    QVERIFY2(std::abs(counts[1] - 4 * counts[0]) <= counts[0] / 2,
             qPrintable(QStringLiteral("%1 device pixels at ratio 2, %2 at ratio 1").arg(counts[1]).arg(counts[0])));
    // The same place in logical pixels, to half a pixel: a one-pixel
    // outline lies right of and below its line at ratio 1, across it at 2.
    QVERIFY(std::abs(centres[1].x() - centres[0].x()) <= 0.5);
    QVERIFY(std::abs(centres[1].y() - centres[0].y()) <= 0.5);
}

void Test_point_stamp::draw_points_streams_world_points()
{
    // draw_points over a range of world points gives the picture that
    // streaming each point gives, and reaches the screen once.
    using Point = VELK::Point_2<VELK::Cartesian<double>>;
    canvas->set_window(-1, 1, -1, 1);
    std::vector<Point> points;
    QRandomGenerator random(7);
    for (int i = 0; i < 500; ++i)
        points.emplace_back(random.bounded(3.0) - 1.5, random.bounded(3.0) - 1.5);
    points.emplace_back(1e300, -1e300);

    *canvas << VELK::BLUE << VELK::LineWidth(2) << VELK::PointSize(3) << VELK::DISC;
    const QImage before = canvas->get_pixmap().toImage();
    canvas->lock();
    for (const Point& p : points)
        *canvas << p;
    const QImage streamed = canvas->get_pixmap().toImage();

    canvas->get_painter().drawImage(0, 0, before);
    Paint_counter paints(canvas.get());
    VELK::draw_points(*canvas, points.begin(), points.end());
    QCOMPARE(paints.count, 0); // still locked
    const QImage batched = canvas->get_pixmap().toImage();
    canvas->unlock();
    QCOMPARE(paints.count, 1);
    if (batched != streamed)
        QFAIL(qPrintable(first_difference(batched, streamed)));
}
