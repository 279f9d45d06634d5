// The canvas's drawing machinery: the lock count and the real repaints it
// holds back, the painter state across a paint, the redraw order, and
// printing the user layers.
#include "canvas_fixtures.h"
#include "velk_test.h"

#include "canvas/print_setup.h"
#include "print_failure.h"
#include "canvas/qt_widget_output.h"
#include "kernel/line_2.h"
#include "kernel/point_2.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace canvas_test;
using K = VELK::Cartesian<double>;

namespace {

// Restores the print dialog and the failure message box when a test ends,
// whatever happened; the failures reported meanwhile are kept.
struct Print_setup_guard {
    // Replaces the dialog with the given function and collects failure messages in reports instead
    // of showing a box. The report function captures this, so the guard must stay where it was
    // built for as long as it is installed.
    explicit Print_setup_guard(VELK::Print_setup s)
    {
        VELK::set_print_setup(std::move(s));
        VELK::set_print_failure_report([this](QWidget*, const QString& m) { reports << m; });
    }
    // Empty functions put the defaults back. Running in the destructor matters because a failed
    // QVERIFY or QCOMPARE returns from the test early.
    ~Print_setup_guard()
    {
        VELK::set_print_setup({});
        VELK::set_print_failure_report({});
    }
    QStringList reports;
};

VELK::Print_setup print_to_pdf(const QString& path, bool accept, int* calls = nullptr)
{
    return [path, accept, calls](QPrinter& printer, QWidget*) {
        if (calls)
            ++*calls;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return accept;
    };
}

// Visits every pixel and counts those the predicate picks. Counting the pixels that differ from a
// colour and expecting 0 is how the tests show that a picture is filled evenly.
int count_pixels(const QImage& img, const std::function<bool(QColor)>& pick)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pick(img.pixelColor(x, y)))
                ++n;
    return n;
}

// The limits leave room for small colour shifts in a rendered page. White fails on its green part,
// and magenta is neither reddish nor bluish because red and blue are both high.
bool reddish(QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
bool bluish(QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; }

} // namespace

// Every test builds its own canvas, and those that print install a Print_setup_guard first, so no
// dialog or message box waits for a user. Nothing is passed between tests through members.
class Test_drawing_state : public QObject {
    Q_OBJECT
private slots:
    void locks_nest_and_the_last_unlock_repaints_once();
    void point_output_repaints_line_output_does_not();
    void painter_state_survives_a_paint();
    void set_filled_pairs();
    void background_color_clears_the_pixmap_at_once();
    void redraw_order();
    void print_cancelled_does_nothing();
    void print_accepted_prints_the_user_layers();
    void print_that_cannot_start_draws_nothing();
    void print_refuses_what_is_not_a_regular_file_data();
    void print_refuses_what_is_not_a_regular_file();
    void print_cut_short_keeps_the_old_file();
    void resize_while_printing_keeps_the_screen_painter_sound();
};

// The lock is a count, and repaints are held back while it is above 0. Two locks and one unlock
// leave it at 1, so neither do_paint() nor that unlock repaints; the second unlock reaches 0 and
// makes up for everything held back with a single repaint.
void Test_drawing_state::locks_nest_and_the_last_unlock_repaints_once()
{
    auto canvas = shown_canvas();
    Paint_counter paints(canvas.get());

    canvas->lock();
    canvas->lock();
    canvas->do_paint();
    canvas->unlock();
    QCOMPARE(canvas->get_lock_count(), 1u);
    QCOMPARE(paints.count, 0);
    canvas->unlock();
    QCOMPARE(canvas->get_lock_count(), 0u);
    QCOMPARE(paints.count, 1);

    // A redraw inside a caller's lock reaches the screen at the caller's
    // unlock, once.
    paints.count = 0;
    canvas->lock();
    // A redraw takes the lock itself, but inside the caller's lock its own unlock leaves the count
    // at 1, so neither of the two redraws reaches the screen here.
    canvas->redraw();
    canvas->redraw();
    QCOMPARE(paints.count, 0);
    canvas->unlock();
    QCOMPARE(paints.count, 1);

    // A redraw on its own repaints once.
    paints.count = 0;
    canvas->redraw();
    QCOMPARE(paints.count, 1);

    // An unlock without a lock stays at 0 and repaints.
    paints.count = 0;
    canvas->unlock();
    // The count is unsigned, so going below 0 would wrap to a huge value and hold back later
    // repaints.
    QCOMPARE(canvas->get_lock_count(), 0u);
    QCOMPARE(paints.count, 1);
    canvas->do_paint();
    QCOMPARE(paints.count, 2);
}

