// The direction's test and intervals against seeded Monte Carlo samples of
// normally scattered points. Each tolerance is a sampling error of the
// check, so that the seeds chosen are not what makes it pass: for a
// rejection rate or a coverage over N samples, 4 binomial standard errors
// √(q(1 − q)/N) (a wrong alarm for one seed in 16,000); for a distribution,
// the Kolmogorov–Smirnov distance at which a true one is refused once in a
// thousand seeds, 1.949/√N.
#include "fit_reference.h"
#include "velk_test.h"

#include "kernel/direction_test.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace velk_test;

namespace {

constexpr double pi = 3.141592653589793238462643383279502884;

// n normal points with variances 1 along the angle and ratio across it.
Points normal_cloud(int n, double angle, double ratio, std::mt19937_64& rng)
{
    std::normal_distribution<double> normal;
    const double c = std::cos(angle), s = std::sin(angle), across = std::sqrt(ratio);
    Points points;
    points.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double u = normal(rng), v = across * normal(rng);
        points.emplace_back(5 + c * u - s * v, -3 + s * u + c * v);
    }
    return points;
}

VELK::Direction_verdict verdict(const Points& points, double alpha = 0.05)
{
    return VELK::direction_verdict(VELK::fit_statistics_2(points.begin(), points.end()), alpha);
}

// The Kolmogorov–Smirnov distance of the values from the uniform
// distribution on [0, 1].
double ks_uniform(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const double n = double(values.size());
    double d = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        d = std::max({d, double(i + 1) / n - values[i], values[i] - double(i) / n});
    return d;
}

double binomial_tolerance(double q, int samples) { return 4 * std::sqrt(q * (1 - q) / samples); }

// Whether the angle's interval holds the true angle, modulo 180°.
bool covers(const VELK::Angle_interval& a, double angle_degrees)
{
    const double centre = (a.lo_degrees + a.hi_degrees) / 2, half = (a.hi_degrees - a.lo_degrees) / 2;
    return std::fabs(std::remainder(angle_degrees - centre, 180.0)) <= half;
}

bool covers(const std::optional<VELK::Spread_interval>& i, double value)
{
    return i && i->lo <= value && value <= i->hi;
}

} // namespace

class Test_direction_monte_carlo : public QObject {
    Q_OBJECT

private slots:
    // For a round normal cloud, p = W^((n−2)/2) is exactly uniform: its
    // distribution function is the identity, and the test rejects at each
    // level as often as the level says.
    void pUniformForARoundCloud_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("n 3") << 3;
        QTest::newRow("n 5") << 5;
        QTest::newRow("n 10") << 10;
        QTest::newRow("n 30") << 30;
        QTest::newRow("n 200") << 200;
    }

    void pUniformForARoundCloud()
    {
        QFETCH(int, n);
        const int samples = 2000;
        std::mt19937_64 rng(1000 + n);
        std::vector<double> p;
        for (int i = 0; i < samples; ++i)
            p.push_back(*verdict(normal_cloud(n, 0.3, 1, rng)).isotropy_p);
        const double d = ks_uniform(p);
        QString rates;
        for (const double level : {0.01, 0.05, 0.1, 0.5}) {
            const double rate =
                double(std::count_if(p.begin(), p.end(), [&](double v) { return v <= level; })) / samples;
            rates += QString(" %1: %2").arg(level).arg(rate, 0, 'f', 4);
            QVERIFY2(std::fabs(rate - level) <= binomial_tolerance(level, samples),
                     qPrintable(QString("level %1: rate %2").arg(level).arg(rate)));
        }
        qInfo("n %d, %d samples: Kolmogorov-Smirnov distance %.4f (limit %.4f); rejection rates%s", n, samples, d,
              1.949 / std::sqrt(samples), qPrintable(rates));
        QVERIFY(d <= 1.949 / std::sqrt(samples));
    }

    // For λ2/λ1 = 1/2 and 200 points the test all but always rejects: p
    // at the true ratio is (8/9)^99 ≈ 9e-6.
    void pSmallForAnElongatedCloud()
    {
        const int samples = 1000;
        std::mt19937_64 rng(77);
        std::vector<double> p;
        for (int i = 0; i < samples; ++i)
            p.push_back(*verdict(normal_cloud(200, -1.1, 0.5, rng)).isotropy_p);
        std::sort(p.begin(), p.end());
        const double rejected = double(std::count_if(p.begin(), p.end(), [](double v) { return v <= 0.05; })) / samples;
        qInfo("ratio 0.5, n 200, %d samples: median p %.3g, rejected at 5 %%: %.4f", samples, p[samples / 2], rejected);
        QVERIFY(p[samples / 2] < 1e-3);
        QVERIFY(rejected >= 0.97);
    }

    // At λ2/λ1 = 0.1 and 200 points every sample is determined, and the
    // 95 % intervals of the angle and of the spreads hold the true values
    // within 2 points of 95 % (the check's own error: 0.7 points).
    void coverageOfTheIntervals()
    {
        const int samples = 4000;
        const double ratio = 0.1, angle = 0.7;
        std::mt19937_64 rng(2024);
        int determined = 0, angle_in = 0, l1_in = 0, l2_in = 0, ratio_in = 0;
        double widest = 0;
        for (int i = 0; i < samples; ++i) {
            const VELK::Direction_verdict v = verdict(normal_cloud(200, angle, ratio, rng));
            if (!v.determined())
                continue;
            ++determined;
            widest = std::max(widest, v.angle->hi_degrees - v.angle->lo_degrees);
            angle_in += covers(*v.angle, angle * 180 / pi);
            l1_in += covers(v.l1, 1);
            l2_in += covers(v.l2, ratio);
            ratio_in += covers(v.ratio, ratio);
        }
        const auto rate = [&](int in) { return double(in) / samples; };
        qInfo("ratio 0.1, n 200, %d samples: determined %d; coverage of the angle %.4f, l1 %.4f, l2 %.4f, ratio "
              "%.4f; widest angle interval %.2f degrees",
              samples, determined, rate(angle_in), rate(l1_in), rate(l2_in), rate(ratio_in), widest);
        QCOMPARE(determined, samples);
        QVERIFY(widest <= 180);
        for (const int in : {angle_in, l1_in, l2_in, ratio_in})
            QVERIFY(std::fabs(rate(in) - 0.95) <= 0.02);
    }
};

VELK_TEST(Test_direction_monte_carlo)
#include "test_direction_monte_carlo.moc"
