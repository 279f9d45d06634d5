// The report figure's files: a PNG of the pixels asked for, drawn at its
// dpi and saying it; SVG and PDF of the size on paper with text of one size
// whatever the dpi (checked with pdftotext's word boxes); targets that
// cannot be written refused, leaving nothing; and --export, without a
// display, writing the same picture as the window's figure.
#include "document_fixture.h"
#include "run_demo.h"
#include "velk_test.h"

#include "app/command_line.h"
#include "app/export_command.h"
#include "app/figure.h"
#include "canvas/qt_widget.h"

#include <QDir>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>

using namespace app_test;

namespace {

// A word as pdftotext places it on the page. At 72 points to the inch, its box can be compared
// with sizes on paper at any dpi.
struct Word {
    QString text;
    QRectF box; // points
};

// The page's size and the words of a PDF, by pdftotext -bbox; empty when
// the tool fails.
std::vector<Word> pdf_words(const QString& pdf, QSizeF& page)
{
    QProcess tool;
    tool.start("pdftotext", {"-bbox", pdf, "-"});
    // False also when the tool could not be started or ran past a minute. The callers then get no
    // words, so they must check the count before relying on the list.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(tool.readAllStandardOutput());
    const QRegularExpression page_re(R"re(<page width="([\d.]+)" height="([\d.]+)")re");
    const QRegularExpressionMatch p = page_re.match(html);
    // Only the first page's size is read. Without a match the caller's value stays as it was; a
    // default QSizeF is -1 by -1, which no size check takes for a page.
    if (p.hasMatch())
        page = QSizeF(p.captured(1).toDouble(), p.captured(2).toDouble());
    std::vector<Word> words;
    const QRegularExpression word_re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = word_re.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        // The tool gives two corners, QRectF wants a corner and a size: xMin 10 and xMax 34 become
        // a width of 24.
        words.push_back({m.captured(5), QRectF(x0, y0, m.captured(3).toDouble() - x0, m.captured(4).toDouble() - y0)});
    }
    return words;
}

// A slanted cloud of points with the residuals shown.
void show_points(MyWindow& w)
{
    // 31 points with x from -4 to 11. The last term runs through 0, 0.8, 1.6, 0.4, 1.2 and again,
    // so the points scatter about the slope and leave residuals to draw; y stays within 10 to
    // 19.9.
    Point_list points;
    for (int i = 0; i <= 30; ++i)
        points.emplace_back(-4 + i * 0.5, 10 + i * 0.3 + ((i * 7) % 5) * 0.4);
    point_edit::replace_points(std::move(points), QStringLiteral("test"));
    // The points are replaced without naming the window, so the event loop has to run until the
    // window has seen the change; an export before that could draw the old points.
    QTRY_COMPARE(w.get_seen_change_count(), change_count);
    // Holds the whole cloud with a margin on each side, the same view for each test.
    w.get_canvas()->set_window(-5, 12, 8, 22);
    w.get_fit_overlays().residuals.set_shown(true);
}

// Width and height are pixels for SVG and PDF too; the size on paper follows from the dpi, 1800
// pixels at 300 dpi being 6 inches. Options not set here keep their defaults, and tests that need
// others change the result.
Figure_options options_of(double width, double height, double dpi, Figure_options::Format format)
{
    Figure_options o;
    o.width_px = width;
    o.height_px = height;
    o.dpi = dpi;
    o.format = format;
    // The tests search the files for these titles: the SVG for the whole "time (s)", the PDF for
    // single words. The y title must stay one word, as the PDF test tells the sideways text by it.
    o.x_title = "time (s)";
    o.y_title = "temperature";
    return o;
}

} // namespace

// Most cases show the same cloud in a window, write it with export_figure and read the file back
// with an independent reader. The export_command cases start the program as a process of its own
// and hold its status, messages and picture against the same work done in this process. The
// functions ending in _data supply the rows that Qt Test runs the function of the same name with.
class Test_figure_files : public QObject, Document_fixture {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each row of each test, cleanup also after a failed
    // one, so the prompts are restored before the next begins.
    void init() { answer_prompts(); }
    void cleanup() { restore_prompts(); }

