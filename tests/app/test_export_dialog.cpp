// The Export Picture dialog: sizes in pixels, cm and inches at a resolution
// stay one size, the format follows the file's name and sets its ending,
// the choices are kept (what was kept is checked when read back), OK writes
// the chosen figure or today's picture, and a failed write keeps the dialog
// open and leaves no file.
#include "document_fixture.h"
#include "velk_test.h"

#include "app/export_dialog.h"
#include "app/figure.h"
#include "app/picture_export.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace app_test;

namespace {

// Picks an entry by the text the user sees, so a renamed entry fails here with its name. QVERIFY2
// returns only from this helper: the test is marked failed and the box stays as it was, but the
// caller runs on.
void choose(QComboBox* box, const QString& text)
{
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
}

// Waits for the preview's redraw that the changes so far asked for.
bool preview_settles(Export_dialog& d)
{
    // Runs the event loop while it waits, which the delayed redraw needs in order to happen at
    // all. It gives false after ten seconds, so callers wrap it in QVERIFY.
    return QTest::qWaitFor([&] { return !d.preview_pending(); }, 10000);
}

} // namespace

// Each test works on a real window with generated points and drives the dialog through its
// widgets, then checks options(), the kept settings or the file written. QObject has to be the
// first base, as moc requires.
class Test_export_dialog : public QObject, Document_fixture {
    Q_OBJECT

    std::unique_ptr<MyWindow> window;

    // The caller owns the dialog. Tests hold it in a unique_ptr that ends with the test function,
    // before cleanup() destroys the window whose canvas and fit overlays the dialog was given.
    Export_dialog* open_dialog()
    {
        auto* d = new Export_dialog(*window->get_canvas(), &window->get_fit_overlays(), window.get());
        d->show();
        return d;
    }

private slots:
    // QtTest calls this before every test function and again before every row of a data table, so
    // no row sees a window that an earlier one used.
    void init()
    {
        // The prompts are replaced before there is a window that could raise one; cleanup() undoes
        // the two in the opposite order.
        answer_prompts();
        window = std::make_unique<MyWindow>(500, 400);
        show_and_settle(*window);
        choose(*window, "&Draw", "&Generate points");
        // Runs events until the window has seen the latest change, so that a dialog opened by the
        // test finds the generated points on the canvas.
        QTRY_COMPARE(window->get_seen_change_count(), change_count);
    }

    void cleanup()
    {
        // The window goes while the prompts are still replaced, so nothing raised on its way out
        // can wait for a user.
        window.reset();
        restore_prompts();
    }

    // A length in pixels, cm and inches at a resolution, both ways.
    void units_data()
    {
        // The lengths are rounded to three decimals: 595 px at 72 dpi is 8.26389 inches, written
        // 8.264, and times 2.54 that is 20.990 cm.
        QTest::addColumn<double>("px");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("cm");
        QTest::addColumn<double>("in");
        QTest::newRow("1800 px at 300 dpi") << 1800.0 << 300.0 << 15.24 << 6.0;
        QTest::newRow("945 px at 300 dpi") << 945.0 << 300.0 << 8.001 << 3.15;
        QTest::newRow("a page's width at 72 dpi") << 595.0 << 72.0 << 20.990 << 8.264;
        QTest::newRow("one inch at 2400 dpi") << 2400.0 << 2400.0 << 2.54 << 1.0;
        QTest::newRow("300 px at 30 dpi") << 300.0 << 30.0 << 25.4 << 10.0;
        QTest::newRow("20000 px at 600 dpi") << 20000.0 << 600.0 << 84.667 << 33.333;
    }

