// The bootstrap of the line's angle: its generator's fixed stream, the same
// angles for the same seed however the replicates are shared among threads,
// the percentile interval's places and its centring on θ̂ modulo 180°.
#include "fit_reference.h"
#include "velk_test.h"

#include "kernel/bootstrap_angle.h"
#include "kernel/direction_test.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace velk_test;

namespace {

constexpr double pi = 3.141592653589793238462643383279502884;

Points normal_cloud(int n, double angle_degrees, double ratio, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal;
    const double c = std::cos(angle_degrees * pi / 180), s = std::sin(angle_degrees * pi / 180);
    Points points;
    for (int i = 0; i < n; ++i) {
        const double u = normal(rng), v = std::sqrt(ratio) * normal(rng);
        points.emplace_back(1 + c * u - s * v, 2 + s * u + c * v);
    }
    return points;
}

std::vector<double> angles(const Points& points, std::uint64_t seed, std::size_t replicates, unsigned threads = 1)
{
    return VELK::bootstrap_angles_on_threads(points.begin(), points.size(), seed, replicates, threads);
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

class Test_bootstrap_angle : public QObject {
    Q_OBJECT

private slots:
    // The generator's output is fixed by its definition: SplitMix64's
    // published values for the seeds 0 and 1234567. A change of it would
    // change every interval a user has written down with its seed.
    void generatorStream()
    {
        VELK::Splitmix64 zero(0);
        QCOMPARE(zero.next(), 0xe220a8397b1dcdafull);
        QCOMPARE(zero.next(), 0x6e789e6aa1b965f4ull);
        VELK::Splitmix64 other(1234567);
        QCOMPARE(other.next(), 6457827717110365317ull);
        QCOMPARE(other.next(), 3203168211198807973ull);
    }

    // Indices below n are uniform: a chi-square over 10 values of 100,000
    // draws stays below 27.88, its 0.1 % point for 9 degrees of freedom;
    // one value is always 0, and the largest n still gives indices below it.
    void indicesUniform()
    {
        VELK::Splitmix64 g(99);
        const int draws = 100000;
        int count[10] = {};
        for (int i = 0; i < draws; ++i)
            ++count[g.below(10)];
        double chi2 = 0;
        for (int c : count)
            chi2 += (c - draws / 10.0) * (c - draws / 10.0) / (draws / 10.0);
        qInfo("chi-square of 100000 indices below 10: %.2f (limit 27.88)", chi2);
        QVERIFY(chi2 < 27.88);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(g.below(1), 0ull);
        const std::uint64_t large = (std::uint64_t(1) << 63) + 12345;
        for (int i = 0; i < 100; ++i)
            QVERIFY(g.below(large) < large);
    }

    // Any split of the replicates, and any number of threads, gives the
    // same angles to the bit; another seed gives others.
    void anySplitSameAngles()
    {
        const Points points = normal_cloud(120, 25, 0.2, 5);
        const std::size_t replicates = 61;
        const std::vector<double> one = angles(points, 42, replicates);
        for (unsigned threads : {2u, 3u, 8u, 100u})
            QVERIFY2(same_bits(one, angles(points, 42, replicates, threads)), qPrintable(QString::number(threads)));
        std::vector<double> pieces(replicates);
        for (std::size_t b = 0; b < replicates; b += 7)
            VELK::bootstrap_angles(points.begin(), points.size(), 42, b, std::min(b + 7, replicates),
                                   pieces.data() + b);
        QVERIFY(same_bits(one, pieces));
        QVERIFY(!same_bits(one, angles(points, 43, replicates)));
    }

    // For the same seed the same interval, to the bit; it holds θ̂, is
    // centred on it modulo 180° (a steep line's replicates fall on both
    // sides of ±90°), and has about the width of θ̂ ± arcsin(z·s): the
    // percentiles of 999 replicates are within about 4 % of their own
    // value, the bootstrap's spread and the formula's differ by more for
    // one sample of 200, so 25 % is allowed.
    void intervalHoldsTheEstimate_data()
    {
        QTest::addColumn<double>("angle");
        QTest::newRow("30 degrees") << 30.0;
        QTest::newRow("steep, across 90") << 87.0;
        QTest::newRow("steep, across -90") << 88.0;
        QTest::newRow("horizontal") << 0.0;
    }

    void intervalHoldsTheEstimate()
    {
        QFETCH(double, angle);
        const Points points = normal_cloud(200, angle, 0.1, 17);
        const auto s = VELK::fit_statistics_2(points.begin(), points.end());
        const VELK::Direction_verdict v = VELK::direction_verdict(s);
        QVERIFY(v.determined());
        const std::uint64_t seed = 0x5eed;
        const VELK::Bootstrap_interval b =
            VELK::bootstrap_interval(angles(points, seed, 999, 4), s.angle_degrees, seed, 0.95);
        const VELK::Bootstrap_interval again =
            VELK::bootstrap_interval(angles(points, seed, 999, 3), s.angle_degrees, seed, 0.95);
        QCOMPARE(b.lo_degrees, again.lo_degrees);
        QCOMPARE(b.hi_degrees, again.hi_degrees);
        QCOMPARE(b.replicates, std::size_t(999));
        QCOMPARE(b.seed, seed);
        QCOMPARE(b.level, 0.95);
        const double formula = (v.angle->hi_degrees - v.angle->lo_degrees) / 2;
        const double width = (b.hi_degrees - b.lo_degrees) / 2;
        qInfo("angle %.2f: bootstrap %.3f … %.3f, formula %.3f … %.3f", double(s.angle_degrees), b.lo_degrees,
              b.hi_degrees, v.angle->lo_degrees, v.angle->hi_degrees);
        QVERIFY(b.lo_degrees < s.angle_degrees && s.angle_degrees < b.hi_degrees);
        QVERIFY(b.hi_degrees - b.lo_degrees < 30);
        QVERIFY2(std::fabs(width / formula - 1) < 0.25, qPrintable(QString("%1 against %2").arg(width).arg(formula)));
    }

    // The percentiles at places (m + 1)·q, interpolated; differences taken
    // into (−90, 90] about θ̂; replicates without a direction left out.
    void percentiles_data()
    {
        QTest::addColumn<std::vector<double>>("angles");
        QTest::addColumn<double>("angleHat");
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<int>("replicates");
        std::vector<double> hundredths;
        for (int k = 1; k <= 999; ++k)
            hundredths.push_back(k * 0.01);
        QTest::newRow("999 at 95 %") << hundredths << 0.0 << 0.95 << 0.25 << 9.75 << 999;
        QTest::newRow("999 at 90 %, shifted") << hundredths << 5.0 << 0.9 << 0.5 << 9.5 << 999;
        QTest::newRow("interpolated") << std::vector<double>{1, 2, 3, 4} << 2.5 << 0.5 << 1.25 << 3.75 << 4;
        QTest::newRow("held at the ends") << std::vector<double>{1, 2, 3} << 2.0 << 0.95 << 1.0 << 3.0 << 3;
        QTest::newRow("across 90") << std::vector<double>{88, 89.5, -89.5, -88} << 89.0 << 0.5 << 88.375 << 91.625 << 4;
        QTest::newRow("without a direction")
            << std::vector<double>{NAN, 10, NAN, 20, 30} << 20.0 << 0.5 << 10.0 << 30.0 << 3;
        QTest::newRow("none with a direction")
            << std::vector<double>{NAN, NAN} << 20.0 << 0.5 << double(NAN) << double(NAN) << 0;
    }

    void percentiles()
    {
        QFETCH(std::vector<double>, angles);
        QFETCH(double, angleHat);
        QFETCH(double, level);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(int, replicates);
        const VELK::Bootstrap_interval b = VELK::bootstrap_interval(angles, angleHat, 7, level);
        QCOMPARE(b.replicates, std::size_t(replicates));
        if (std::isnan(lo)) {
            QVERIFY(std::isnan(b.lo_degrees) && std::isnan(b.hi_degrees));
            return;
        }
        QVERIFY2(std::fabs(b.lo_degrees - lo) < 1e-12 && std::fabs(b.hi_degrees - hi) < 1e-12,
                 qPrintable(QString("%1 … %2").arg(b.lo_degrees, 0, 'g', 17).arg(b.hi_degrees, 0, 'g', 17)));
    }

    // Replicates of equal points have no direction; of three points, those
    // that drew one point thrice neither.
    void replicatesWithoutADirection()
    {
        const Points equal(10, Point(3, 4));
        for (double a : angles(equal, 1, 20))
            QVERIFY(std::isnan(a));
        const Points three{{0, 0}, {1, 1}, {2, 0}};
        const std::vector<double> a = angles(three, 1, 200);
        const auto undirected = std::count_if(a.begin(), a.end(), [](double v) { return std::isnan(v); });
        // Each replicate draws one point thrice with chance 1/9.
        QVERIFY(undirected > 0 && undirected < 60);
    }

    void freshSeedsDiffer()
    {
        const std::uint64_t a = VELK::fresh_seed(), b = VELK::fresh_seed();
        QVERIFY(a != b);
        QVERIFY(a < (std::uint64_t(1) << 53) && b < (std::uint64_t(1) << 53));
    }
};

VELK_TEST(Test_bootstrap_angle)
#include "test_bootstrap_angle.moc"
