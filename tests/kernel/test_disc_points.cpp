// The random source and the generator of random points in a disc.
#include "velk_test.h"

#include "kernel/cartesian.h"
#include "kernel/disc_point_generator.h"
#include "kernel/random_source.h"

#include <QtTest>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

using K = VELK::Cartesian<double>;
using Point = VELK::Point_2<K>;
using Generator = VELK::Disc_point_generator<K>;

namespace {

// The draws the library must make from the standard generator's state: its
// values brought into 0..32767.
int expected_draw() { return std::rand() % 32768; }

// The point that two draws make, angle first, in the disc of the given radius.
void expected_point(double radius, double& x, double& y)
{
    const double u = expected_draw() / 32768.0;
    const double v = expected_draw() / 32768.0;
    const double angle = 2 * u * 3.141592653589793;
    const double d = std::sqrt(v) * radius;
    x = d * std::cos(angle);
    y = d * std::sin(angle);
}

bool near(double a, double b) { return std::fabs(a - b) <= 1e-15; }

} // namespace

class Test_disc_points : public QObject {
    Q_OBJECT

private slots:
    void sourceSeedsFromTheClock()
    {
        // The seed is the first draw of the sequence the clock's second starts.
        const std::time_t before = std::time(nullptr);
        const VELK::Random_source source;
        const std::time_t after = std::time(nullptr);
        QCOMPARE(source.rand_max_plus_1, 32768.0);
        bool matched = false;
        for (std::time_t t = before; t <= after; ++t) {
            std::srand(static_cast<unsigned>(t));
            matched = matched || source.seed == expected_draw();
        }
        QVERIFY(matched);
    }

    void drawsCoverZeroTo32767()
    {
        VELK::Random_source source;
        std::srand(99);
        int lo = 32767, hi = 0;
        for (int i = 0; i < 1000000; ++i) {
            const int r = source.draw();
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        QCOMPARE(lo, 0);
        QCOMPARE(hi, 32767);
    }

    void pointsFollowTheGeneratorState_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<double>("radius");
        QTest::newRow("unit disc") << 12345u << 1.0;
        QTest::newRow("radius 2.5") << 777u << 2.5;
    }

    void pointsFollowTheGeneratorState()
    {
        QFETCH(unsigned, seed);
        QFETCH(double, radius);
        VELK::Random_source source;

        // The first point takes the first two draws after construction starts;
        // each later one the next two.
        std::srand(seed);
        Generator g(radius, source);
        std::vector<Point> drawn;
        for (int i = 0; i < 200; ++i)
            drawn.push_back(*g++);

        std::srand(seed);
        for (int i = 0; i < 200; ++i) {
            double x, y;
            expected_point(radius, x, y);
            QVERIFY2(near(drawn[i].x(), x) && near(drawn[i].y(), y), qPrintable(QString("point %1").arg(i)));
        }
        // One point ahead: the 201st is the generator's current one.
        double x, y;
        expected_point(radius, x, y);
        QVERIFY(near(g->x(), x) && near(g->y(), y));
    }

    void postIncrementReturnsTheGeneratorAsItWas()
    {
        VELK::Random_source source;
        std::srand(4242);
        Generator g(1.0, source);
        const Point first = *g;
        Generator before = g++;
        QVERIFY((*before).identical(first)); // shares the old point
        QVERIFY(!(*g).identical(first));

        // The copy draws from the same source: its next point is the one after g's.
        const Point second = *g;
        ++before;
        double x, y;
        std::srand(4242);
        for (int skip = 0; skip < 2; ++skip)
            expected_draw();
        expected_point(1.0, x, y);
        QVERIFY(near(second.x(), x) && near(second.y(), y));
        expected_point(1.0, x, y);
        QVERIFY(near(before->x(), x) && near(before->y(), y));
    }

    void originWhenTheDistanceDrawIsZero()
    {
        // Find a seed whose second draw is 0; its first point is the origin.
        unsigned seed = 1;
        for (;; ++seed) {
            std::srand(seed);
            expected_draw();
            if (expected_draw() == 0)
                break;
        }
        VELK::Random_source source;
        std::srand(seed);
        const Generator g(1.0, source);
        QVERIFY(g->x() == 0 && g->y() == 0);
    }

    void pointsLieStrictlyInsideAndFillTheDisc_data()
    {
        QTest::addColumn<double>("radius");
        QTest::newRow("unit disc") << 1.0;
        QTest::newRow("radius 3") << 3.0;
        QTest::newRow("radius 1e-3") << 1e-3;
    }

    void pointsLieStrictlyInsideAndFillTheDisc()
    {
        QFETCH(double, radius);
        VELK::Random_source source;
        std::srand(2024);
        Generator g(radius, source);
        const int n = 100000;
        int inner = 0;
        double farthest = 0;
        for (int i = 0; i < n; ++i, ++g) {
            const double r = std::hypot(g->x(), g->y());
            farthest = std::max(farthest, r);
            inner += r < radius / std::sqrt(2.0);
        }
        QVERIFY2(farthest < radius, qPrintable(QString::number(farthest, 'g', 17)));
        // Uniform over the area: half the points within radius/√2.
        QVERIFY2(std::fabs(inner / double(n) - 0.5) < 0.01, qPrintable(QString::number(inner)));
    }
};

VELK_TEST(Test_disc_points)
#include "test_disc_points.moc"
