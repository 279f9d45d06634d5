// The robust orthogonal fit: seeded sets with 10 %, 20 % and 30 % gross
// outliers that turn the orthogonal line by more than 10° leave the robust
// line within 1° of the true one, the outliers it reports are the planted
// ones, and the same data and seed give the same line to the bit.
#include "velk_test.h"

#include "kernel/fit_model.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using VELK::Fit_model;
using VELK::Model_fit;
using VELK::Model_options;
using VELK::Model_point;

namespace {

constexpr double pi = 3.141592653589793238462643383279502884;

struct Planted {
    std::vector<Model_point> points;
    std::vector<std::size_t> outliers; // the gross ones: over 10 standard deviations off the line
    std::size_t planted = 0;           // with those that fell near the line
};

// n points near the line through (2, 1) at angle_degrees, a share of them
// replaced by gross outliers: a cluster far off the line to one side, or
// scattered about another direction.
Planted planted(int n, double angle_degrees, double share, bool clustered, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> uniform(-1, 1);
    const double c = std::cos(angle_degrees * pi / 180), s = std::sin(angle_degrees * pi / 180);
    Planted set;
    const int bad = int(std::lround(share * n));
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[std::size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<bool> is_bad(static_cast<std::size_t>(n), false);
    for (int k = 0; k < bad; ++k)
        is_bad[std::size_t(order[std::size_t(k)])] = true;
    for (int i = 0; i < n; ++i) {
        double u = 10 * uniform(rng), v = 0.1 * normal(rng);
        if (is_bad[std::size_t(i)]) {
            ++set.planted;
            if (clustered) {
                u = 6 + normal(rng);
                v = 12 + normal(rng);
            } else {
                // Spread about another direction through the middle, which turns the line.
                u = 15 * uniform(rng);
                v = u * (0.75 + 0.5 * uniform(rng)) + normal(rng);
            }
            if (std::abs(v) > 1)
                set.outliers.push_back(std::size_t(i));
        }
        set.points.push_back({2 + c * u - s * v, 1 + s * u + c * v});
    }
    return set;
}

// The angle between a line of the given slope (vertical: NaN) and the
// direction at angle_degrees, in degrees, in [0, 90].
double angle_off(const Model_fit& f, double angle_degrees)
{
    const double line = f.vertical ? 90 : std::atan(f.slope) * 180 / pi;
    double d = std::fmod(std::abs(line - angle_degrees), 180.0);
    return std::min(d, 180 - d);
}

} // namespace

class Test_fit_model_robust : public QObject {
    Q_OBJECT

private slots:
    void outliersCannotTurnIt_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("share");
        QTest::addColumn<bool>("clustered");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("10 %, cluster") << 200 << 30.0 << 0.1 << true << 1u;
        QTest::newRow("20 %, cluster") << 300 << -50.0 << 0.2 << true << 2u;
        QTest::newRow("30 %, cluster") << 400 << 10.0 << 0.3 << true << 3u;
        QTest::newRow("30 %, cluster, steep") << 400 << 88.0 << 0.3 << true << 4u;
        QTest::newRow("20 %, scattered") << 500 << 70.0 << 0.2 << false << 5u;
        QTest::newRow("30 %, scattered") << 1000 << -20.0 << 0.3 << false << 6u;
        QTest::newRow("30 %, 5000 points, cluster") << 5000 << 45.0 << 0.3 << true << 7u;
    }
    void outliersCannotTurnIt()
    {
        QFETCH(int, n);
        QFETCH(double, angle);
        QFETCH(double, share);
        QFETCH(bool, clustered);
        QFETCH(unsigned, seed);
        const Planted set = planted(n, angle, share, clustered, seed);
        const Model_fit o = VELK::fit_model(Fit_model::orthogonal, set.points);
        Model_options options;
        options.seed = seed;
        const Model_fit r = VELK::fit_model(Fit_model::robust, set.points, options);
        QVERIFY2(r.ok, r.why.c_str());
        QVERIFY2(angle_off(o, angle) > 10, qPrintable(QString::number(angle_off(o, angle))));
        QVERIFY2(angle_off(r, angle) < 1, qPrintable(QString::number(angle_off(r, angle))));
        // The outliers reported: ascending, every planted one that lies far
        // off the line, and few of the good points.
        QVERIFY(std::is_sorted(r.outliers.begin(), r.outliers.end()));
        QCOMPARE(r.n_used + r.outliers.size(), set.points.size());
        std::size_t found = 0;
        for (std::size_t i : set.outliers)
            found += std::binary_search(r.outliers.begin(), r.outliers.end(), i);
        QCOMPARE(found, set.outliers.size());
        QVERIFY(r.outliers.size() <= set.planted + std::size_t(0.03 * n));
        QCOMPARE(int(r.residual_way), int(VELK::Residual_way::perpendicular));
    }

    // The same data and seed: the same line, to the bit; from the plain
    // coordinates too.
    void sameSeedSameLine()
    {
        const Planted set = planted(3000, 25, 0.3, false, 11);
        Model_options options;
        options.seed = 42;
        const Model_fit a = VELK::fit_model(Fit_model::robust, set.points, options);
        const Model_fit b = VELK::fit_model(Fit_model::robust, set.points, options);
        std::vector<double> xs, ys;
        for (const Model_point& p : set.points)
            xs.push_back(p.x), ys.push_back(p.y);
        const Model_fit c = VELK::fit_model(Fit_model::robust, xs.data(), ys.data(), xs.size(), options);
        QVERIFY(a.ok);
        for (const Model_fit* f : {&b, &c}) {
            QVERIFY(std::memcmp(&a.slope, &f->slope, sizeof(double)) == 0);
            QVERIFY(std::memcmp(&a.intercept, &f->intercept, sizeof(double)) == 0);
            QVERIFY(a.outliers == f->outliers);
        }
        // Another seed searches other candidates and finds the same line within its spread.
        options.seed = 7;
        const Model_fit d = VELK::fit_model(Fit_model::robust, set.points, options);
        QVERIFY(std::abs(std::atan(d.slope) - std::atan(a.slope)) < 0.01);
    }

    // Without outliers the robust line is the orthogonal one, or close to it,
    // and points of weight 0 are not outliers.
    void cleanSet()
    {
        Planted set = planted(500, 60, 0, false, 3);
        set.points.push_back({100, -100, 0});
        const Model_fit o = VELK::fit_model(Fit_model::orthogonal, set.points);
        const Model_fit r = VELK::fit_model(Fit_model::robust, set.points);
        QVERIFY(r.ok);
        QVERIFY(std::abs(std::atan(r.slope) - std::atan(o.slope)) < 1e-3);
        QVERIFY(std::find(r.outliers.begin(), r.outliers.end(), std::size_t(500)) == r.outliers.end());
        QVERIFY(r.n_used >= 490);
    }

    // Points exactly on a line with outliers: the line exactly, the outliers named.
    void exactLine()
    {
        std::vector<Model_point> points;
        for (int i = 0; i < 20; ++i)
            points.push_back({double(i), 2.0 * i + 1});
        points.push_back({3, 40});
        points.push_back({15, -7});
        const Model_fit r = VELK::fit_model(Fit_model::robust, points);
        QVERIFY(r.ok);
        QCOMPARE(r.slope, 2.0);
        QCOMPARE(r.intercept, 1.0);
        QCOMPARE(r.outliers, (std::vector<std::size_t>{20, 21}));
    }
};

VELK_TEST(Test_fit_model_robust)
#include "test_fit_model_robust.moc"