    void units()
    {
        QFETCH(double, px);
        QFETCH(double, dpi);
        QFETCH(double, cm);
        QFETCH(double, in);
        // The tolerance covers the rounding of the table, for instance 33.333 standing for 33.3333
        // inches.
        QVERIFY(std::abs(length_of(px, Size_unit::cm, dpi) - cm) < 0.001);
        QVERIFY(std::abs(length_of(px, Size_unit::inches, dpi) - in) < 0.001);
        // The unrounded length goes back to the very pixels it came from. The next check shows
        // that pixels_of() does not round to whole pixels: 8.264 inches at 72 dpi has to give
        // 595.008, not 595. Whole pixels are the dialog's doing.
        QCOMPARE(pixels_of(length_of(px, Size_unit::cm, dpi), Size_unit::cm, dpi), px);
        QCOMPARE(pixels_of(in, Size_unit::inches, dpi), in * dpi);

        // The dialog shows one size in each unit, and a round trip through
        // the units leaves the pixels as they were.
        std::unique_ptr<Export_dialog> d(open_dialog());
        // The resolution is set before the size, so the lengths checked below belong to the row's
        // dpi.
        d->dpi_box()->setValue(dpi);
        d->width_box()->setValue(px);
        d->height_box()->setValue(px / 2);
        QCOMPARE(d->options().width_px, px);
        // The boxes show rounded lengths, two decimals in cm and three in inches, and the pixels
        // must not be worked out again from them. With 20000 px at 600 dpi the height is 10000 px
        // or 42.333 cm; read back from 42.33 cm it would come to 9999 px.
        choose(d->unit_box(), "cm");
        QCOMPARE(d->width_box()->value(), std::round(cm * 100) / 100);
        choose(d->unit_box(), "inches");
        QCOMPARE(d->width_box()->value(), std::round(in * 1000) / 1000);
        // The unit is inches here, so the readout gives the size in cm as well, written in the
        // user's locale.
        QVERIFY(d->size_readout()->text().contains(QLocale().toString(cm, 'f', 2)));
        choose(d->unit_box(), "pixels");
        QCOMPARE(d->width_box()->value(), px);
        QCOMPARE(d->options().width_px, px);
        // Half of an odd width is not whole: 945 / 2 is 472.5, and the dialog has to settle on
        // 473.
        QCOMPARE(d->options().height_px, std::round(px / 2));
    }

    // A size typed in cm or inches is its pixels at the resolution; a new
    // resolution keeps the paper size and changes the pixels, in pixels it
    // keeps the pixels. The bounds hold.
    void typed_sizes()
    {
        std::unique_ptr<Export_dialog> d(open_dialog());
        d->dpi_box()->setValue(300);
        choose(d->unit_box(), "cm");
        // 8 cm is 8 / 2.54 * 300 = 944.88 px, rounded to 945, and 6 cm is 708.66 px, rounded to
        // 709.
        d->width_box()->setValue(8);
        d->height_box()->setValue(6);
        QCOMPARE(d->options().width_px, 945.0);
        QCOMPARE(d->options().height_px, 709.0);
        // With a paper unit chosen the length is what stays: 8 cm at 600 dpi is 1889.76 px, so
        // 1890.
        d->dpi_box()->setValue(600);
        QCOMPARE(d->width_box()->value(), 8.0);
        QCOMPARE(d->options().width_px, 1890.0);
        choose(d->unit_box(), "inches");
        d->width_box()->setValue(3.5);
        QCOMPARE(d->options().width_px, 2100.0);
        choose(d->unit_box(), "pixels");
        // With pixels chosen the resolution changes only the paper size, so the 2100 px from 3.5
        // inches at 600 dpi survive the move to 150.
        d->dpi_box()->setValue(150);
        QCOMPARE(d->options().width_px, 2100.0);
        QCOMPARE(d->options().dpi, 150.0);

        // A spin box pulls a value set outside its range to the nearest bound, so these absurd
        // values land on the limits themselves.
        d->width_box()->setValue(1e9);
        QCOMPARE(d->options().width_px, max_export_pixels);
        d->dpi_box()->setValue(1e6);
        QCOMPARE(d->options().dpi, max_export_dpi);
        d->dpi_box()->setValue(1);
        QCOMPARE(d->options().dpi, min_export_dpi);
        // 20000 px at 30 dpi is 1693 cm: no larger in cm.
        choose(d->unit_box(), "cm");
        // The bound in cm depends on the resolution. At 30 dpi it is 20000 / 30 * 2.54 = 1693.33
        // cm, and that rounded length must still come back as exactly the largest number of
        // pixels.
        d->width_box()->setValue(1e6);
        QCOMPARE(d->options().width_px, max_export_pixels);
    }

