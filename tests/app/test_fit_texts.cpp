// The fit in words and numbers: the status bar's summary and the fit
// panel's rows for each kind of point set, in several locales.
#include "fit_view_fixtures.h"
#include "velk_test.h"

#include "app/fit_summary.h"
#include "app/settings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <vector>

using namespace app_test;
using namespace fit_view_test;

class Test_fit_texts : public QObject {
    Q_OBJECT

private slots:
    // The overlays' states are kept between windows: every test starts
    // with none kept.
    void init()
    {
        reset_shared_state();
        reset_settings();
    }
    void cleanup() { reset_settings(); }

    // The status bar's summary and the panel's rows, as text, for each kind
    // of set.
    void texts_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("panel");

        // Rows from "Standard error" to "Sample xx, xy, yy (n − 1)" where
        // a set has none of them.
        const QString no_numbers = "Standard error: –\nAngle interval (95 %): –\nIsotropy test p: –\n";
        QTest::newRow("empty") << QList<QPointF>{} << "C"
                               << "n = 0: no line"
                               << "Points: 0\nCentroid: –\nAngle: no line\n" + no_numbers
                                      + "Line: no line\nOrdinary slope (y on x): –\nλ1: –\nλ1 interval (95 %): –\n"
                                        "λ2: –\nλ2 interval (95 %): –\nλ2/λ1: –\nλ2/λ1 interval (95 %): –\n"
                                        "Spreads divided by: –\nSample xx, xy, yy (n − 1): –\nQuality: –\n"
                                        "Residual RMS: –\n";
        QTest::newRow("one point") << QList<QPointF>{{2, 3}} << "C"
                                   << "n = 1: no line"
                                   << "Points: 1\nCentroid: (2, 3)\nAngle: no line\n" + no_numbers
                                          + "Line: no line\nOrdinary slope (y on x): –\nλ1: 0\n"
                                            "λ1 interval (95 %): –\nλ2: 0\nλ2 interval (95 %): –\nλ2/λ1: –\n"
                                            "λ2/λ1 interval (95 %): –\nSpreads divided by: n\n"
                                            "Sample xx, xy, yy (n − 1): –\nQuality: –\nResidual RMS: –\n";
        // The line through them, without a test or an interval.
        QTest::newRow("two points") << QList<QPointF>{{0, 0}, {2, 1}} << "C"
                                    << "n = 2   angle 26.6°   quality 1.00"
                                    << "Points: 2\nCentroid: (1, 0.5)\nAngle: 26.5651°\n" + no_numbers
                                           + "Line: y = 0.5·x + 0\nOrdinary slope (y on x): 0.5\nλ1: 1.25\n"
                                             "λ1 interval (95 %): –\nλ2: 0\nλ2 interval (95 %): –\nλ2/λ1: –\n"
                                             "λ2/λ1 interval (95 %): –\nSpreads divided by: n\n"
                                             "Sample xx, xy, yy (n − 1): 2, 1, 0.5\nQuality: 1\nResidual RMS: 0\n";
        QTest::newRow("equal points") << QList<QPointF>{{1, 1}, {1, 1}, {1, 1}} << "C"
                                      << "n = 3   no direction   quality 0.00"
                                      << "Points: 3\nCentroid: (1, 1)\nAngle: no direction: the points are equal\n"
                                             + no_numbers
                                             + "Line: y = 0·x + 1\nOrdinary slope (y on x): undefined\nλ1: 0\n"
                                               "λ1 interval (95 %): –\nλ2: 0\nλ2 interval (95 %): –\nλ2/λ1: –\n"
                                               "λ2/λ1 interval (95 %): –\nSpreads divided by: n\n"
                                               "Sample xx, xy, yy (n − 1): 0, 0, 0\nQuality: 0\nResidual RMS: 0\n";
        // Points on a line: W = 0, p = 0, an interval of the angle alone.
        QTest::newRow("vertical") << QList<QPointF>{{1, 0}, {1, 1}, {1, 2}} << "C"
                                  << "n = 3   angle 90.0° (95 % 90.0° … 90.0°)   quality 1.00"
                                  << "Points: 3\nCentroid: (1, 1)\nAngle: 90°\nStandard error: 0°\n"
                                     "Angle interval (95 %): 90° … 90°\nIsotropy test p: 0\nLine: x = 1\n"
                                     "Ordinary slope (y on x): undefined\nλ1: 0.666667\n"
                                     "λ1 interval (95 %): 0.093909 … 4.73271\nλ2: 0\nλ2 interval (95 %): –\n"
                                     "λ2/λ1: 0\nλ2/λ1 interval (95 %): –\nSpreads divided by: n\n"
                                     "Sample xx, xy, yy (n − 1): 0, 0, 1\nQuality: 1\nResidual RMS: 0\n";
        // The square's corners: W = 1, p = 1; the line is drawn as ever,
        // its direction chance.
        QTest::newRow("round") << QList<QPointF>{{1, 1}, {3, 1}, {3, 3}, {1, 3}} << "C"
                               << "n = 4   no preferred direction (p = 1)   quality 0.00"
                               << "Points: 4\nCentroid: (2, 2)\n"
                                  "Angle: no preferred direction (p = 1): the line's direction is chance\n"
                                  "Standard error: –\nAngle interval (95 %): any\nIsotropy test p: 1\n"
                                  "Line: y = 0·x + 2\nOrdinary slope (y on x): 0\nλ1: 1\n"
                                  "λ1 interval (95 %): 0.201835 … 4.95454\nλ2: 1\n"
                                  "λ2 interval (95 %): 0.201835 … 4.95454\nλ2/λ1: 1\n"
                                  "λ2/λ1 interval (95 %): 0.10402 … 1\nSpreads divided by: n\n"
                                  "Sample xx, xy, yy (n − 1): 1.33333, 0, 1.33333\nQuality: 0\nResidual RMS: 1\n";
        // Values 25/4 and 9/4 along 45°: W = 4·(9/25)/(34/25)² = 0.7785,
        // p = W at n = 4, far from rejected.
        QTest::newRow("ordinary") << QList<QPointF>{{0, 0}, {4, 1}, {1, 4}, {5, 5}} << "C"
                                  << "n = 4   no preferred direction (p = 0.78)   quality 0.64"
                                  << "Points: 4\nCentroid: (2.5, 2.5)\n"
                                     "Angle: no preferred direction (p = 0.78): the line's direction is chance\n"
                                     "Standard error: –\nAngle interval (95 %): any\nIsotropy test p: 0.779\n"
                                     "Line: y = 1·x + 0\nOrdinary slope (y on x): 0.470588\nλ1: 6.25\n"
                                     "λ1 interval (95 %): 1.26147 … 30.9659\nλ2: 2.25\n"
                                     "λ2 interval (95 %): 0.454129 … 11.1477\nλ2/λ1: 0.36\n"
                                     "λ2/λ1 interval (95 %): 0.0374472 … 1\nSpreads divided by: n\n"
                                     "Sample xx, xy, yy (n − 1): 5.66667, 2.66667, 5.66667\nQuality: 0.64\n"
                                     "Residual RMS: 1.5\n";
        // Worked out on its own (in double precision, the normal quantile
        // 1.959964): λ 2.927234 and 0.018599 along 3.455614°, W = 0.0250956,
        // p = W² = 0.00062979, the standard error 1.876440°, the interval
        // ± arcsin(1.959964 · 0.0327501 rad) = ± 3.680284°; the spreads'
        // intervals l·e^(∓1.959964·√(2/5)) and the ratio's with √(4/5).
        QTest::newRow("elongated")
            << QList<QPointF>{{0, 0}, {1, 0.2}, {2, -0.1}, {3, 0.3}, {4, 0.1}, {5, 0.4}} << "C"
            << "n = 6   angle 3.5° (95 % -0.2° … 7.1°)   quality 0.99"
            << "Points: 6\nCentroid: (2.5, 0.15)\nAngle: 3.45561°\nStandard error: 1.87644°\n"
               "Angle interval (95 %): -0.22467° … 7.13590°\nIsotropy test p: 0.00063\n"
               "Line: y = 0.0603851·x - 0.000962673\nOrdinary slope (y on x): 0.06\nλ1: 2.92723\n"
               "λ1 interval (95 %): 0.847443 … 10.1112\nλ2: 0.0185993\n"
               "λ2 interval (95 %): 0.00538454 … 0.0642456\nλ2/λ1: 0.00635388\n"
               "λ2/λ1 interval (95 %): 0.00110078 … 0.0366755\nSpreads divided by: n\n"
               "Sample xx, xy, yy (n − 1): 3.5, 0.21, 0.035\nQuality: 0.993646\nResidual RMS: 0.136379\n";
        // Covariance (2, −1, 0.921875): computed on its own, the values
        // are 2.59698 and 0.324897 along −30.8363°; p = W = 0.395.
        QTest::newRow("ordinary, falling, in German")
            << QList<QPointF>{{0, 1.5}, {2, 0.5}, {4, -0.5}, {2, 2}} << "de_DE"
            << "n = 4   no preferred direction (p = 0,4)   quality 0,87"
            << "Points: 4\nCentroid: (2; 0,875)\n"
               "Angle: no preferred direction (p = 0,4): the line's direction is chance\n"
               "Standard error: –\nAngle interval (95 %): any\nIsotropy test p: 0,395\n"
               "Line: y = -0,596978·x + 2,06896\nOrdinary slope (y on x): -0,5\nλ1: 2,59698\n"
               "λ1 interval (95 %): 0,524162 … 12,8668\nλ2: 0,324897\n"
               "λ2 interval (95 %): 0,0655756 … 1,60971\nλ2/λ1: 0,125106\n"
               "λ2/λ1 interval (95 %): 0,0130135 … 1\nSpreads divided by: n\n"
               "Sample xx, xy, yy (n − 1): 2,66667; -1,33333; 1,22917\nQuality: 0,874894\n"
               "Residual RMS: 0,569997\n";
    }

    void texts()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QString, locale);
        QFETCH(QString, summary);
        QFETCH(QString, panel);
        const Fit_stats s = statistics_of(points);
        const QLocale l(locale);
        QCOMPARE(fit_summary_text(s, l), summary);
        QCOMPARE(fit_panel_text(fit_panel_rows(s, QString(), l)), panel);
    }

    // The numbers in several locales: no group separator anywhere, a pair
    // parted by "; " where the decimal mark is a comma, the error rounded
    // to the angle's decimals but never to a round number it is not, an
    // interval's ends shown apart, a quality of 1 only when it is 1, and no
    // negative zero. A million points: every one of these sets is far from
    // round enough for the test to leave its direction to chance.
    void numbers_in_locales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("error");
        QTest::addColumn<double>("quality");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("centroid");
        QTest::addColumn<QString>("angle_row");
        QTest::addColumn<QString>("quality_row");

        QTest::newRow("English: no grouping") << "en_US" << 42300.0 << 38.6 << 1.91529 << 0.5
                                              << "n = 1000000   angle 38.6° (95 % 34.8° … 42.4°)   quality 0.50"
                                              << "(42300, 19.6777)"
                                              << "38.6° ± 1.9°"
                                              << "0.5";
        QTest::newRow("C") << "C" << 42300.0 << 38.6 << 1.91529 << 0.5
                           << "n = 1000000   angle 38.6° (95 % 34.8° … 42.4°)   quality 0.50"
                           << "(42300, 19.6777)"
                           << "38.6° ± 1.9°"
                           << "0.5";
        QTest::newRow("German: decimal comma, pair by ;")
            << "de_DE" << 42300.5 << 38.6 << 1.91529 << 0.5
            << "n = 1000000   angle 38,6° (95 % 34,8° … 42,4°)   quality 0,50"
            << "(42300,5; 19,6777)"
            << "38,6° ± 1,9°"
            << "0,5";
        QTest::newRow("French: no spaces in numbers") << "fr_FR" << 42300.5 << 38.6 << 1.91529 << 0.5
                                                      << "n = 1000000   angle 38,6° (95 % 34,8° … 42,4°)   quality 0,50"
                                                      << "(42300,5; 19,6777)"
                                                      << "38,6° ± 1,9°"
                                                      << "0,5";
        QTest::newRow("angle rounding to zero")
            << "C" << 1.0 << -0.04 << 0.3 << 0.5 << "n = 1000000   angle 0.0° (95 % -0.6° … 0.5°)   quality 0.50"
            << "(1, 19.6777)"
            << "-0.04° ± 0.30°"
            << "0.5";
        QTest::newRow("German angle rounding to zero")
            << "de_DE" << 1.0 << -0.04 << 0.3 << 0.5 << "n = 1000000   angle 0,0° (95 % -0,6° … 0,5°)   quality 0,50"
            << "(1; 19,6777)"
            << "-0,04° ± 0,30°"
            << "0,5";
        QTest::newRow("small error") << "C" << 1.0 << 24.13702 << 0.014 << 0.5
                                     << "n = 1000000   angle 24.137° (95 % 24.110° … 24.164°)   quality 0.50"
                                     << "(1, 19.6777)"
                                     << "24.137° ± 0.014°"
                                     << "0.5";
        QTest::newRow("error smaller than the panel's digits")
            << "C" << 1.0 << 38.6 << 0.0123 << 0.5
            << "n = 1000000   angle 38.600° (95 % 38.576° … 38.624°)   quality 0.50"
            << "(1, 19.6777)"
            << "38.600° ± 0.012°"
            << "0.5";
        QTest::newRow("quality just under 1")
            << "C" << 1.0 << 10.0 << 0.5 << 0.9956 << "n = 1000000   angle 10.0° (95 % 9.0° … 11.0°)   quality 0.996"
            << "(1, 19.6777)"
            << "10.00° ± 0.50°"
            << "0.9956";
        QTest::newRow("quality closer still") << "C" << 1.0 << 10.0 << 0.5 << 0.99999996
                                              << "n = 1000000   angle 10.0° (95 % 9.0° … 11.0°)   quality 0.99999996"
                                              << "(1, 19.6777)"
                                              << "10.00° ± 0.50°"
                                              << "0.99999996";
        QTest::newRow("quality 1") << "C" << 1.0 << 10.0 << 0.0 << 1.0
                                   << "n = 1000000   angle 10.0° (95 % 10.0° … 10.0°)   quality 1.00"
                                   << "(1, 19.6777)"
                                   << "10° ± 0°"
                                   << "1";
        // Nearly round, but a million points: the test rejects.
        QTest::newRow("small quality") << "C" << 1.0 << 10.0 << 0.5 << 0.0123
                                       << "n = 1000000   angle 10.0° (95 % 9.0° … 11.0°)   quality 0.012"
                                       << "(1, 19.6777)"
                                       << "10.00° ± 0.50°"
                                       << "0.0123";
        QTest::newRow("quality under a tenth")
            << "C" << 1.0 << 10.0 << 0.5 << 0.05 << "n = 1000000   angle 10.0° (95 % 9.0° … 11.0°)   quality 0.050"
            << "(1, 19.6777)"
            << "10.00° ± 0.50°"
            << "0.05";
    }

    void numbers_in_locales()
    {
        QFETCH(QString, locale);
        QFETCH(double, cx);
        QFETCH(double, angle);
        QFETCH(double, error);
        QFETCH(double, quality);
        QFETCH(QString, summary);
        QFETCH(QString, centroid);
        QFETCH(QString, angle_row);
        QFETCH(QString, quality_row);
        Fit_stats s;
        s.n = 1000000;
        s.centroid = Point(cx, 19.6777);
        s.l1 = 1;
        s.l2 = 1 - quality;
        s.quality = quality;
        s.angle_degrees = angle;
        s.angle_stderr_degrees = error;
        s.angle_stderr_radians = error * 3.14159265358979323846 / 180;
        s.line = VELK::Line_2<Rep>(0, 1, -19.6777);
        const QLocale l(locale);
        QCOMPARE(fit_summary_text(s, l), summary);
        QMap<QString, QString> rows;
        for (const Fit_panel_row& row : fit_panel_rows(s, QString(), l))
            rows[row.label] = row.value;
        QCOMPARE(rows["Points"], QStringLiteral("1000000"));
        QCOMPARE(rows["Centroid"], centroid);
        // The standard error to the angle's decimals, in a row of its own.
        QCOMPARE(rows["Angle"] + " ± " + rows["Standard error"], angle_row);
        QCOMPARE(rows["Quality"], quality_row);
        for (const QString& text : rows) {
            QVERIFY2(!text.contains(QChar(0x202f)) && !text.contains(QChar(0xa0)), qPrintable(text));
            QVERIFY2(!text.contains(QRegularExpression("-0([.,]0*)?(?![.,0-9])")), qPrintable(text));
        }
    }

    // The direction is determined when the isotropy test rejects at the
    // level: p = W^((n − 2)/2) below alpha. At n = 100 and λ2/λ1 = r,
    // W = 4r/(1 + r)², so p = 0.1 falls at r = 0.6471, p = 0.05 at r = 0.6083
    // and p = 0.01 at r = 0.5391 (worked out on their own); each side of both, at the two
    // levels, in the status bar and the panel alike.
    void determined_by_the_test_data()
    {
        QTest::addColumn<double>("across");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<bool>("determined");
        QTest::newRow("0.60 at 5 %") << 0.60 << 0.05 << true;
        QTest::newRow("0.62 at 5 %") << 0.62 << 0.05 << false;
        QTest::newRow("0.97 at 5 %, beyond the old 0.98 rule") << 0.97 << 0.05 << false;
        QTest::newRow("0.53 at 1 %") << 0.53 << 0.01 << true;
        QTest::newRow("0.55 at 1 %") << 0.55 << 0.01 << false;
        QTest::newRow("0.64 at 10 %") << 0.64 << 0.10 << true;
        QTest::newRow("0.66 at 10 %") << 0.66 << 0.10 << false;
        QTest::newRow("1 at 10 %") << 1.0 << 0.10 << false;
    }

    void determined_by_the_test()
    {
        QFETCH(double, across);
        QFETCH(double, alpha);
        QFETCH(bool, determined);
        Fit_stats s;
        s.n = 100;
        s.l1 = 1;
        s.l2 = across;
        s.quality = 1 - across;
        if (across < 1) {
            s.angle_stderr_radians = std::sqrt(across / 100) / (1 - across);
            s.angle_stderr_degrees = *s.angle_stderr_radians * 180 / 3.14159265358979323846;
        }
        const QString summary = fit_summary_text(s, QLocale::c(), alpha);
        QCOMPARE(summary.contains("no preferred direction (p = "), !determined);
        const QString level = alpha == 0.01 ? "99 %" : alpha == 0.05 ? "95 %" : "90 %";
        QCOMPARE(summary.contains("angle 0.0° (" + level + " "), determined);
        QVERIFY2(!summary.contains("±"), qPrintable(summary));
        Fit_readout readout;
        readout.alpha = alpha;
        QMap<QString, QString> rows;
        for (const Fit_panel_row& row : fit_panel_rows(s, readout, QLocale::c()))
            rows[row.label] = row.value;
        QCOMPARE(rows["Angle"].startsWith("no preferred direction"), !determined);
        QCOMPARE(rows["Angle interval (" + level + ")"] == "any", !determined);
        QCOMPARE(rows["Standard error"] == "–", !determined);
    }

    // The p-value shown keeps its side of alpha: 0.0496 is not "0.05".
    void p_keeps_its_side_of_alpha_data()
    {
        QTest::addColumn<double>("across");
        QTest::addColumn<QString>("p");
        // At n = 4, p = W: W = 0.0496 and 0.0504 from r of their own.
        QTest::newRow("just below") << 0.0127174 << "0.0496";
        QTest::newRow("just above") << 0.0129279 << "0.0504";
    }

    void p_keeps_its_side_of_alpha()
    {
        QFETCH(double, across);
        QFETCH(QString, p);
        Fit_stats s;
        s.n = 4;
        s.l1 = 1;
        s.l2 = across;
        s.quality = 1 - across;
        s.angle_stderr_radians = std::sqrt(across / 4) / (1 - across);
        s.angle_stderr_degrees = *s.angle_stderr_radians * 180 / 3.14159265358979323846;
        QMap<QString, QString> rows;
        for (const Fit_panel_row& row : fit_panel_rows(s, QString(), QLocale::c()))
            rows[row.label] = row.value;
        QVERIFY2(rows["Isotropy test p"].startsWith(p), qPrintable(rows["Isotropy test p"]));
    }

    // A p too small for any double (a million points of ratio 1/2: W^499999
    // = e^−58891) is not shown as 0, which only points on a line have.
    void p_below_the_doubles()
    {
        Fit_stats s;
        s.n = 1000000;
        s.l1 = 1;
        s.l2 = 0.5;
        s.quality = 0.5;
        s.angle_stderr_radians = std::sqrt(0.5 / 1e6) / 0.5;
        QMap<QString, QString> rows;
        for (const Fit_panel_row& row : fit_panel_rows(s, QString(), QLocale::c()))
            rows[row.label] = row.value;
        QCOMPARE(rows["Isotropy test p"], QStringLiteral("< 5e-324"));
        s.l2 = 0;
        s.quality = 1;
        s.angle_stderr_radians = 0;
        for (const Fit_panel_row& row : fit_panel_rows(s, QString(), QLocale::c()))
            rows[row.label] = row.value;
        QCOMPARE(rows["Isotropy test p"], QStringLiteral("0"));
    }

    // A bootstrap's rows: its interval to the angle's digits, how many
    // replicates had a direction of how many drawn, and the seed in full.
    void bootstrap_rows_data()
    {
        QTest::addColumn<std::size_t>("replicates");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("all") << std::size_t(999) << "-0.32000° … 7.20000°"
                             << "999 replicates, seed 18446744073709551615";
        QTest::newRow("some without a direction") << std::size_t(997) << "-0.32000° … 7.20000°"
                                                  << "997 of 999 replicates, seed 18446744073709551615";
        QTest::newRow("none with a direction") << std::size_t(0) << "none: no replicate has a direction"
                                               << "0 of 999 replicates, seed 18446744073709551615";
    }

    void bootstrap_rows()
    {
        QFETCH(std::size_t, replicates);
        QFETCH(QString, interval);
        QFETCH(QString, drawn);
        const Fit_stats s = statistics_of({{0, 0}, {1, 0.2}, {2, -0.1}, {3, 0.3}, {4, 0.1}, {5, 0.4}});
        Fit_readout readout;
        readout.bootstrap = Fit_bootstrap{{-0.32, 7.2, replicates, 18446744073709551615ull, 0.95}, 999};
        if (replicates == 0)
            readout.bootstrap->interval.lo_degrees = readout.bootstrap->interval.hi_degrees = std::nan("");
        // Below the angle's interval and its test, in sight with them.
        const QList<Fit_panel_row> rows = fit_panel_rows(s, readout, QLocale::c());
        QCOMPARE(rows[5].label, QStringLiteral("Isotropy test p"));
        QCOMPARE(rows[6].label, QStringLiteral("Bootstrap interval (95 %)"));
        QCOMPARE(rows[6].value, interval);
        QCOMPARE(rows[7].label, QStringLiteral("Bootstrap"));
        QCOMPARE(rows[7].value, drawn);
        QCOMPARE(rows[8].label, QStringLiteral("Line"));
        // Not shown for a direction the test leaves to chance.
        const Fit_stats round = statistics_of({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
        for (const Fit_panel_row& row : fit_panel_rows(round, readout, QLocale::c()))
            QVERIFY(!row.label.startsWith("Bootstrap"));
    }

    // Clouds whose spreads no double holds (λ NaN): the same rule, read
    // from the quality, and the panel says the spreads are out of range.
    void roundness_beyond_the_doubles_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("round");
        QTest::newRow("round at 1e155") << 1e155 << true;
        QTest::newRow("elongated at 1e155") << 1e155 << false;
        QTest::newRow("round at 1e-300") << 1e-300 << true;
        QTest::newRow("elongated at 1e-300") << 1e-300 << false;
    }

    void roundness_beyond_the_doubles()
    {
        QFETCH(double, scale);
        QFETCH(bool, round);
        const double across = round ? 1 : 0.25;
        std::vector<VELK::Point_2<Rep>> points;
        for (int i = 0; i < 8; ++i) {
            const double t = i * 3.14159265358979323846 / 4;
            points.emplace_back(scale * std::cos(t), scale * across * std::sin(t));
        }
        const Fit_stats s = VELK::fit_statistics_2(points.cbegin(), points.cend());
        QVERIFY(std::isnan(s.l1));
        // Eight points of an ellipse with axes 1 and 0.25: r = 1/16,
        // W = 4r/(1 + r)² = 0.2215, p = W³ = 0.0109.
        QCOMPARE(VELK::direction_verdict(s).determined(), !round);
        QCOMPARE(fit_summary_text(s, QLocale::c()).contains("no preferred direction"), round);
        for (const Fit_panel_row& row : fit_panel_rows(s, QString(), QLocale::c()))
            if (row.label == QStringLiteral("λ1") || row.label == QStringLiteral("λ2"))
                QCOMPARE(row.value, QStringLiteral("out of range"));
    }
};

VELK_TEST(Test_fit_texts)
#include "test_fit_texts.moc"