    void png_has_the_pixels_and_dpi_asked_for_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("dpi");
        QTest::newRow("600x400@96") << 600.0 << 400.0 << 96.0;
        QTest::newRow("1800x1200@300") << 1800.0 << 1200.0 << 300.0;
        QTest::newRow("300x200@72") << 300.0 << 200.0 << 72.0;
        // Sides that are no round multiples of each other or of the dpi, so a size rounded on its
        // way through inches would show.
        QTest::newRow("odd 1001x333@150") << 1001.0 << 333.0 << 150.0;
    }
    void png_has_the_pixels_and_dpi_asked_for()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, dpi);
        MyWindow w(500, 500);
        show_and_settle(w);
        show_points(w);
        const QString file = path("figure.png");
        QString error;
        const Figure_options o = options_of(width, height, dpi, Figure_options::Format::png);
        QVERIFY2(export_figure(*w.get_canvas(), &w.get_fit_overlays(), file, o, error), qPrintable(error));
        const QImage img = QImage(file).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(img.size(), QSize(int(width), int(height)));
        // PNG stores whole pixels per metre, so the dpi comes back slightly off: 96 dpi is 3779.5
        // per metre, stored as 3780 and read as 96.012. Rounding costs at most 0.0127 dpi.
        QVERIFY(std::fabs(img.dotsPerMeterX() * 0.0254 - dpi) < 0.05);
        QVERIFY(std::fabs(img.dotsPerMeterY() * 0.0254 - dpi) < 0.05);
        QVERIFY(count_pixels(img, is_blue) > 10 && count_pixels(img, is_red) > 10);
        // The frame: a dark line down its left edge, as the layout puts it.
        const Figure_layout l = figure_layout(QRectF(0, 0, width, height), *w.get_canvas(), &w.get_fit_overlays(), o);
        // The pixel column that holds the frame's left edge: 50.3 gives lround(49.8), column 50.
        // The next column is looked at too, as the line has a width and may fall on either.
        const int x = int(std::lround(l.frame.left() - 0.5));
        int dark = 0;
        // Two rows are left out at each end, away from the corners. A frame from 20 to 320 gives
        // rows 22 to 317, 296 of them, which is the height less 4 used below; a row counts once
        // even if both columns are dark.
        for (int y = int(l.frame.top()) + 2; y < int(l.frame.bottom()) - 2; ++y)
            dark += qGray(img.pixel(x, y)) < 128 || qGray(img.pixel(x + 1, y)) < 128;
        QVERIFY2(dark > 0.9 * (l.frame.height() - 4), qPrintable(QString::number(dark)));
    }

    // Drawn at its resolution: at 300 dpi the point marks are three times
    // as many pixels across as at 100, not the same marks scaled.
    void png_marks_keep_their_size_on_paper()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        show_points(w);
        QString error;
        const QString low = path("low.png"), high = path("high.png");
        QVERIFY(export_figure(*w.get_canvas(), &w.get_fit_overlays(), low,
                              options_of(600, 400, 100, Figure_options::Format::png), error));
        QVERIFY(export_figure(*w.get_canvas(), &w.get_fit_overlays(), high,
                              options_of(1800, 1200, 300, Figure_options::Format::png), error));
        const int blue_low = count_pixels(QImage(low).convertToFormat(QImage::Format_RGB32), is_blue);
        const int blue_high = count_pixels(QImage(high).convertToFormat(QImage::Format_RGB32), is_blue);
        // Three times the size across is nine times the area; 6 to 12 leaves room for smoothed
        // edges. Marks of a fixed pixel size would give a factor near 1.
        QVERIFY2(blue_high > 6 * blue_low && blue_high < 12 * blue_low,
                 qPrintable(QString("%1 %2").arg(blue_low).arg(blue_high)));
    }

    void svg_has_the_size_on_paper()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        show_points(w);
        const QString file = path("figure.svg");
        QString error;
        QVERIFY2(export_figure(*w.get_canvas(), &w.get_fit_overlays(), file,
                               options_of(1800, 1200, 300, Figure_options::Format::svg), error),
                 qPrintable(error));
        QSvgRenderer svg(file);
        QVERIFY(svg.isValid());
        // The drawing's own units stay pixels, while the width and height attributes give the
        // paper size: 1800 / 300 * 25.4 is 152.4 mm.
        QCOMPARE(svg.viewBoxF(), QRectF(0, 0, 1800, 1200));
        // 6 by 4 inches.
        const QByteArray text = read_all(file);
        QVERIFY2(text.contains("width=\"152.4mm\"") && text.contains("height=\"101.6mm\""), text.left(400).constData());
        // Vector text: the labels are text, not outlines.
        QVERIFY(text.contains(">time (s)<"));
    }

    void pdf_text_is_one_size_on_paper()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        show_points(w);
        // Collects the heights from both files, so the final check compares text across the two
        // resolutions as well as within each.
        std::vector<double> heights;
        for (double dpi : {96.0, 300.0}) {
            const QString file = path(QString("figure%1.pdf").arg(dpi));
            QString error;
            // 6.25 by 4.1667 inches at both.
            QVERIFY2(export_figure(*w.get_canvas(), &w.get_fit_overlays(), file,
                                   options_of(6.25 * dpi, 6.25 * dpi / 1.5, dpi, Figure_options::Format::pdf), error),
                     qPrintable(error));
            QSizeF page;
            const std::vector<Word> words = pdf_words(file, page);
            // Also catches a pdftotext that failed: with no words the overlap loop would pass
            // unseen and the minimum below would be taken from an empty list.
            QVERIFY(words.size() >= 8);
            // 6.25 inches of 72 points are 450, and 450 / 1.5 is 300.
            QVERIFY2(std::fabs(page.width() - 450) < 0.5 && std::fabs(page.height() - 300) < 0.5,
                     qPrintable(QString("%1 %2").arg(page.width()).arg(page.height())));
            QStringList texts;
            for (const Word& a : words)
                texts << a.text;
            // pdftotext splits at spaces, so the x title arrives as "time" and "(s)".
            QVERIFY2(texts.contains("time") && texts.contains("Residuals"), qPrintable(texts.join(' ')));
            for (std::size_t i = 0; i < words.size(); ++i) {
                // Upright words (the y title stands on its side).
                if (words[i].text != "temperature")
                    heights.push_back(words[i].box.height());
                // Each pair is tried once. Boxes that merely touch, or overlap by no more than a
                // hundredth of a point across, do not count as overlapping.
                for (std::size_t j = 0; j < i; ++j)
                    QVERIFY2(!words[i].box.intersected(words[j].box).isValid()
                                 || words[i].box.intersected(words[j].box).width() <= 0.01,
                             qPrintable(words[i].text + " / " + words[j].text));
            }
        }
        const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
        // Text of a fixed 12 pixels would be 9 points high at 96 dpi and 2.88 at 300, far beyond
        // the 0.3 allowed. The outer bounds keep the common size readable.
        QVERIFY2(*hi - *lo < 0.3 && *lo > 8 && *hi < 13, qPrintable(QString("%1 %2").arg(*lo).arg(*hi)));
    }

    void broken_targets_are_refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<QString>("why");
        QTest::newRow("no such folder") << "missing/figure.png" << 600.0 << 96.0 << "missing/figure.png: ";
        // The test makes a folder of this name, ending included, so the format is recognised and
        // only the writing can fail.
        QTest::newRow("a folder") << "folder.png" << 600.0 << 96.0 << "folder.png: ";
        QTest::newRow("no width") << "zero.png" << 0.0 << 96.0 << "width";
        QTest::newRow("too wide") << "wide.pdf" << 20001.0 << 96.0 << "width";
        QTest::newRow("dpi too low") << "low.svg" << 600.0 << 29.0 << "resolution";
        // Each comparison with NaN is false, so a range check that only asks whether the dpi is
        // too low or too high would let it through.
        QTest::newRow("dpi not a number") << "nan.png" << 600.0 << double(NAN) << "resolution";
    }
    void broken_targets_are_refused()
    {
        QFETCH(QString, name);
        QFETCH(double, width);
        QFETCH(double, dpi);
        QFETCH(QString, why);
        // A new folder for each row, so whatever is found in it afterwards was left by this
        // export.
        QTemporaryDir here;
        QVERIFY(QDir(here.path()).mkdir("folder.png"));
        MyWindow w(500, 500);
        show_and_settle(w);
        show_points(w);
        const QString file = here.filePath(name);
        QString error;
        // The result is dereferenced unchecked, so each name in the rows needs an ending that
        // figure_format_of knows. The height is a valid 400 throughout, leaving the row's own
        // value as the cause.
        Figure_options o = options_of(width, 400, dpi, *figure_format_of(file));
        QVERIFY(!export_figure(*w.get_canvas(), &w.get_fit_overlays(), file, o, error));
        QVERIFY2(error.contains(why), qPrintable(error));
        // The message begins with the target's full path even when the width or resolution is at
        // fault.
        QVERIFY2(error.startsWith(file), qPrintable(error));
        // Nothing left: no file of the name and no temporary beside it.
        const QStringList left = QDir(here.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
        // In that row the folder itself has the name and must still be there; the listing above
        // takes files only and does not show it.
        if (name != "folder.png")
            QVERIFY(!QFileInfo::exists(file));
    }

    void same_as_window_is_the_old_picture()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        show_points(w);
        // The size must have no effect here: export_picture_to is given none, and images of
        // different sizes do not compare equal.
        Figure_options o = options_of(1800, 1200, 300, Figure_options::Format::png);
        o.same_as_window = true;
        QString error;
        QVERIFY(export_figure(*w.get_canvas(), &w.get_fit_overlays(), path("window.png"), o, error));
        QVERIFY(w.export_picture_to(path("old.png"), error));
        QCOMPARE(QImage(path("window.png")), QImage(path("old.png")));
    }

    void export_command_writes_the_same_picture_data()
    {
        QTest::addColumn<QStringList>("size");
        QTest::newRow("default") << QStringList();
        QTest::newRow("600x400@96") << QStringList{"--width", "600", "--height", "400", "--dpi", "96"};
        QTest::newRow("300 dpi") << QStringList{"--dpi", "300"};
    }
    void export_command_writes_the_same_picture()
    {
        QFETCH(QStringList, size);
        const QString points = path("weather.csv");
        QVERIFY(write_all(points, "time,temperature\n0,18.1\n1,19.5\n2,19\n3,21.2\n4,20.7\n5,22.9\n"));
        const QString by_program = path("program.png");
        const Run run = run_demo(QStringList{points, "--export", by_program} + size);
        QVERIFY2(run.status == 0, run.err.constData());
        // A script's export that worked prints nothing, not the offscreen
        // platform's notices.
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        const QImage program(by_program);
        // Two images that failed to load would compare equal, so this one is checked first.
        QVERIFY(!program.isNull());

        // The parser expects the program's name in front, which run_demo is not given. Apart from
        // the target the arguments are the same, so a difference in the pictures comes from how
        // the program was run.
        const Command_line c = parse_command_line(QStringList{"pca_demo", points, "--export", path("same.png")} + size);
        QVERIFY(exports_figure(c));
        QString error;
        QVERIFY2(export_points_figure(c.files, c.export_file, export_options(c), error), qPrintable(error));
        const QImage same(path("same.png"));
        QCOMPARE(program.size(), same.size());
        // Comparing images looks at the pixels and not at the stored resolution, so that is
        // checked by itself.
        QCOMPARE(program.dotsPerMeterX(), same.dotsPerMeterX());
        QVERIFY(program.convertToFormat(QImage::Format_RGB32) == same.convertToFormat(QImage::Format_RGB32));
        // Rules out two pictures that agree because both are blank.
        QVERIFY(count_pixels(program.convertToFormat(QImage::Format_RGB32), is_red) > 10);
        if (size.isEmpty())
            QCOMPARE(program.size(), QSize(1800, 1200));
    }

    // --equal-scales draws the figure that export_figure draws with equal
    // scales, and another than without.
    void export_command_keeps_equal_scales()
    {
        const QString points = path("weather.csv");
        // x spans 100 and y only 4.8, so equal scales flatten the points and the two pictures must
        // differ.
        QVERIFY(write_all(points, "time,temperature\n0,18.1\n20,19.5\n40,19\n60,21.2\n80,20.7\n100,22.9\n"));
        const QStringList size{"--width", "600", "--height", "400", "--dpi", "96"};
        const Run equal = run_demo(QStringList{points, "--export", path("equal.png"), "--equal-scales"} + size);
        QVERIFY2(equal.status == 0, equal.err.constData());
        const Run unequal = run_demo(QStringList{points, "--export", path("unequal.png")} + size);
        QVERIFY2(unequal.status == 0, unequal.err.constData());

        const Command_line c = parse_command_line(QStringList{"pca_demo", points, "--export", path("same.png")} + size);
        Figure_options o = export_options(c);
        QVERIFY(!o.equal_scales);
        // Set by hand and not through the flag, so the program's reading of --equal-scales is held
        // against a figure that does not depend on it.
        o.equal_scales = true;
        QString error;
        QVERIFY2(export_points_figure(c.files, c.export_file, o, error), qPrintable(error));
        const auto rgb = [](const QString& f) { return QImage(f).convertToFormat(QImage::Format_RGB32); };
        QVERIFY(rgb(path("equal.png")) == rgb(path("same.png")));
        // Without this, a flag that is ignored and an option that is ignored would agree and pass.
        QVERIFY(rgb(path("equal.png")) != rgb(path("unequal.png")));
        QVERIFY(export_options(
                    parse_command_line(QStringList{"pca_demo", points, "--export", path("e.png"), "--equal-scales"}))
                    .equal_scales);
    }

    // P stands for a readable point file. Status 2 is for arguments refused as such, status 1 for
    // good arguments whose files cannot be read or written.
    void export_command_refuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("dpi too high") << QStringList{"P", "--export", "f.png", "--dpi", "2401"} << 2 << "--dpi";
        QTest::newRow("dpi not a number") << QStringList{"P", "--export", "f.png", "--dpi", "x"} << 2 << "--dpi";
        QTest::newRow("width zero") << QStringList{"P", "--export", "f.png", "--width", "0"} << 2 << "--width";
        QTest::newRow("height too large")
            << QStringList{"P", "--export", "f.png", "--height", "20001"} << 2 << "--height";
        QTest::newRow("width not whole") << QStringList{"P", "--export", "f.png", "--width", "10.5"} << 2 << "--width";
        QTest::newRow("other ending") << QStringList{"P", "--export", "f.jpeg"} << 2 << ".png, .svg or .pdf";
        QTest::newRow("no points") << QStringList{"--export", "f.png"} << 2 << "point file";
        QTest::newRow("dpi alone") << QStringList{"P", "--dpi", "300"} << 2 << "--dpi goes with --export";
        QTest::newRow("equal scales alone")
            << QStringList{"P", "--equal-scales"} << 2 << "--equal-scales goes with --export";
        QTest::newRow("with --fit") << QStringList{"--fit", "P", "--export", "f.png"} << 2 << "--export";
        QTest::newRow("unwritable") << QStringList{"P", "--export", "missing/f.png"} << 1 << "missing/f.png";
        QTest::newRow("unreadable points") << QStringList{"missing.csv", "--export", "f.png"} << 1 << "missing.csv";
    }
    void export_command_refuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir here;
        const QString points = here.filePath("P");
        QVERIFY(write_all(points, "x,y\n0,1\n1,2\n2,2.5\n"));
        // The list is this row's own copy, so it can be changed in place. File names get the test
        // folder in front, "missing/f.png" too, whose folder does not exist; options and numbers
        // stay. Any file written then lands where the check below looks.
        for (QString& a : arguments)
            if (a == "P" || a.endsWith(".png") || a.endsWith(".jpeg") || a == "missing.csv")
                a = here.filePath(a);
        const Run run = run_demo(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
        // Nothing written.
        QStringList left = QDir(here.path()).entryList(QDir::Files | QDir::Hidden);
        // The point file is the test's own; anything else would be a figure or a temporary left by
        // the refused run.
        left.removeAll("P");
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }
};

VELK_TEST(Test_figure_files)
#include "test_figure_files.moc"