    void format_follows_the_name_data()
    {
        // A row reads in the order of events: the name typed, the format the box then shows, the
        // format picked by hand, and the name that leaves in the field.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("name");
        QTest::newRow("svg, then PDF") << "a.svg"
                                       << "SVG drawing"
                                       << "PDF document"
                                       << "a.pdf";
        // The ending is matched without regard to case, and one that already fits the format is
        // not rewritten in lower case.
        QTest::newRow("upper case stays") << "a.PDF"
                                          << "PDF document"
                                          << "PDF document"
                                          << "a.PDF";
        QTest::newRow("no ending gets one") << "fig"
                                            << "PNG image"
                                            << "SVG drawing"
                                            << "fig.svg";
        // An ending that belongs to none of the formats is left alone both ways: typing it does
        // not move the format, and picking a format does not replace it.
        QTest::newRow("another ending stays") << "a.jpeg"
                                              << "PNG image"
                                              << "PDF document"
                                              << "a.jpeg";
        // Only the ending of the last part of the path counts; the dot in the folder's name must
        // not be taken for one.
        QTest::newRow("dots in folders") << "run.2/f.png"
                                         << "PNG image"
                                         << "PDF document"
                                         << "run.2/f.pdf";
    }

    void format_follows_the_name()
    {
        QFETCH(QString, typed);
        QFETCH(QString, format);
        QFETCH(QString, picked);
        QFETCH(QString, name);
        std::unique_ptr<Export_dialog> d(open_dialog());
        // Starts from a known format, since rows whose name has no known ending expect the format
        // to stay where it was.
        choose(d->format_box(), "PNG image");
        d->file_field()->setText(typed);
        QCOMPARE(d->format_box()->currentText(), format);
        choose(d->format_box(), picked);
        QCOMPARE(d->file_field()->text(), name);
        // The order of the entries in the box is the order of the enum's values. A format added to
        // one has to take the same place in the other.
        QCOMPARE(int(d->options().format), d->format_box()->currentIndex());
    }

    // The choices of an export are the next dialog's; axis titles edited
    // for other columns are not.
    void choices_are_kept()
    {
        // The first dialog lives in a scope of its own, so what the second shows can only have
        // come through the kept settings.
        const QString file = path("kept.png");
        {
            std::unique_ptr<Export_dialog> d(open_dialog());
            // The boxes set below are greyed out by this, yet take values from code. The options
            // are to be kept even though the export that keeps them does not use them.
            d->same_as_window_box()->setChecked(true);
            d->file_field()->setText(file);
            choose(d->unit_box(), "inches");
            // The resolution and unit come before the lengths: 4 by 3 inches at 200 dpi is the 800
            // by 600 px expected of the next dialog.
            d->dpi_box()->setValue(200);
            d->width_box()->setValue(4);
            d->height_box()->setValue(3);
            d->text_size_box()->setValue(12);
            d->content_box("legend")->setChecked(false);
            d->content_box("title")->setChecked(true);
            d->title_field()->setText("Temperatures, 2026");
            d->x_title_field()->setText("time (s)");
            d->ok_button()->click();
            QCOMPARE(errors, QStringList());
            QVERIFY(!d->isVisible());
            QVERIFY(QFile::exists(file));
        }
        std::unique_ptr<Export_dialog> d(open_dialog());
        const Figure_options o = d->options();
        QVERIFY(o.same_as_window);
        QCOMPARE(d->unit(), Size_unit::inches);
        QCOMPARE(d->width_box()->value(), 4.0);
        QCOMPARE(o.width_px, 800.0);
        QCOMPARE(o.height_px, 600.0);
        QCOMPARE(o.dpi, 200.0);
        QCOMPARE(o.font_points, 12.0);
        // The legend was switched off and the title on; points and axes were not touched and must
        // still be on.
        QVERIFY(!o.legend && o.title && o.points && o.axes);
        QCOMPARE(o.title_text, QString("Temperatures, 2026"));
        QCOMPARE(o.x_title, QString("time (s)"));
        // Started in the folder of the last export.
        QCOMPARE(QFileInfo(d->file()).absolutePath(), QFileInfo(file).absolutePath());

        // Other defaults: the default titles, not those edited.
        keep_text("export/x_title_default", "other");
        std::unique_ptr<Export_dialog> again(open_dialog());
        QString x, y;
        default_axis_titles(x, y);
        QCOMPARE(again->options().x_title, x);
        QCOMPARE(again->options().y_title, y);
    }

