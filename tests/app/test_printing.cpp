// "Print": the printout shows what the user layers draw (the points and
// their line) and leaves the screen as it was; a cancelled set-up prints
// nothing. Every picture, printed or exported, looks like the screen.
#include "app_fixture.h"
#include "velk_test.h"

#include "app/settings.h"
#include "canvas/print_setup.h"
#include "print_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace app_test;

namespace {

// A navigation-like layer that paints a green patch: standard layers show on
// the screen but are not printed.
class Green_patch : public VELK::Qt_widget_layer {
public:
    void draw() override { widget->get_painter().fillRect(5, 5, 30, 30, QColor(0, 255, 0)); }
};

bool is_green(QRgb c) { return qGreen(c) > 200 && qRed(c) < 80 && qBlue(c) < 80; }

// The first page of a PDF as the rasteriser draws it at screen resolution.
QImage render_pdf(const QString& pdf)
{
    const QString prefix = QFileInfo(pdf).absolutePath() + "/page";
    QProcess tool;
    tool.start("pdftoppm", {"-png", "-r", "96", "-f", "1", "-l", "1", pdf, prefix});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return QImage();
    const QStringList pages = QDir(QFileInfo(pdf).absolutePath()).entryList({"page*.png"});
    if (pages.isEmpty())
        return QImage();
    return QImage(QFileInfo(pdf).absolutePath() + "/" + pages.first()).convertToFormat(QImage::Format_RGB32);
}

// A PDF's first page at dpi dots per inch.
QImage render_pdf_at(const QString& pdf, int dpi)
{
    QProcess tool;
    tool.start("pdftoppm",
               {"-png", "-r", QString::number(dpi), "-singlefile", "-f", "1", "-l", "1", pdf, pdf + ".page"});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return QImage();
    return QImage(pdf + ".page.png").convertToFormat(QImage::Format_RGB32);
}

// A word of a PDF's text and its box on the page, in points.
struct Pdf_word {
    QString text;
    QRectF box;
};

QList<Pdf_word> pdf_words(const QString& pdf)
{
    QProcess tool;
    tool.start("pdftotext", {"-bbox", pdf, "-"});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    static const QRegularExpression word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    QList<Pdf_word> words;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        const QPointF top_left(w.captured(1).toDouble(), w.captured(2).toDouble());
        const QPointF bottom_right(w.captured(3).toDouble(), w.captured(4).toDouble());
        words.append({w.captured(5), QRectF(top_left, bottom_right)});
    }
    return words;
}

// The axes' lines and labels: greys, from their own colour to the light
// edges of antialiased text. The points are blue, the line red.
bool is_axes_grey(QRgb c)
{
    return std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qGreen(c) - qBlue(c)) < 12 && qRed(c) < 200;
}

