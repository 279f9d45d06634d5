// "Print": the printout shows what the user layers draw (the points and
// their line) and leaves the screen as it was; a cancelled set-up prints
// nothing.
#include "app_fixture.h"
#include "velk_test.h"

#include "canvas/print_setup.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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

} // namespace

class Test_printing : public QObject {
    Q_OBJECT

private slots:
    void init() { reset_shared_state(); }

    void cleanup()
    {
        VELK::set_print_setup({});
        qDeleteAll(stray_windows());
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