    void bad_kept_values_data()
    {
        // Each row spoils a single key. The numbers out of range lie one step past the bound:
        // 20001 after 20000 pixels, 29 and 2401 around 30 to 2400 dpi.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("format") << "format"
                                << "jpeg";
        QTest::newRow("unit") << "unit"
                              << "furlong";
        QTest::newRow("width too large") << "width_px"
                                         << "20001";
        QTest::newRow("width not whole") << "width_px"
                                         << "100.5";
        QTest::newRow("height not a number") << "height_px"
                                             << "tall";
        // Qt reads "nan" and "inf" as numbers, so a failed conversion does not catch them. Every
        // comparison with nan is false, so a test for being too small or too large lets it
        // through; the check has to ask whether the value lies inside.
        QTest::newRow("height nan") << "height_px"
                                    << "nan";
        QTest::newRow("dpi too small") << "dpi"
                                       << "29";
        QTest::newRow("dpi too large") << "dpi"
                                       << "2401";
        QTest::newRow("dpi infinite") << "dpi"
                                      << "inf";
        QTest::newRow("text size") << "text_points"
                                   << "0";
        QTest::newRow("an unknown part") << "shows"
                                         << "points line sparkles";
        QTest::newRow("same as window") << "same_as_window"
                                        << "yes";
        QTest::newRow("a long title") << "title" << QString(5000, 'a');
        QTest::newRow("equal scales") << "equal_scales"
                                      << "1";
    }

