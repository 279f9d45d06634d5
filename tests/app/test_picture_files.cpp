// The exported pictures (PNG, SVG and PDF) and the copied one show the
// points; other names are refused. The file dialog answers through the
// document's prompts, without a person.
#include "document_fixture.h"
#include "velk_test.h"

#include <QClipboard>
#include <QProcess>
#include <QSvgRenderer>
#include <QtTest>

using namespace app_test;

namespace {

// Both bounds are strict: 10 blue or 50 red pixels still fail, so a blank picture or one showing a
// single colour doesn't pass.
bool shows_blue_and_red(const QImage& img) { return count_pixels(img, is_blue) > 10 && count_pixels(img, is_red) > 50; }

// Converts the PDF with the external tool pdftoppm at 72 dpi, where one pixel is one PDF point.
// With -singlefile the output is named pdfpage.png, without a page number. A null image means
// failure, which the caller has to check.
QImage render_pdf(const QString& pdf)
{
    const QString prefix = QFileInfo(pdf).absolutePath() + "/pdfpage";
    QProcess tool;
    tool.start("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf, prefix});
    // A tool that can't be started ends here too, since waitForFinished() then returns false.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

} // namespace

// QObject has to stay the first base, as moc requires. A test queues a file name, triggers the
// menu entry that asks for it, then looks at the errors and at the file written.
class Test_picture_files : public QObject, Document_fixture {
    Q_OBJECT

private slots:
    void init() { answer_prompts(); }
    void cleanup() { restore_prompts(); }

    void export_picture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << "picture.png";
        QTest::newRow("SVG") << "picture.SVG";
        QTest::newRow("PDF") << "picture.pdf";
    }

    void export_picture()
    {
        QFETCH(QString, name);
        MyWindow w(500, 500);
        show_and_settle(w);
        choose(w, "&Draw", "&Generate points");
        // The window catches up with a change through the event loop, so the export waits until it
        // has seen the generated points.
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const QString file = path(name);
        chosen << file;
        choose(w, "&File", "&Export Picture...");
        QCOMPARE(errors, QStringList());

        QImage img;
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == "png") {
            img = QImage(file).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(img.size(), w.get_canvas()->size());
        } else if (suffix == "svg") {
            QSvgRenderer svg(file);
            QVERIFY(svg.isValid());
            img = QImage(w.get_canvas()->size(), QImage::Format_RGB32);
            // A new QImage holds undefined pixels, and rendering an SVG needn't paint the whole
            // area.
            img.fill(Qt::white);
            QPainter p(&img);
            svg.render(&p);
        } else {
            img = render_pdf(file);
            // Scaled to the page, the aspect kept: the square canvas is a
            // square as wide as the page's printable width.
            QVERIFY(!img.isNull());
        }
        QVERIFY2(shows_blue_and_red(img), qPrintable(name));
        if (suffix == "pdf") {
            // The box starts inside out. Without a blue pixel in an image 600 wide, right - left
            // is -1 - 600 = -601, and the width check below fails.
            int left = img.width(), right = -1, top = img.height(), bottom = -1;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (is_blue(img.pixel(x, y))) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            // The points fill a disc: as wide as high on the page.
            QVERIFY(right - left > img.width() / 2);
            // A blue area 400 pixels wide may differ from its height by at most 39.
            QVERIFY(std::abs((right - left) - (bottom - top)) < (right - left) / 10);
        }
    }

    void export_refuses_other_names()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        chosen << path("picture.jpeg");
        choose(w, "&File", "&Export Picture...");
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(".png, .svg or .pdf"));
        QVERIFY(!QFile::exists(path("picture.jpeg")));
    }

    void copy_picture_shows_the_points()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        choose(w, "&Draw", "&Generate points");
        choose(w, "&Edit", "Copy P&icture");
        // There is no wait after generating here, unlike in export_picture(), so the copy must
        // show the current points at once.
        QVERIFY(shows_blue_and_red(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32)));
    }
};

VELK_TEST(Test_picture_files)
#include "test_picture_files.moc"