// The box of the blue points in img.
QRect blue_box(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (is_blue(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The picture of w's canvas written to file: printed into a PDF file
// ("print") or exported.
void write_picture(MyWindow& w, const QString& output, const QString& file)
{
    if (output == "print") {
        VELK::set_print_setup([file](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        });
        choose(w, "&File", "Print");
    } else {
        QString error;
        QVERIFY2(w.export_picture_to(file, error), qPrintable(error));
    }
}

// The picture in file read back, for a canvas that showed on_screen.
void read_picture(const QString& output, const QString& file, const QImage& on_screen, QImage& picture)
{
    if (output == "png") {
        // The screen's very pixels, the line smoothed as there.
        picture = QImage(file).convertToFormat(QImage::Format_RGB32);
        QVERIFY(picture == on_screen);
    } else if (output == "svg") {
        QSvgRenderer svg(file);
        QVERIFY(svg.isValid());
        picture = QImage(on_screen.size(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        svg.render(&p);
    } else {
        // A page at the screen's resolution: where the points landed
        // tells where the picture is and how much it was enlarged.
        picture = render_pdf_at(file, 96);
        QVERIFY(!picture.isNull());
    }
}

// The labels of the screen's ticks in the PDF file, whose picture of the
// canvas covers area of its page at 96 dpi: 0.5 apart across and 0.2 up,
// at the size of the screen's text in points.
void labels_are_the_screens(const QString& file, const QRectF& area, const VELK::Qt_widget& canvas)
{
    QStringList labels;
    const QList<Pdf_word> words = pdf_words(file);
    for (const Pdf_word& word : words)
        labels << word.text;
    labels.sort();
    QStringList expected{"-1.0", "-0.5", "0.5", "1.0"};
    for (int i = -5; i <= 5; ++i)
        expected << (i == 0 ? QString("0") : QString::number(i * 0.2, 'f', 1));
    expected.sort();
    QCOMPARE(labels, expected);
    const QFontMetricsF metrics(canvas.font());
    const double screen_points_high = metrics.height() * 72 / canvas.logicalDpiY();
    const double picture_points_wide = area.width() * 72 / 96;
    for (const Pdf_word& word : words) {
        const double high = word.box.height();
        QVERIFY2(
            high < 1.2 * screen_points_high && high > 0.7 * screen_points_high,
            qPrintable(
                QString("\"%1\" %2 pt high, %3 pt on the screen").arg(word.text).arg(high).arg(screen_points_high)));
        QVERIFY(high / picture_points_wide < 1.05 * metrics.height() / 500);
    }
}

// Points scattered about a rising line, the same in every run.
Point_list scattered_points()
{
    Point_list points;
    for (int i = 0; i < 60; ++i) {
        const double t = -0.8 + i * 1.6 / 59;
        points.emplace_back(t, 0.5 * t + 0.15 * std::sin(i * 2.3));
    }
    return points;
}

// What a layer finds in the painter when a drawing begins.
struct Painter_seen {
    QColor pen;
    qreal pen_width = 0;
    Qt::BrushStyle brush = Qt::SolidPattern;
    QPainter::CompositionMode mode = QPainter::CompositionMode_Xor;
    bool seen = false;
};

} // namespace

class Test_printing : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset_shared_state();
        reset_settings();
    }

    void cleanup()
    {
        VELK::set_print_setup({});
        qDeleteAll(stray_windows());
        reset_settings();
    }

    void print_shows_the_points_and_the_line()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath("canvas.pdf");
        int setups = 0;
        VELK::set_print_setup([&](QPrinter& printer, QWidget*) {
            ++setups;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });

        MyWindow w(500, 500);
        Green_patch patch;
        show_and_settle(w);
        w.get_canvas()->attach_standard(&patch);
        patch.set_eats_events(false);
        point_store.push_back(Point(-0.5, -0.25));
        point_store.push_back(Point(0.5, 0.25));
        ++change_count;
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const QImage before = w.get_canvas()->get_pixmap().toImage();
        QVERIFY(count_pixels(before, is_green) > 0);
        QVERIFY(count_pixels(before, is_red) > 0);

        choose(w, "&File", "Print");
        QCOMPARE(setups, 1);
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(w.get_canvas()->get_pixmap().toImage(), before);
        QCOMPARE(w.get_canvas()->get_lock_count(), 0u);

        const QImage page = render_pdf(pdf);
        QVERIFY(!page.isNull());
        QVERIFY(count_pixels(page, is_blue) > 0);
        QVERIFY(count_pixels(page, is_red) > 0);
        QCOMPARE(count_pixels(page, is_green), 0);

        // The screen goes on drawing as before.
        ++change_count;
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QCOMPARE(w.get_canvas()->get_pixmap().toImage(), before);
    }

    void picture_is_the_same_at_any_ratio()
    {
        // "Export Picture..." and "Copy Picture" draw the user layers into
        // an image of the canvas's logical size: the same picture whatever
        // the screen's device pixel ratio.
        MyWindow w(500, 500);
        show_and_settle(w);
        choose(w, "&Draw", "&Generate points");
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const QImage at_1 = w.picture();
        w.get_canvas()->set_pixel_ratio(2);
        QCOMPARE(w.get_canvas()->get_pixmap().devicePixelRatio(), 2.0);
        const QImage at_2 = w.picture();
        w.get_canvas()->set_pixel_ratio(0);
        QCOMPARE(at_2.size(), w.get_canvas()->size());
        QVERIFY(at_1 == at_2);
    }

    // Each picture, exported or printed, with the axes on and off, shows
    // what the screen shows at the output's resolution: the same ticks,
    // text no larger against the picture than on the screen and no larger
    // than its size in points on a page, the same smoothing.
    void pictures_look_like_the_screen_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("axes");
        for (const char* output : {"png", "svg", "pdf", "print"})
            for (bool axes : {false, true})
                QTest::newRow(qPrintable(QString("%1, axes %2").arg(output, axes ? "on" : "off")))
                    << QString(output) << axes;
    }

    void pictures_look_like_the_screen()
    {
        QFETCH(QString, output);
        QFETCH(bool, axes);
        MyWindow w(500, 500);
        show_and_settle(w);
        VELK::Qt_widget& canvas = *w.get_canvas();
        canvas.setFixedSize(500, 500);
        QTRY_COMPARE(canvas.size(), QSize(500, 500));
        QAction* show_axes = menu_action(w, "&View", "Show &Axes");
        QVERIFY(show_axes && menu_action(w, "&View", "&Smooth Lines")->isChecked());
        if (show_axes->isChecked() != axes)
            show_axes->trigger();
        point_edit::replace_points(scattered_points(), point_edit::new_name);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        canvas.set_window(-1, 1, -1, 1);
        const QImage on_screen = canvas.get_pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(on_screen.size(), canvas.size());
        const double screen_share = double(count_pixels(on_screen, is_axes_grey)) / (500 * 500);
        QCOMPARE(screen_share > 0, axes);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("picture." + (output == "print" ? QString("pdf") : output));
        write_picture(w, output, file);
        if (QTest::currentTestFailed())
            return;
        QImage picture;
        read_picture(output, file, on_screen, picture);
        if (QTest::currentTestFailed())
            return;
        const QRect screen_points = blue_box(on_screen);
        const QRect points = blue_box(picture);
        const double k = double(points.width()) / screen_points.width();
        const QRectF area(points.left() - screen_points.left() * k, points.top() - screen_points.top() * k, 500 * k,
                          500 * k);
        if (output == "pdf" || output == "print") {
            // Scaled to the page, its aspect kept, across the page's width.
            QVERIFY2(k > 1.2, qPrintable(QString::number(k)));
            QVERIFY(std::abs(double(points.height()) / screen_points.height() - k) < 0.03 * k);
            QVERIFY2(
                std::abs(area.center().x() - picture.width() / 2.0) < 3,
                qPrintable(QString("the picture's centre at %1 of %2").arg(area.center().x()).arg(picture.width())));
        } else {
            QVERIFY(std::abs(k - 1) < 0.02);
        }
        int grey = 0;
        for (int y = int(area.top()); y < int(area.bottom()); ++y)
            for (int x = int(area.left()); x < int(area.right()); ++x)
                grey += picture.valid(x, y) && is_axes_grey(picture.pixel(x, y));
        const double share = grey / (area.width() * area.height());
        QVERIFY2(
            axes ? share > 0.3 * screen_share && share < 1.2 * screen_share : grey == 0,
            qPrintable(QString("axes and labels %1 of the picture, %2 on the screen").arg(share).arg(screen_share)));

        if (axes && (output == "pdf" || output == "print"))
            labels_are_the_screens(file, area, canvas);
    }

    // The page and every picture start with a new painter's pen, brush and
    // raster operation, whatever the screen's last drawing left, and with
    // the canvas's line width.
    void pictures_start_with_a_new_painter_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("print") << "print";
        QTest::newRow("picture") << "picture";
    }

    void pictures_start_with_a_new_painter()
    {
        QFETCH(QString, output);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        VELK::set_print_setup([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath("page.pdf"));
            return true;
        });
        MyWindow w(500, 500);
        show_and_settle(w);
        VELK::Qt_widget& canvas = *w.get_canvas();
        Painter_seen seen;
        connect(&canvas, &VELK::Qt_widget::redraw_on_back, this, [&] {
            QPainter& p = canvas.get_painter();
            if (p.device() == &canvas.get_pixmap())
                return;
            seen = {p.pen().color(), p.pen().widthF(), p.brush().style(), p.compositionMode(), true};
        });
        canvas << VELK::GREEN;
        canvas.get_painter().setBrush(Qt::yellow);
        canvas.setRasterOp(QPainter::RasterOp_SourceXorDestination);
        if (output == "print")
            choose(w, "&File", "Print");
        else
            w.picture();
        QVERIFY(seen.seen);
        QCOMPARE(seen.pen, QColor(Qt::black));
        QCOMPARE(seen.pen_width, 2.0);
        QCOMPARE(seen.brush, Qt::NoBrush);
        QCOMPARE(seen.mode, QPainter::CompositionMode_SourceOver);
        // The screen painter's state is its own again.
        QCOMPARE(canvas.color(), QColor(VELK::GREEN.to_qcolor()));
        QCOMPARE(canvas.get_painter().brush().color(), QColor(Qt::yellow));
        canvas.setRasterOp(QPainter::CompositionMode_SourceOver);
    }

    // A picture that cannot be written, for a file size limit (as a full
    // disk) or for a target that is not a regular file, says why, in the
    // system's words, and leaves no file of its name: a FIFO stays a FIFO,
    // nothing written into it.
    void failed_writes_say_why_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<QString>("cause");
        for (const char* output : {"png", "svg", "pdf", "print"}) {
            QTest::newRow(qPrintable(QString("%1, a file size limit").arg(output)))
                << output << false << "File too large";
            QTest::newRow(qPrintable(QString("%1, a FIFO").arg(output))) << output << true << "not a regular file";
        }
    }

    void failed_writes_say_why()
    {
        QFETCH(QString, output);
        QFETCH(bool, fifo);
        QFETCH(QString, cause);
        MyWindow w(500, 500);
        show_and_settle(w);
        point_edit::replace_points(scattered_points(), point_edit::new_name);
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString name = "picture." + (output == "print" ? QString("pdf") : output);
        const QString path = dir.filePath(name);
        print_failure::Print_to guard(path);
        // The error of one attempt; empty when the file was written.
        const auto attempt = [&]() -> QString {
            if (output == "print") {
                guard.reports.clear();
                choose(w, "&File", "Print");
                return guard.reports.join('\n');
            }
            QString error;
            return w.export_picture_to(path, error) ? QString() : error;
        };

        if (fifo) {
            print_failure::Fifo pipe(path);
            QVERIFY(pipe.ok());
            const QString error = attempt();
            QVERIFY2(error.contains(path) && error.contains(cause), qPrintable(error));
            QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
            QCOMPARE(pipe.written(), 0);
            QCOMPARE(print_failure::entries(dir.path()), QStringList{name});
            return;
        }
        const int result = print_failure::with_file_size_limit(2048, [&] {
            const QString error = attempt();
            if (!(error.contains(path) && error.contains(cause))) {
                std::fprintf(stderr, "the message: %s\n", qPrintable(error));
                return 1;
            }
            if (!print_failure::entries(dir.path()).isEmpty()) {
                std::fprintf(stderr, "left: %s\n", qPrintable(print_failure::entries(dir.path()).join(' ')));
                return 2;
            }
            return 0;
        });
        QCOMPARE(result, 0);
        // Without the limit the same picture is written.
        QCOMPARE(attempt(), QString());
        QVERIFY(QFileInfo(path).size() > 2048);
    }

    void cancelled_print_does_nothing()
    {
        int setups = 0;
        VELK::set_print_setup([&](QPrinter&, QWidget*) {
            ++setups;
            return false;
        });
        MyWindow w(500, 500);
        Draw_counter counter;
        show_and_settle(w);
        w.get_canvas()->attach(&counter);
        point_store.push_back(Point(0.5, 0.25));
        ++change_count;
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const QImage before = w.get_canvas()->get_pixmap().toImage();
        const int draws = counter.draws;
        const int count = change_count;

        choose(w, "&File", "Print");
        QCOMPARE(setups, 1);
        QCOMPARE(counter.draws, draws);
        QCOMPARE(change_count, count);
        QCOMPARE(int(point_store.size()), 1);
        QCOMPARE(w.get_canvas()->get_pixmap().toImage(), before);
        QCOMPARE(w.get_canvas()->get_lock_count(), 0u);
    }
};

VELK_TEST(Test_printing)
#include "test_printing.moc"