    // A bad value counts as absent: the default is shown, and the values
    // kept beside it are read as kept.
    void bad_kept_values()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // The good values should differ from the defaults, or a row could not tell a value that
        // was read from one that fell back. Equal scales, off by default, are on here for that
        // reason.
        Export_choices good;
        good.figure.format = Figure_options::Format::svg;
        good.unit = Size_unit::cm;
        good.figure.width_px = 1000;
        good.figure.height_px = 500;
        good.figure.dpi = 600;
        good.figure.font_points = 11;
        good.figure.legend = false;
        good.figure.same_as_window = true;
        good.figure.title_text = "T";
        good.figure.equal_scales = true;
        keep_export_choices(good);
        // Shows that the good choices do come back before one is spoiled; otherwise a reader that
        // always gave defaults would be harder to tell from a bad value.
        QCOMPARE(kept_export_choices().figure.dpi, 600.0);
        // Overwrites the one key beside the good ones. The keys in the table go without the
        // "export/" group that is added here.
        keep_text(("export/" + key).toUtf8().constData(), value);
        const Export_choices k = kept_export_choices();
        const Figure_options defaults;
        const Figure_options& f = k.figure;
        QCOMPARE(f.format, key == "format" ? defaults.format : good.figure.format);
        QCOMPARE(k.unit, key == "unit" ? Size_unit::pixels : good.unit);
        // Width and height stand or fall together: with a width of 20001 the good height of 500 is
        // dropped too, so a kept side is never paired with a default one.
        const bool size = key == "width_px" || key == "height_px";
        QCOMPARE(f.width_px, size ? defaults.width_px : good.figure.width_px);
        QCOMPARE(f.height_px, size ? defaults.height_px : good.figure.height_px);
        QCOMPARE(f.dpi, key == "dpi" ? defaults.dpi : good.figure.dpi);
        QCOMPARE(f.font_points, key == "text_points" ? defaults.font_points : good.figure.font_points);
        // One unknown word discards the whole list of parts, including the names in it that are
        // known, so the legend returns to its default.
        QCOMPARE(f.legend, key == "shows" ? defaults.legend : good.figure.legend);
        QCOMPARE(f.same_as_window, key == "same_as_window" ? defaults.same_as_window : good.figure.same_as_window);
        QCOMPARE(f.title_text, key == "title" ? QString() : good.figure.title_text);
        QCOMPARE(f.equal_scales, key == "equal_scales" ? defaults.equal_scales : good.figure.equal_scales);
        // And the dialog shows what was read.
        std::unique_ptr<Export_dialog> d(open_dialog());
        QCOMPARE(d->options().dpi, f.dpi);
        QCOMPARE(d->options().width_px, f.width_px);
    }

    // OK writes the figure at the size and resolution chosen: a PNG of
    // those pixels with the resolution in it.
    void writes_the_chosen_size()
    {
        const QString file = path("figure.png");
        std::unique_ptr<Export_dialog> d(open_dialog());
        d->file_field()->setText(file);
        d->dpi_box()->setValue(300);
        choose(d->unit_box(), "cm");
        d->width_box()->setValue(8);
        d->height_box()->setValue(6);
        d->ok_button()->click();
        QCOMPARE(errors, QStringList());
        QVERIFY(!d->isVisible());
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage img = reader.read();
        QCOMPARE(img.size(), QSize(945, 709));
        // PNG keeps the resolution in whole dots per metre: 300 dpi is 11811.02, stored as 11811,
        // which comes back as 299.9994. Hence the rounding.
        QCOMPARE(std::round(img.dotsPerMeterX() * 0.0254), 300.0);
        QCOMPARE(std::round(img.dotsPerMeterY() * 0.0254), 300.0);
        // The conversion gives the pixel test one known layout whatever the PNG was stored as.
        // Blue pixels show that the points were drawn and the picture is not just an empty frame
        // of the right size.
        QVERIFY(count_pixels(img.convertToFormat(QImage::Format_RGB32), is_blue) > 50);
    }

    // Equal scales are off at first; the choice reaches the figure written
    // and is kept for the next export.
    void equal_scales_are_kept_and_drawn()
    {
        const QString file = path("equal-scales.png");
        {
            std::unique_ptr<Export_dialog> d(open_dialog());
            QVERIFY(!d->equal_scales_box()->isChecked());
            QVERIFY(!d->options().equal_scales);
            QCOMPARE(d->equal_scales_box()->accessibleName(), QString("Equal scales on both axes"));
            d->equal_scales_box()->setChecked(true);
            d->file_field()->setText(file);
            choose(d->unit_box(), "pixels");
            d->dpi_box()->setValue(100);
            d->width_box()->setValue(600);
            d->height_box()->setValue(400);
            // Taken before OK, so the reference pictures below are drawn from the very options
            // that the dialog had when it wrote the file.
            const Figure_options picked = d->options();
            QVERIFY(picked.equal_scales);
            d->ok_button()->click();
            QCOMPARE(errors, QStringList());
            QVERIFY(!d->isVisible());
            // The picture export_figure draws with equal scales, not without.
            QString error;
            QVERIFY(export_figure(*window->get_canvas(), &window->get_fit_overlays(), path("equal-drawn.png"), picked,
                                  error));
            // The second reference differs in this one option. Without it the test would also pass
            // if equal scales were ignored everywhere, as all the pictures would then be alike.
            Figure_options unequal = picked;
            unequal.equal_scales = false;
            QVERIFY(export_figure(*window->get_canvas(), &window->get_fit_overlays(), path("unequal-drawn.png"),
                                  unequal, error));
            QCOMPARE(QImage(file), QImage(path("equal-drawn.png")));
            QVERIFY(QImage(file) != QImage(path("unequal-drawn.png")));
        }
        std::unique_ptr<Export_dialog> d(open_dialog());
        QVERIFY(d->equal_scales_box()->isChecked());
        QVERIFY(d->options().equal_scales);
        // Greyed out with the other figure's choices by "Same as the window".
        d->same_as_window_box()->setChecked(true);
        QVERIFY(!d->equal_scales_box()->isEnabled());
    }

    // "Same as the window" is today's export, byte for byte, whatever the
    // figure's options say; they are greyed out.
    void same_as_the_window_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << "same.png";
        QTest::newRow("SVG") << "same.svg";
    }

    void same_as_the_window()
    {
        QFETCH(QString, name);
        std::unique_ptr<Export_dialog> d(open_dialog());
        d->same_as_window_box()->setChecked(true);
        QVERIFY(!d->width_box()->isEnabled());
        QVERIFY(!d->dpi_box()->isEnabled());
        QVERIFY(!d->content_box("axes")->isEnabled());
        QVERIFY(!d->x_title_field()->isEnabled());
        QVERIFY(d->file_field()->isEnabled() && d->format_box()->isEnabled());
        // A changed resolution behind the greyed box must leave no trace in the file.
        d->dpi_box()->setValue(1200);
        d->file_field()->setText(path(name));
        d->ok_button()->click();
        QCOMPARE(errors, QStringList());
        QString error;
        // The reference is made by calling the plain export on the same canvas. Comparing bytes
        // works only as long as that export writes the same bytes for the same canvas, so nothing
        // such as a time may go into the file.
        QVERIFY2(export_picture(*window->get_canvas(), path("today-" + name), error), qPrintable(error));
        QCOMPARE(read_all(path(name)), read_all(path("today-" + name)));
        // The greying is not one way: clearing the box gives the choices back.
        d->same_as_window_box()->setChecked(false);
        QVERIFY(d->width_box()->isEnabled() && d->content_box("axes")->isEnabled());
    }

    // A write that fails says why, naming the file, leaves nothing and
    // keeps the dialog open to try again; so does a name of another kind.
    void errors_keep_the_dialog_open_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("same");
        // The last column is a part of the message that the user must see: the file's name when
        // the write fails, or what is wrong with the name itself.
        QTest::addColumn<QString>("says");
        QTest::newRow("no such folder") << "gone/f.png" << false << "gone/f.png";
        QTest::newRow("no such folder, as the window") << "gone/f.svg" << true << "gone/f.svg";
        QTest::newRow("a folder") << "folder.pdf" << false << "folder.pdf";
        QTest::newRow("another ending") << "f.jpeg" << false << ".png, .svg or .pdf";
        QTest::newRow("no name") << "" << false << "Give the file a name";
    }

    void errors_keep_the_dialog_open()
    {
        QFETCH(QString, name);
        QFETCH(bool, same);
        QFETCH(QString, says);
        // A fresh folder for each row, so its listing at the end shows exactly what the export
        // left behind. The folder named like a PDF is there for the row that tries to write over
        // it.
        QTemporaryDir here;
        QVERIFY(QDir(here.path()).mkdir("folder.pdf"));
        std::unique_ptr<Export_dialog> d(open_dialog());
        d->same_as_window_box()->setChecked(same);
        // An empty name is passed as it is, because filePath() would turn it into the path of the
        // folder and test something else.
        d->file_field()->setText(name.isEmpty() ? QString() : here.filePath(name));
        d->ok_button()->click();
        // One failure gives one message, not one from the writer and another from the dialog.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(says), qPrintable(errors.first()));
        QVERIFY(errors.first().startsWith("Export Picture: The picture was not saved."));
        QVERIFY(d->isVisible());
        // Hidden entries are listed too, so a temporary file left by a broken write would show up.
        // The folder itself is looked into next, for the same reason.
        QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"folder.pdf"});
        QVERIFY(QDir(here.filePath("folder.pdf")).isEmpty());
    }

    // A file that is there is replaced only when the user says so; Browse's
    // file dialog asked already.
    void replacing_asks()
    {
        const QString file = path("there.png");
        // The contents are recognisable, so the test can tell a file left alone from one written
        // again.
        QVERIFY(write_all(file, "mine"));
        std::unique_ptr<Export_dialog> d(open_dialog());
        QStringList asked;
        bool answer = false;
        // Stands in for the question to the user and notes each file asked about. The answer stays
        // no throughout, so the later write can succeed only if the question is not put again.
        d->ask_replace = [&](QWidget*, const QString& f) {
            asked << f;
            return answer;
        };
        d->same_as_window_box()->setChecked(true);
        d->file_field()->setText(file);
        d->ok_button()->click();
        QCOMPARE(asked, QStringList{file});
        QVERIFY(d->isVisible());
        QCOMPARE(read_all(file), QByteArray("mine"));
        // The name that the replaced file dialog hands back when Browse is clicked. It equals the
        // one already in the field, so what counts is that it was picked there, not that the text
        // changed.
        chosen << file;
        d->browse_button()->click();
        QCOMPARE(d->file_field()->text(), file);
        d->ok_button()->click();
        QCOMPARE(asked.size(), 1);
        QVERIFY(!d->isVisible());
        // The signature at the start of a PNG. The hex escape ends before the P, which is no hex
        // digit.
        QVERIFY(read_all(file).startsWith("\x89PNG"));
    }

    // The preview follows the options, drawn once for a run of changes.
    void the_preview_follows()
    {
        std::unique_ptr<Export_dialog> d(open_dialog());
        // The redraw asked for by opening has to be over before the spy starts, or it would be
        // counted with those that follow.
        QVERIFY(preview_settles(*d));
        QSignalSpy drawn(d.get(), &Export_dialog::preview_drawn);
        d->width_box()->setValue(1000);
        d->height_box()->setValue(1000);
        d->content_box("points")->setChecked(false);
        d->x_title_field()->setText("t");
        // The four changes ran without a return to the event loop, so the redraw is still waiting;
        // the wait below lets it run, and one signal must cover them all.
        QVERIFY(d->preview_pending());
        QVERIFY(drawn.wait(10000));
        QCOMPARE(drawn.size(), 1);
        const QImage square = d->preview_image();
        QCOMPARE(square.width(), square.height());
        d->height_box()->setValue(500);
        QVERIFY(drawn.wait(10000));
        // The preview keeps the figure's shape: 1000 by 500 px must come out twice as wide as
        // high, whatever the scale.
        QCOMPARE(d->preview_image().width(), 2 * d->preview_image().height());
        d->same_as_window_box()->setChecked(true);
        QVERIFY(drawn.wait(10000));
        // The canvas's picture, 500 wide and less high, in the preview's box.
        QVERIFY(d->preview_image().width() > d->preview_image().height());
        // The points were switched off for the figure above, yet they show here: the window's
        // picture does not follow the figure's options.
        QVERIFY(count_pixels(d->preview_image().convertToFormat(QImage::Format_RGB32), is_blue) > 10);
        QVERIFY(!d->points_left_out());
        QVERIFY(d->preview_note_label()->isHidden());
    }

    // With more points than a preview can draw at every change, it leaves
    // them out and says so; the file has them.
    void many_points_are_left_out_of_the_preview()
    {
        std::unique_ptr<Export_dialog> d(open_dialog());
        QVERIFY(!d->points_left_out());
        // One below the count is the least excess there can be, so this tries the limit at its
        // edge.
        d->set_preview_point_limit(all_points_count() - 1);
        QVERIFY(d->points_left_out());
        d->text_size_box()->setValue(10); // any change draws the preview again
        QVERIFY(preview_settles(*d));
        QVERIFY(!d->preview_note_label()->isHidden());
        // No blue at all means that the points are really missing from the preview, not merely
        // thinned out.
        QCOMPARE(count_pixels(d->preview_image().convertToFormat(QImage::Format_RGB32), is_blue), 0);
        // With the points not wanted, none are being left out, so the note has to go.
        d->content_box("points")->setChecked(false);
        QVERIFY(preview_settles(*d));
        QVERIFY(d->preview_note_label()->isHidden());
        // The low limit is still in force when OK is clicked, so the blue pixels in the file show
        // that it binds the preview alone.
        d->content_box("points")->setChecked(true);
        d->file_field()->setText(path("many.png"));
        d->dpi_box()->setValue(100);
        d->width_box()->setValue(400);
        d->height_box()->setValue(300);
        d->ok_button()->click();
        QCOMPARE(errors, QStringList());
        QVERIFY(count_pixels(QImage(path("many.png")).convertToFormat(QImage::Format_RGB32), is_blue) > 100);
    }

    // Every field and button is named for assistive technology, and every
    // field has a label that names it and takes its mnemonic.
    void everything_is_named()
    {
        std::unique_ptr<Export_dialog> d(open_dialog());
        // Collected first from the labels' side: a label's buddy is the widget that gets the focus
        // when its mnemonic is pressed.
        QList<QWidget*> labelled;
        for (const QLabel* l : d->findChildren<QLabel*>())
            if (l->buddy())
                labelled << l->buddy();
        int fields = 0;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            const bool button = qobject_cast<QAbstractButton*>(w);
            const bool field =
                qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w);
            // A spin box holds a line edit of its own. Counted as a field, it would fail for want
            // of a label, though its spin box has one.
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                continue; // a spin box's own line
            if (!button && !field)
                continue;
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            if (field) {
                ++fields;
                QVERIFY2(labelled.contains(w), qPrintable(w->objectName()));
            }
        }
        // Guards the loop against passing because it found nothing. A field added to the dialog
        // changes this number.
        QCOMPARE(fields, 10);
        // No two mnemonics alike: each Alt key reaches one part.
        QStringList keys;
        for (const QWidget* w : d->findChildren<QWidget*>()) {
            QString text;
            if (const auto* l = qobject_cast<const QLabel*>(w))
                text = l->text();
            else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
                text = b->text();
            // The letter after the ampersand is the mnemonic, in lower case since Alt+S and Alt+s
            // are one key. A text without one adds nothing.
            const qsizetype amp = text.indexOf('&');
            if (amp >= 0 && amp + 1 < text.size())
                keys << text.mid(amp + 1, 1).toLower();
        }
        // Like the count of fields, this makes sure that there was something to compare, and it
        // moves when a part with a mnemonic is added or taken away. The set in the next check
        // drops duplicates, so equal sizes mean that no letter is used twice.
        QCOMPARE(keys.size(), 21);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        QVERIFY(!d->preview_label()->accessibleName().isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below,
// after the definition.
VELK_TEST(Test_export_dialog)
#include "test_export_dialog.moc"