void Test_drawing_state::point_output_repaints_line_output_does_not()
{
    auto canvas = shown_canvas();
    // Sets the world range so that the point (0.1, 0.2) falls within the visible part of the
    // canvas.
    canvas->set_window(-1, 1, -1, 1);
    Paint_counter paints(canvas.get());
    const VELK::Point_2<K> p(0.1, 0.2);

    *canvas << p;
    QCOMPARE(paints.count, 1);
    *canvas << p << p;
    // The count was not reset, so the two chained points add to the first: 1 + 2 = 3, one repaint
    // for each point.
    QCOMPARE(paints.count, 3);

    paints.count = 0;
    canvas->lock();
    *canvas << p << p << p;
    // The caller's lock turns what would be three repaints into one, made at the unlock.
    QCOMPARE(paints.count, 0);
    canvas->unlock();
    QCOMPARE(paints.count, 1);

    // A line changes the pixmap, not the screen, until the next paint.
    paints.count = 0;
    // The two pictures are kept apart because drawing goes to the pixmap first, and the screen
    // shows it only after a paint.
    const QImage screen_before = screen_picture(*canvas);
    const QImage pixmap_before = pixmap_picture(*canvas);
    *canvas << VELK::Line_2<K>(VELK::Point_2<K>(0, 0), VELK::Vector_2<K>(1, 0.3));
    QCOMPARE(paints.count, 0);
    // The line is already in the pixmap while the screen is unchanged; do_paint() then makes the
    // two equal.
    QVERIFY(pixmap_picture(*canvas) != pixmap_before);
    QCOMPARE(screen_picture(*canvas), screen_before);
    canvas->do_paint();
    QCOMPARE(paints.count, 1);
    QCOMPARE(screen_picture(*canvas), pixmap_picture(*canvas));
}

// Gives the painter settings that differ from the construction state, paints, and checks which of
// them are still there. Pen, brush, font, background and transform are kept; the raster operation
// and the clipping return to their defaults, so drawing code that needs those has to set them
// again after a paint.
void Test_drawing_state::painter_state_survives_a_paint()
{
    auto canvas = shown_canvas();
    QPainter& p = canvas->get_painter();
    // The address is remembered so that the test can tell that the painter is back on the same
    // pixmap object and not on a new one.
    const QPixmap* device = &canvas->get_pixmap();
    QCOMPARE(p.device(), device);
    QCOMPARE(canvas->rasterOp(), QPainter::CompositionMode_SourceOver);
    // The construction state: black solid pen of width 2, no brush, white.
    QCOMPARE(p.pen().color(), QColor(Qt::black));
    QCOMPARE(p.pen().width(), 2);
    QCOMPARE(p.pen().style(), Qt::SolidLine);
    QCOMPARE(p.brush().style(), Qt::NoBrush);
    QCOMPARE(canvas->backgroundColor(), QColor(Qt::white));

    *canvas << VELK::MAGENTA << VELK::LineWidth(5);
    p.setBrush(QBrush(Qt::green, Qt::Dense3Pattern));
    QFont font = p.font();
    font.setPointSize(31);
    font.setItalic(true);
    p.setFont(font);
    p.setBackground(QColor(1, 2, 3));
    p.setWorldTransform(QTransform::fromTranslate(7, 9));
    canvas->setRasterOp(QPainter::RasterOp_SourceXorDestination);
    p.setClipRect(QRect(1, 1, 5, 5));
    QCOMPARE(canvas->rasterOp(), QPainter::RasterOp_SourceXorDestination);

    Paint_counter paints(canvas.get());
    canvas->do_paint();
    QCOMPARE(paints.count, 1);

    // The painter is fetched again after the paint, and the earlier reference is not used from
    // here on.
    QPainter& after = canvas->get_painter();
    QVERIFY(after.isActive());
    QCOMPARE(after.device(), device);
    QCOMPARE(after.pen().color(), QColor(255, 0, 255));
    QCOMPARE(canvas->color(), QColor(255, 0, 255));
    QCOMPARE(after.pen().width(), 5);
    QCOMPARE(canvas->lineWidth(), 5);
    QCOMPARE(after.pen().style(), Qt::SolidLine);
    QCOMPARE(after.brush(), QBrush(Qt::green, Qt::Dense3Pattern));
    QCOMPARE(after.font().pointSize(), 31);
    QVERIFY(after.font().italic());
    QCOMPARE(after.background().color(), QColor(1, 2, 3));
    QCOMPARE(after.worldTransform(), QTransform::fromTranslate(7, 9));
    // Neither the raster operation nor the clipping survives.
    QCOMPARE(canvas->rasterOp(), QPainter::CompositionMode_SourceOver);
    QVERIFY(!after.hasClipping());

    // setColor and setLineWidth change only their part of the pen.
    QPen dashed = after.pen();
    // A dashed style is set by hand so that a setter that built a fresh solid pen would be
    // noticed.
    dashed.setStyle(Qt::DashLine);
    after.setPen(dashed);
    canvas->setColor(Qt::cyan);
    canvas->setLineWidth(3);
    QCOMPARE(after.pen().style(), Qt::DashLine);
    QCOMPARE(after.pen().color(), QColor(Qt::cyan));
    QCOMPARE(after.pen().width(), 3);
}

