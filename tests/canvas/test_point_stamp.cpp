// Point marks written without the painter must be the painter's pixels: every
// style, size, pen width and colour, inside, on and across the edges and
// corners of the pixmap, over a background that is not plain; and every
// painter state the direct writing cannot reproduce (exclusive-or, clipping,
// transforms, antialiasing, see-through pens, printing) still draws exactly
// what the painter draws.
#include "canvas_fixtures.h"
#include "point_stamp_fixtures.h"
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

void Test_point_stamp::init() { reset_canvas(*canvas); }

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
    const Step steps[] = {{3, VELK::DISC},  {5, VELK::DISC}, {5, VELK::FILLED_SQUARE}, {3, VELK::DISC},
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
