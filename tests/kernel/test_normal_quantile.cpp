// The standard normal quantile against values computed to 40 digits by an
// independent root finder on the normal distribution function, at the
// doubles nearest the probabilities named.
#include "velk_test.h"

#include "kernel/normal_quantile.h"

#include <QtTest>
#include <cfloat>
#include <cmath>

class Test_normal_quantile : public QObject {
    Q_OBJECT

private slots:
    void knownValues_data()
    {
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("x");
        QTest::newRow("median") << 0.5 << 0.0;
        QTest::newRow("0.6") << 0.6 << 0.2533471031357997413;
        QTest::newRow("0.3") << 0.3 << -0.524400512708040816;
        QTest::newRow("0.9") << 0.9 << 1.281551565544600593;
        QTest::newRow("0.95") << 0.95 << 1.644853626951472284;
        QTest::newRow("0.975") << 0.975 << 1.959963984540053856;
        QTest::newRow("0.025") << 0.025 << -1.959963984540054212;
        QTest::newRow("0.995") << 0.995 << 2.575829303548900454;
        QTest::newRow("0.999") << 0.999 << 3.090232306167813278;
        QTest::newRow("0.999999") << 0.999999 << 4.753424308817087766;
        QTest::newRow("1 - 1e-11") << 0.99999999999 << 6.706023143414747266;
        QTest::newRow("1e-4") << 1e-4 << -3.719016485455680552;
        QTest::newRow("1e-10") << 1e-10 << -6.361340902404056199;
        QTest::newRow("1e-300") << 1e-300 << -37.04709629936119924;
        QTest::newRow("smallest normal double") << DBL_MIN << -37.51937934714449982;
    }

    void knownValues()
    {
        QFETCH(double, p);
        QFETCH(double, x);
        const double got = VELK::normal_quantile(p);
        QVERIFY2(
            std::fabs(got - x) <= 1e-12 * std::fabs(x) + 1e-300,
            qPrintable(QString("p %1: %2, expected %3").arg(p, 0, 'g', 17).arg(got, 0, 'g', 17).arg(x, 0, 'g', 17)));
    }

    // The halves are mirror images: x(1 − p) = −x(p) wherever 1 − p is
    // exact, and x rises with p.
    void symmetricAndRising()
    {
        double last = -INFINITY;
        for (double p = 1.0 / 1024; p < 1; p += 1.0 / 1024) {
            const double x = VELK::normal_quantile(p);
            QVERIFY2(x == -VELK::normal_quantile(1 - p), qPrintable(QString::number(p)));
            QVERIFY2(x > last, qPrintable(QString::number(p)));
            last = x;
        }
    }

    void outsideTheOpenInterval()
    {
        QCOMPARE(VELK::normal_quantile(0), -INFINITY);
        QCOMPARE(VELK::normal_quantile(-1), -INFINITY);
        QCOMPARE(VELK::normal_quantile(1), INFINITY);
        QCOMPARE(VELK::normal_quantile(2), INFINITY);
        QVERIFY(std::isnan(VELK::normal_quantile(NAN)));
        // The smallest double still gives a finite quantile near −38.47.
        QVERIFY(std::fabs(VELK::normal_quantile(DBL_TRUE_MIN) + 38.4674056171443) < 1e-6);
    }
};

VELK_TEST(Test_normal_quantile)
#include "test_normal_quantile.moc"