// setFilled(false) puts the current brush aside and sets an empty one; setFilled(true) brings back
// what was put aside. There is room for one brush, so the calls have to come in pairs.
void Test_drawing_state::set_filled_pairs()
{
    auto canvas = shown_canvas();
    QPainter& p = canvas->get_painter();
    const QBrush red(Qt::red, Qt::SolidPattern);

    p.setBrush(red);
    canvas->setFilled(false);
    QCOMPARE(p.brush().style(), Qt::NoBrush);
    canvas->setFilled(true);
    QCOMPARE(p.brush(), red);

    // Two in a row put the empty brush aside the second time.
    canvas->setFilled(false);
    canvas->setFilled(false);
    canvas->setFilled(true);
    // The first call stored red, the second overwrote it with the empty brush then in use, so true
    // restores NoBrush and the red is lost.
    QCOMPARE(p.brush().style(), Qt::NoBrush);
}

void Test_drawing_state::background_color_clears_the_pixmap_at_once()
{
    auto canvas = shown_canvas();
    *canvas << VELK::Point_2<K>(0, 0);
    Paint_counter paints(canvas.get());
    // Taken after the point was drawn, as the picture the screen must go on showing until the next
    // paint.
    const QImage screen_before = screen_picture(*canvas);

    // The manipulator returns the canvas it was applied to, so further output can be chained to
    // it.
    VELK::Qt_widget& same = *canvas << VELK::BackgroundColor(VELK::ORANGE);
    QCOMPARE(&same, canvas.get());
    const QColor orange(235, 150, 0);
    const QImage img = pixmap_picture(*canvas);
    // No pixel may differ from orange, which also means that the point drawn earlier is gone:
    // setting the background erases the pixmap instead of just recording a colour.
    QCOMPARE(count_pixels(img, [&](QColor c) { return c != orange; }), 0);
    QCOMPARE(canvas->backgroundColor(), orange);
    QCOMPARE(canvas->palette().color(QPalette::Window), orange);
    // The screen follows at the next paint.
    QCOMPARE(paints.count, 0);
    QCOMPARE(screen_picture(*canvas), screen_before);
    canvas->do_paint();
    QCOMPARE(screen_picture(*canvas).pixelColor(10, 10), orange);

    // A redraw clears to the canvas's colour too.
    *canvas << VELK::BLUE << VELK::Point_2<K>(0, 0);
    canvas->redraw();
    // The blue point was not drawn by a layer or a signal handler, so nothing draws it again and
    // the redraw leaves plain background.
    QCOMPARE(count_pixels(pixmap_picture(*canvas), [&](QColor c) { return c != orange; }), 0);
}

