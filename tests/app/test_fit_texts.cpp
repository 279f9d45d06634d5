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

        QTest::newRow("empty") << QList<QPointF>{} << "C"
                               << "n = 0: no line"
                               << "Points: 0\nCentroid: –\nAngle: no line\nLine: no line\n"
                                  "Ordinary slope (y on x): –\nλ1: –\nλ2: –\nQuality: –\nResidual RMS: –\n";
        QTest::newRow("one point") << QList<QPointF>{{2, 3}} << "C"
                                   << "n = 1: no line"
                                   << "Points: 1\nCentroid: (2, 3)\nAngle: no line\nLine: no line\n"
                                      "Ordinary slope (y on x): –\nλ1: 0\nλ2: 0\nQuality: –\nResidual RMS: –\n";
        QTest::newRow("vertical") << QList<QPointF>{{1, 0}, {1, 1}, {1, 2}} << "C"
                                  << "n = 3   angle 90.0° ± 0.0°   quality 1.00"
                                  << "Points: 3\nCentroid: (1, 1)\nAngle: 90° ± 0°\nLine: x = 1\n"
                                     "Ordinary slope (y on x): undefined\nλ1: 0.666667\nλ2: 0\nQuality: 1\n"
                                     "Residual RMS: 0\n";
        QTest::newRow("round") << QList<QPointF>{{1, 1}, {3, 1}, {3, 3}, {1, 3}} << "C"
                               << "n = 4   direction undefined   quality 0.00"
                               << "Points: 4\nCentroid: (2, 2)\nAngle: direction undefined\nLine: y = 0·x + 2\n"
                                  "Ordinary slope (y on x): 0\nλ1: 1\nλ2: 1\nQuality: 0\nResidual RMS: 1\n";
        // Values 25/4 and 9/4 along 45°; the standard error
        // √(1/4 · 25·9/16) / (25/4 − 9/4) = 0.46875 rad.
        QTest::newRow("ordinary") << QList<QPointF>{{0, 0}, {4, 1}, {1, 4}, {5, 5}} << "C"
                                  << "n = 4   angle 45.0° ± 26.9°   quality 0.64"
                                  << "Points: 4\nCentroid: (2.5, 2.5)\nAngle: 45° ± 27°\nLine: y = 1·x + 0\n"
                                     "Ordinary slope (y on x): 0.470588\nλ1: 6.25\nλ2: 2.25\nQuality: 0.64\n"
                                     "Residual RMS: 1.5\n";
        // Covariance (2, −1, 0.921875): computed on its own, the values
        // are 2.59698 and 0.324897 along −30.8363°.
        QTest::newRow("ordinary, falling, in German")
            << QList<QPointF>{{0, 1.5}, {2, 0.5}, {4, -0.5}, {2, 2}} << "de_DE"
            << "n = 4   angle -30,8° ± 11,6°   quality 0,87"
            << "Points: 4\nCentroid: (2; 0,875)\nAngle: -30,8363° ± 11,5818°\nLine: y = -0,596978·x + 2,06896\n"
               "Ordinary slope (y on x): -0,5\nλ1: 2,59698\nλ2: 0,324897\nQuality: 0,874894\n"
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
    // to the angle's decimals but never to a round number it is not, a
    // quality of 1 only when it is 1, and no negative zero.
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

        QTest::newRow("English: no grouping")
            << "en_US" << 42300.0 << 38.6 << 1.91529 << 0.5 << "n = 1000000   angle 38.6° ± 1.9°   quality 0.50"
            << "(42300, 19.6777)"
            << "38.6° ± 1.9°"
            << "0.5";
        QTest::newRow("C") << "C" << 42300.0 << 38.6 << 1.91529 << 0.5
                           << "n = 1000000   angle 38.6° ± 1.9°   quality 0.50"
                           << "(42300, 19.6777)"
                           << "38.6° ± 1.9°"
                           << "0.5";
        QTest::newRow("German: decimal comma, pair by ;")
            << "de_DE" << 42300.5 << 38.6 << 1.91529 << 0.5 << "n = 1000000   angle 38,6° ± 1,9°   quality 0,50"
            << "(42300,5; 19,6777)"
            << "38,6° ± 1,9°"
            << "0,5";
        QTest::newRow("French: no spaces in numbers")
            << "fr_FR" << 42300.5 << 38.6 << 1.91529 << 0.5 << "n = 1000000   angle 38,6° ± 1,9°   quality 0,50"
            << "(42300,5; 19,6777)"
            << "38,6° ± 1,9°"
            << "0,5";
        QTest::newRow("angle rounding to zero")
            << "C" << 1.0 << -0.04 << 0.3 << 0.5 << "n = 1000000   angle 0.0° ± 0.3°   quality 0.50"
            << "(1, 19.6777)"
            << "-0.04° ± 0.30°"
            << "0.5";
        QTest::newRow("German angle rounding to zero")
            << "de_DE" << 1.0 << -0.04 << 0.3 << 0.5 << "n = 1000000   angle 0,0° ± 0,3°   quality 0,50"
            << "(1; 19,6777)"
            << "-0,04° ± 0,30°"
            << "0,5";
        QTest::newRow("small error") << "C" << 1.0 << 24.13702 << 0.014 << 0.5
                                     << "n = 1000000   angle 24.137° ± 0.014°   quality 0.50"
                                     << "(1, 19.6777)"
                                     << "24.137° ± 0.014°"
                                     << "0.5";
        QTest::newRow("error smaller than the panel's digits")
            << "C" << 1.0 << 38.6 << 0.0123 << 0.5 << "n = 1000000   angle 38.600° ± 0.012°   quality 0.50"
            << "(1, 19.6777)"
            << "38.600° ± 0.012°"
            << "0.5";
        QTest::newRow("quality just under 1")
            << "C" << 1.0 << 10.0 << 0.5 << 0.9956 << "n = 1000000   angle 10.0° ± 0.5°   quality 0.996"
            << "(1, 19.6777)"
            << "10.00° ± 0.50°"
            << "0.9956";
        QTest::newRow("quality closer still")
            << "C" << 1.0 << 10.0 << 0.5 << 0.99999996 << "n = 1000000   angle 10.0° ± 0.5°   quality 0.99999996"
            << "(1, 19.6777)"
            << "10.00° ± 0.50°"
            << "0.99999996";
        QTest::newRow("quality 1") << "C" << 1.0 << 10.0 << 0.0 << 1.0
                                   << "n = 1000000   angle 10.0° ± 0.0°   quality 1.00"
                                   << "(1, 19.6777)"
                                   << "10° ± 0°"
                                   << "1";
        QTest::newRow("small quality") << "C" << 1.0 << 10.0 << 0.5 << 0.0123
                                       << "n = 1000000   direction undefined   quality 0.012"
                                       << "(1, 19.6777)"
                                       << "direction undefined"
                                       << "0.0123";
        QTest::newRow("quality under a tenth")
            << "C" << 1.0 << 10.0 << 0.5 << 0.05 << "n = 1000000   angle 10.0° ± 0.5°   quality 0.050"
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
        s.line = VELK::Line_2<Rep>(0, 1, -19.6777);
        const QLocale l(locale);
        QCOMPARE(fit_summary_text(s, l), summary);
        QMap<QString, QString> rows;
        for (const Fit_panel_row& row : fit_panel_rows(s, QString(), l))
            rows[row.label] = row.value;
        QCOMPARE(rows["Points"], QStringLiteral("1000000"));
        QCOMPARE(rows["Centroid"], centroid);
        QCOMPARE(rows["Angle"], angle_row);
        QCOMPARE(rows["Quality"], quality_row);
        for (const QString& text : rows) {
            QVERIFY2(!text.contains(QChar(0x202f)) && !text.contains(QChar(0xa0)), qPrintable(text));
            QVERIFY2(!text.contains(QRegularExpression("-0([.,]0*)?(?![.,0-9])")), qPrintable(text));
        }
    }

    // A round cloud's direction means nothing from λ2 = 0.98·λ1 on.
    void roundness_data()
    {
        QTest::addColumn<double>("across");
        QTest::addColumn<bool>("undefined");
        QTest::newRow("0.97") << 0.97 << false;
        QTest::newRow("0.98") << 0.98 << true;
        QTest::newRow("1") << 1.0 << true;
    }

    void roundness()
    {
        QFETCH(double, across);
        QFETCH(bool, undefined);
        Fit_stats s;
        s.n = 100;
        s.l1 = 1;
        s.l2 = across;
        QCOMPARE(direction_undefined(s), undefined);
        QCOMPARE(fit_summary_text(s, QLocale::c()).contains("direction undefined"), undefined);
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
        QCOMPARE(direction_undefined(s), round);
        QCOMPARE(fit_summary_text(s, QLocale::c()).contains("direction undefined"), round);
        for (const Fit_panel_row& row : fit_panel_rows(s, QString(), QLocale::c()))
            if (row.label.startsWith(QStringLiteral("λ")))
                QCOMPARE(row.value, QStringLiteral("out of range"));
    }
};

VELK_TEST(Test_fit_texts)
#include "test_fit_texts.moc"