// A redraw emits redraw_on_back, draws the active user layers in attach order, then the active
// standard layers, then emits custom_redraw and redraw_on_front. Something that has to lie above
// all layers therefore belongs in one of the last two signals.
void Test_drawing_state::redraw_order()
{
    auto canvas = shown_canvas();
    QStringList log;
    Recording_layer u1("u1", &log), u2("u2", &log), u3("u3", &log);
    Recording_layer s1("s1", &log), s2("s2", &log);
    // Standard layers attached first still draw after the user layers.
    canvas->attach_standard(&s1);
    canvas->attach_standard(&s2);
    canvas->attach(&u1);
    canvas->attach(&u2);
    canvas->attach(&u3);
    // One layer of each kind is switched off, so u2 and s1 must be missing from the log while
    // their neighbours keep their order.
    u2.deactivate();
    s1.deactivate();
    connect(canvas.get(), &VELK::Qt_widget::redraw_on_back, [&] { log << "redraw_on_back"; });
    connect(canvas.get(), &VELK::Qt_widget::custom_redraw, [&] { log << "custom_redraw"; });
    connect(canvas.get(), &VELK::Qt_widget::redraw_on_front, [&] { log << "redraw_on_front"; });
    // Every step draws with the lock held.
    u1.on_draw = [&] { log << QStringLiteral("lock=%1").arg(canvas->get_lock_count()); };

    *canvas << VELK::Point_2<K>(0, 0);
    log.clear();
    Paint_counter paints(canvas.get());
    canvas->redraw();
    // "lock=1" follows u1.draw because the layer logs its name before it runs on_draw. The 1 is
    // the redraw's own lock, which keeps the screen from being repainted after each step.
    const QStringList expected{"redraw_on_back", "u1.draw",       "lock=1",         "u3.draw",
                               "s2.draw",        "custom_redraw", "redraw_on_front"};
    QCOMPARE(log, expected);
    // All the steps together cost one repaint, made when the redraw gives up its lock.
    QCOMPARE(paints.count, 1);
    QCOMPARE(canvas->get_lock_count(), 0u);
    // The pixmap was cleared before the layers drew.
    QCOMPARE(count_pixels(pixmap_picture(*canvas), [](QColor c) { return c != QColor(Qt::white); }), 0);
    // Inactive layers stay attached.
    QCOMPARE(canvas->user_layers().size(), size_t(3));
    QCOMPARE(canvas->get_standard_layers().size(), size_t(2));
}

void Test_drawing_state::print_cancelled_does_nothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("cancelled.pdf");
    int calls = 0;
    // With accept set to false the function still configures the printer, so the test also shows
    // that a configured printer alone creates no file.
    Print_setup_guard guard(print_to_pdf(path, false, &calls));

    auto canvas = shown_canvas();
    QStringList log;
    Recording_layer user("user", &log);
    canvas->attach(&user);
    log.clear();
    QSignalSpy back(canvas.get(), &VELK::Qt_widget::redraw_on_back);
    QSignalSpy front(canvas.get(), &VELK::Qt_widget::redraw_on_front);
    QSignalSpy custom(canvas.get(), &VELK::Qt_widget::custom_redraw);
    Paint_counter paints(canvas.get());

    canvas->print_to_ps();
    QCOMPARE(calls, 1);
    QVERIFY(guard.reports.isEmpty());
    QVERIFY(log.isEmpty());
    // The three counts cannot be negative, so a sum of 0 means that none of the signals was
    // emitted.
    QCOMPARE(back.count() + front.count() + custom.count(), 0);
    QCOMPARE(canvas->get_lock_count(), 0u);
    QCOMPARE(paints.count, 0);
    QVERIFY(!QFile::exists(path));
    // The painter still draws on the pixmap and was not left on the printer.
    QCOMPARE(canvas->get_painter().device(), &canvas->get_pixmap());
}

void Test_drawing_state::print_accepted_prints_the_user_layers()
{
    // The page is checked with outside tools because a file that exists can still be damaged or
    // blank. If they are missing the test fails instead of being skipped.
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdfinfo.isEmpty() || pdftoppm.isEmpty())
        QFAIL("pdfinfo and pdftoppm (poppler-utils) are needed; scripts/install-deps installs them");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("canvas.pdf");
    Print_setup_guard guard(print_to_pdf(path, true));

    auto canvas = shown_canvas();
    QStringList log;
    Recording_layer user("user", &log), standard("standard", &log);
    // Writes the lock count and whether the painter is on something other than the pixmap. "lock=1
    // on_printer=1" therefore means that the layer drew on the page with repaints held back; an
    // ordinary redraw would log on_printer=0.
    user.on_draw = [&] {
        QPainter& p = canvas->get_painter();
        log << QStringLiteral("lock=%1 on_printer=%2")
                   .arg(canvas->get_lock_count())
                   .arg(int(p.device() != &canvas->get_pixmap()));
        p.fillRect(QRect(40, 40, 200, 120), Qt::red);
    };
    // Blue is used by the standard layer alone and red by the user layer alone, so the colours on
    // the page tell which layers were printed.
    standard.on_draw = [&] { canvas->get_painter().fillRect(QRect(260, 200, 200, 120), Qt::blue); };
    canvas->attach(&user);
    canvas->attach_standard(&standard);
    connect(canvas.get(), &VELK::Qt_widget::redraw_on_back, [&] { log << "redraw_on_back"; });
    connect(canvas.get(), &VELK::Qt_widget::custom_redraw, [&] { log << "custom_redraw"; });
    connect(canvas.get(), &VELK::Qt_widget::redraw_on_front, [&] { log << "redraw_on_front"; });
    canvas->redraw();
    QCoreApplication::processEvents();

    const QImage pixmap_before = pixmap_picture(*canvas);
    const QImage screen_before = screen_picture(*canvas);
    // The standard layer's block has to be on the canvas before printing; otherwise its absence
    // from the page would prove nothing.
    QVERIFY(count_pixels(pixmap_before, bluish) > 0);
    log.clear();
    Paint_counter paints(canvas.get());

    canvas->print_to_ps();
    // The same order as in a redraw, but without "standard.draw": standard layers are left out of
    // the printout.
    const QStringList expected{"redraw_on_back", "user.draw", "lock=1 on_printer=1", "custom_redraw",
                               "redraw_on_front"};
    QCOMPARE(log, expected);
    QVERIFY(guard.reports.isEmpty());
    QCOMPARE(canvas->get_lock_count(), 0u);
    // The one repaint comes when the lock is released after printing; it shows the unchanged
    // pixmap, so the screen compares equal below.
    QCOMPARE(paints.count, 1);
    QCOMPARE(canvas->get_painter().device(), &canvas->get_pixmap());
    QCOMPARE(pixmap_picture(*canvas), pixmap_before);
    QCOMPARE(screen_picture(*canvas), screen_before);

    // One valid page ...
    QVERIFY(QFile::exists(path));
    QProcess info;
    info.start(pdfinfo, {path});
    QVERIFY(info.waitForFinished(30000));
    QCOMPARE(info.exitCode(), 0);
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    // The line break after the 1 keeps a count such as 10 from matching.
    QVERIFY2(text.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(text));

    // ... showing the user layer's drawing and not the standard layer's.
    QProcess render;
    // Renders the page at 48 dots per inch. With -singlefile no page number is added to the name,
    // so the result is page.png.
    render.start(pdftoppm, {"-png", "-r", "48", "-singlefile", path, dir.filePath("page")});
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    const QImage page(dir.filePath("page.png"));
    QVERIFY(!page.isNull());
    // A lower limit is used instead of an exact number because the size of the block in pixels
    // depends on the scale of the page and on the rendering.
    QVERIFY2(count_pixels(page, reddish) > 500, "the user layer's red block is not on the page");
    QCOMPARE(count_pixels(page, bluish), 0);

    // The printer keeps its settings; a second print works the same way.
    QFile::remove(path);
    log.clear();
    canvas->print_to_ps();
    QCOMPARE(log.count("user.draw"), 1);
    QVERIFY(QFile::exists(path));
    QCOMPARE(canvas->get_lock_count(), 0u);
}

void Test_drawing_state::print_that_cannot_start_draws_nothing()
{
    // The dialog is accepted, but the file lies in a folder that is not there, so the failure
    // comes when printing is about to start.
    Print_setup_guard guard(print_to_pdf("/nonexistent-directory/for/canvas.pdf", true));
    auto canvas = shown_canvas();
    QStringList log;
    Recording_layer user("user", &log);
    canvas->attach(&user);
    log.clear();
    QSignalSpy back(canvas.get(), &VELK::Qt_widget::redraw_on_back);

    canvas->print_to_ps();
    QCOMPARE(guard.reports.size(), 1);
    QVERIFY2(guard.reports[0].startsWith("Printing failed: ")
                 && guard.reports[0].contains("/nonexistent-directory/for/canvas.pdf"),
             qPrintable(guard.reports[0]));
    // The printer is tried before the layers are asked to draw, so neither the user layer nor
    // redraw_on_back has run.
    QVERIFY(log.isEmpty());
    QCOMPARE(back.count(), 0);
    QCOMPARE(canvas->get_lock_count(), 0u);
    // After a failed start the painter has to be active on the pixmap again, or later drawing
    // would have nowhere to go.
    QCOMPARE(canvas->get_painter().device(), &canvas->get_pixmap());
    QVERIFY(canvas->get_painter().isActive());
    // The canvas still draws and prints afterwards.
    canvas->redraw();
    QCOMPARE(log.count("user.draw"), 1);
}

void Test_drawing_state::print_refuses_what_is_not_a_regular_file_data()
{
    QTest::addColumn<QString>("kind");
    // The first value is used as a path as it stands; the other two are keywords for which the
    // test creates the object itself in a temporary folder.
    QTest::newRow("a device that is always full") << "/dev/full";
    QTest::newRow("a FIFO nobody reads") << "fifo";
    QTest::newRow("a folder") << "folder";
}

void Test_drawing_state::print_refuses_what_is_not_a_regular_file()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = kind;
    // Stays null except in the FIFO row. It is held here so that what was written to it can be
    // checked after printing.
    std::unique_ptr<print_failure::Fifo> fifo;
    if (kind == "fifo") {
        path = dir.filePath("printout.pdf");
        fifo = std::make_unique<print_failure::Fifo>(path);
        QVERIFY(fifo->ok());
    } else if (kind == "folder") {
        path = dir.filePath("printout.pdf");
        QVERIFY(QDir().mkdir(path));
    }
    Print_setup_guard guard(print_to_pdf(path, true));
    auto canvas = shown_canvas();
    QStringList log;
    Recording_layer user("user", &log);
    canvas->attach(&user);
    log.clear();
    QSignalSpy back(canvas.get(), &VELK::Qt_widget::redraw_on_back);
    // Holds printout.pdf in the FIFO and folder rows and nothing in the device row. Comparing it
    // with the listing afterwards shows that no temporary file was left behind.
    const QStringList files_before = print_failure::entries(dir.path());

    canvas->print_to_ps();
    QCOMPARE(guard.reports.size(), 1);
    QCOMPARE(guard.reports[0], "Printing failed: " + path + " is not a regular file.");
    // Refused before anything was drawn or opened.
    QVERIFY(log.isEmpty());
    QCOMPARE(back.count(), 0);
    // Nothing may have been written to the FIFO: the path is turned down by its kind before any
    // output.
    if (fifo)
        QCOMPARE(fifo->written(), 0);
    QCOMPARE(print_failure::entries(dir.path()), files_before);
    QCOMPARE(canvas->get_lock_count(), 0u);
    QCOMPARE(canvas->get_painter().device(), &canvas->get_pixmap());
    QVERIFY(canvas->get_painter().isActive());
}

void Test_drawing_state::print_cut_short_keeps_the_old_file()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("canvas.pdf");
    const QByteArray old_contents = "the printout before";
    {
        // The enclosing block destroys the QFile, which closes it and puts the contents on disk
        // before they are read back.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old_contents);
    }
    auto canvas = shown_canvas();
    Recording_layer user("user", nullptr);
    user.on_draw = [&] {
        QPainter& p = canvas->get_painter();
        // Two hundred separate pieces of text make the printout larger than the 1024 bytes allowed
        // below, so writing is certain to be cut off.
        for (int i = 0; i < 200; ++i)
            p.drawText(10 + i, 10 + 2 * i, QString::number(i));
    };
    canvas->attach(&user);
    // Reads the file afresh at each call. A file that cannot be opened gives an empty array, which
    // differs from the old contents and so counts as a failure.
    auto file_contents = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // A disk that fills up cuts the printout short: a limit on the file
    // size in a child process does the same.
    const int result = print_failure::with_file_size_limit(1024, [&] {
        // This body runs in a child process, where a failed QCOMPARE could not reach the test's
        // own report. It returns a number instead: 0 for success, 1 to 5 for the check that
        // failed.
        Print_setup_guard guard(print_to_pdf(path, true));
        canvas->print_to_ps();
        if (guard.reports.size() != 1)
            return 1;
        if (!guard.reports[0].startsWith("Printing failed: " + path + " could not be written in full"))
            return 2;
        // The old printout has to be intact, so the new one cannot have been written over it
        // directly.
        if (file_contents() != old_contents)
            return 3;
        // Just the old file may be in the folder; a partly written temporary file would appear as
        // a second entry.
        if (print_failure::entries(dir.path()) != QStringList{"canvas.pdf"})
            return 4;
        if (canvas->get_lock_count() != 0 || !canvas->get_painter().isActive())
            return 5;
        return 0;
    });
    QCOMPARE(result, 0);

    // Without the limit the printout replaces the old file whole.
    Print_setup_guard guard(print_to_pdf(path, true));
    canvas->print_to_ps();
    QVERIFY(guard.reports.isEmpty());
    // A PDF begins with %PDF- and ends with %%EOF, so the two checks together show a printout that
    // was not cut off. Trimming allows for a line break after the end marker.
    QVERIFY(file_contents().startsWith("%PDF-"));
    QVERIFY(file_contents().trimmed().endsWith("%%EOF"));
    QCOMPARE(print_failure::entries(dir.path()), QStringList{"canvas.pdf"});
}

void Test_drawing_state::resize_while_printing_keeps_the_screen_painter_sound()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Print_setup_guard guard(print_to_pdf(dir.filePath("resized.pdf"), true));
    // A child canvas takes a new size at once, inside the layer's draw().
    QWidget parent;
    // Large enough to hold the canvas both at its first size of 200 by 150 and after it has grown
    // to 300 by 250.
    parent.resize(400, 300);
    auto* canvas = new VELK::Qt_widget(&parent);
    canvas->setGeometry(0, 0, 200, 150);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // The width and colour differ from the construction state, so the test can see that the screen
    // painter's pen survives both the printing and the change of size.
    canvas->setLineWidth(5);
    canvas->setColor(Qt::blue);
    int screen_draws = 0;
    Recording_layer user("user", nullptr);
    // Tells the two uses of draw() apart by the painter's device. On the printer it resizes the
    // canvas and then goes on drawing with the same painter, which must still be valid; on the
    // pixmap it counts the call and draws a block at (250, 200), outside the old size and inside
    // the new one.
    user.on_draw = [&] {
        QPainter& p = canvas->get_painter();
        if (p.device() != &canvas->get_pixmap()) {
            canvas->resize(300, 250);
            p.fillRect(QRect(10, 10, 50, 50), Qt::red);
        } else {
            ++screen_draws;
            p.fillRect(QRect(250, 200, 20, 20), Qt::red);
        }
    };
    canvas->attach(&user);
    canvas->redraw();
    // Discards the draw made by the redraw above, so the count covers the printing alone.
    screen_draws = 0;
    // From here on any Qt warning fails the test. Qt reports misuse of a painter, such as drawing
    // on one that is not active, as a warning and not as an error.
    QTest::failOnWarning(QRegularExpression(".*"));

    canvas->print_to_ps();
    QVERIFY(guard.reports.isEmpty());
    QCOMPARE(canvas->size(), QSize(300, 250));
    // The pixmap has to follow the canvas to the new size although its painter was on the printer
    // when the resize came.
    QCOMPARE(canvas->get_pixmap().size(), QSize(300, 250));
    QCOMPARE(canvas->get_lock_count(), 0u);
    QVERIFY(canvas->get_painter().isActive());
    QCOMPARE(canvas->get_painter().device(), &canvas->get_pixmap());
    QCOMPARE(canvas->lineWidth(), 5);
    QCOMPARE(canvas->color(), QColor(Qt::blue));
    // The picture was rebuilt once for the new size, after the printout.
    QCOMPARE(screen_draws, 1);
    // The block covers x from 250 to 269 and y from 200 to 219, so the pixel (255, 205) is red
    // only if the layer drew on the enlarged pixmap.
    QCOMPARE(pixmap_picture(*canvas).pixelColor(255, 205), QColor(Qt::red));
    // And the canvas goes on drawing.
    canvas->redraw();
    QCOMPARE(screen_draws, 2);
}

VELK_TEST(Test_drawing_state)
#include "test_drawing_state.moc"
