// The fit from merged sums: a table of sets, their sums added point by
// point, split at every index into two parts and at random into many, each
// merged and fitted, against the fit of the points (fit_statistics_2) and
// against a 113-bit computation where the spread across the line is finer
// than the fit in double can tell; weights that are all equal give the
// unweighted fit, a weight of 2 counts a point twice.
#include "moments_reference.h"
#include "velk_test.h"

#include "kernel/fit_from_moments.h"
#include "kernel/fit_statistics.h"
#include "kernel/moments_2.h"
#include "kernel/moments_batch.h"

#include <QtTest>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

using namespace velk_test;
using Statistics = VELK::Fit_statistics<Kernel>;
using VELK::Moments_2;

namespace {

constexpr double eps = DBL_EPSILON;
constexpr long double pi = 3.141592653589793238462643383279502884L;

Points normal_cloud(int n, double angle, double sd1, double sd2, double ox, double oy, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal;
    const double c = std::cos(angle), s = std::sin(angle);
    Points points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double u = sd1 * normal(rng), v = sd2 * normal(rng);
        points.emplace_back(ox + c * u - s * v, oy + s * u + c * v);
    }
    return points;
}

Points listed(std::initializer_list<std::pair<double, double>> xy)
{
    Points points;
    for (const auto& p : xy)
        points.emplace_back(p.first, p.second);
    return points;
}

struct Point_set {
    const char* name;
    Points (*make)();
};

const Point_set point_sets[] = {
    {"cloud", [] { return normal_cloud(200, 0.5, 2, 1, 0.3, -0.2, 1); }},
    {"steep cloud", [] { return normal_cloud(300, 1.5, 3, 0.2, 0, 0, 2); }},
    {"cloud offset by 1e8", [] { return normal_cloud(1000, 0.4, 1, 0.5, 1e8, 1e8, 11); }},
    {"falling cloud far from the origin", [] { return normal_cloud(200, -0.7, 1, 0.1, 1e8, -3e8, 3); }},
    {"nearly round cloud", [] { return normal_cloud(500, 0.2, 1.05, 1, 5, 5, 4); }},
    {"5000 points", [] { return normal_cloud(5000, 2.0, 1, 0.3, -4, 7, 5); }},
    {"points within 1e-9 of a line", [] { return normal_cloud(100, 0.3, 1, 1e-9, 2, 1, 6); }},
    {"points within 1e-12 of a line, far off", [] { return normal_cloud(100, -1.2, 1, 1e-12, 1e3, 1e3, 7); }},
    {"points on a line of slope 0.1",
     [] {
         Points points;
         for (int i = 0; i < 30; ++i)
             points.emplace_back(0.3 * i, 0.03 * i - 1);
         return points;
     }},
    {"horizontal line",
     [] {
         return listed({{0, 1}, {1, 1}, {2, 1}, {5, 1}});
     }},
    {"cloud of size 1e150", [] { return normal_cloud(100, 0.6, 1e150, 3e149, 0, 0, 8); }},
    {"cloud of size 1e300: variances past the doubles",
     [] { return normal_cloud(100, 0.6, 1e300, 3e299, 1e300, 0, 9); }},
    {"cloud of size 1e-300", [] { return normal_cloud(100, -0.6, 1e-300, 3e-301, 0, 1e-299, 10); }},
    {"vertical line at x = 1e200",
     [] {
         Points points;
         for (int i = 0; i < 10; ++i)
             points.emplace_back(1e200, i);
         return points;
     }},
    {"1e300 along, 1 across",
     [] {
         return listed({{1e300, 1}, {1e-300, 2}, {0, 0}, {-1e300, 1e-300}});
     }},
    {"1 along, 1e-200 across",
     [] {
         return listed({{1, 1e-200}, {-1, 0}, {0.5, -1e-200}, {-0.5, 0}});
     }},
    {"four points at 1e-160",
     [] {
         return listed({{1e-160, 1e-160}, {-1e-160, -1e-160}, {1e-160, -1e-160}, {5e-161, 1e-161}});
     }},
    {"square's corners: no direction",
     [] {
         return listed({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
     }},
    {"right triangle",
     [] {
         return listed({{0, 0}, {2, 0}, {0, 2}});
     }},
    {"two points",
     [] {
         return listed({{0, 0}, {2, 2}});
     }},
    {"equal points",
     [] {
         return listed({{2, 3}, {2, 3}, {2, 3}});
     }},
    {"one point",
     [] {
         return listed({{2, 3}});
     }},
};

Moments_2 moments(Points::const_iterator first, Points::const_iterator beyond, double weight = 1)
{
    Moments_2 m;
    for (auto it = first; it != beyond; ++it)
        m.add(it->x(), it->y(), weight);
    return m;
}

Moments_2 moments(const Points& points) { return moments(points.begin(), points.end()); }

// The same sums, a batch at a time.
Moments_2 batch_moments(const Points& points, const std::vector<double>& weights = {})
{
    VELK::Moments_2_batch b;
    for (std::size_t i = 0; i < points.size(); ++i)
        b.add(points[i].x(), points[i].y(), weights.empty() ? 1 : weights[i]);
    return b.sums();
}

// The fit's own rounding of a point's distance from its line: of the order
// of the offsets and of the centroid (test_fit_statistics bounds it so).
long double distance_rounding(const Statistics& fit)
{
    return 8 * eps * (fit.sd_along + std::fabs(fit.centroid.x()) + std::fabs(fit.centroid.y()));
}

bool same(double a, double b, long double scale, long double tolerance)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::fabs(static_cast<long double>(a) - b) <= tolerance * scale + DBL_TRUE_MIN;
}

bool relative(double a, double b, long double tolerance) { return same(a, b, std::fabs(b), tolerance); }

// The first number in which the fit from the sums (got) and the fit of the
// points (fit) differ by more than the tolerance, relative; empty when
// none. The spread across the line is compared where the fit's own
// distances tell it to better than the tolerance (else across = false:
// acrossLine compares it with the 113-bit computation).
QString disagreement(const Statistics& got, const Statistics& fit, long double tolerance, bool& across)
{
    const auto g = [](double v) { return QString::number(v, 'g', 17); };
    const auto differ = [&](const char* what, double a, double b) {
        return QString("%1: %2 from the sums, %3 from the points").arg(what, g(a), g(b));
    };
    if (got.n != fit.n)
        return differ("n", got.n, fit.n);
    const long double spread = std::isfinite(fit.sd_along) ? fit.sd_along : 0;
    if (!same(got.centroid.x(), fit.centroid.x(), std::fabs(fit.centroid.x()) + spread, tolerance))
        return differ("centroid x", got.centroid.x(), fit.centroid.x());
    if (!same(got.centroid.y(), fit.centroid.y(), std::fabs(fit.centroid.y()) + spread, tolerance))
        return differ("centroid y", got.centroid.y(), fit.centroid.y());
    // The covariance's entries against its larger variance (against
    // themselves where no double holds it).
    const long double larger =
        std::isnan(fit.xx) || std::isnan(fit.yy) ? std::fabs(fit.xy) : std::max(std::fabs(fit.xx), std::fabs(fit.yy));
    if (!same(got.xx, fit.xx, larger, tolerance))
        return differ("xx", got.xx, fit.xx);
    if (!same(got.xy, fit.xy, larger, tolerance))
        return differ("xy", got.xy, fit.xy);
    if (!same(got.yy, fit.yy, larger, tolerance))
        return differ("yy", got.yy, fit.yy);
    if (!relative(got.l1, fit.l1, tolerance))
        return differ("l1", got.l1, fit.l1);
    if (!relative(got.sd_along, fit.sd_along, tolerance))
        return differ("sd along", got.sd_along, fit.sd_along);
    if (!relative(got.quality, fit.quality, tolerance))
        return differ("quality", got.quality, fit.quality);
    if (!same(got.direction.x(), fit.direction.x(), 1, tolerance))
        return differ("direction x", got.direction.x(), fit.direction.x());
    if (!same(got.direction.y(), fit.direction.y(), 1, tolerance))
        return differ("direction y", got.direction.y(), fit.direction.y());
    const long double turn = std::remainder(static_cast<long double>(got.angle_degrees) - fit.angle_degrees, 180.0L);
    if (!(std::fabs(turn) <= tolerance * std::max(1.0L, std::fabs(static_cast<long double>(fit.angle_degrees)))))
        return differ("angle", got.angle_degrees, fit.angle_degrees);

    across = distance_rounding(fit) <= 1e-3L * tolerance * fit.rms_residual || fit.rms_residual == 0;
    if (across) {
        if (!relative(got.l2, fit.l2, tolerance))
            return differ("l2", got.l2, fit.l2);
        if (!relative(got.rms_residual, fit.rms_residual, tolerance))
            return differ("rms residual", got.rms_residual, fit.rms_residual);
        if (bool(got.angle_stderr_radians) != bool(fit.angle_stderr_radians))
            return differ("has a standard error", bool(got.angle_stderr_radians), bool(fit.angle_stderr_radians));
        if (fit.angle_stderr_radians && !relative(*got.angle_stderr_radians, *fit.angle_stderr_radians, tolerance))
            return differ("standard error", *got.angle_stderr_radians, *fit.angle_stderr_radians);
    }

    // A slope against the ratio of the spreads, whose rounding it has.
    const auto regression = [&](const char* what, const auto& a, const auto& b, double c_independent,
                                double c_dependent, double ratio) -> QString {
        if (bool(a) != bool(b))
            return differ(what, bool(a), bool(b));
        if (!a)
            return {};
        if (!same(a->slope, b->slope, std::fabs(b->slope) + (std::isfinite(ratio) ? ratio : 0), tolerance))
            return differ(what, a->slope, b->slope);
        const long double scale = std::fabs(c_dependent) + std::fabs(b->slope * c_independent) + spread;
        if (!same(a->intercept, b->intercept, scale, tolerance))
            return differ(what, a->intercept, b->intercept);
        return {};
    };
    const QString y_on_x =
        regression("y on x", got.y_on_x, fit.y_on_x, fit.centroid.x(), fit.centroid.y(), std::sqrt(fit.yy / fit.xx));
    if (!y_on_x.isEmpty())
        return y_on_x;
    return regression("x on y", got.x_on_y, fit.x_on_y, fit.centroid.y(), fit.centroid.x(), std::sqrt(fit.xx / fit.yy));
}

QString disagreement(const Statistics& got, const Statistics& fit, long double tolerance = 1e-12L)
{
    bool across = false;
    return disagreement(got, fit, tolerance, across);
}

Statistics fit_of_sums(const Moments_2& m) { return VELK::fit_statistics_from_moments<Kernel>(m); }

} // namespace

class Test_moments : public QObject {
    Q_OBJECT

    static void sets()
    {
        QTest::addColumn<int>("set");
        for (int i = 0; i < int(std::size(point_sets)); ++i)
            QTest::newRow(point_sets[i].name) << i;
    }

private slots:
    void wholeSet_data() { sets(); }

    // Added point by point, the sums give the fit of the points.
    void wholeSet()
    {
        QFETCH(int, set);
        const Points points = point_sets[set].make();
        const Statistics fit = VELK::fit_statistics_2(points.begin(), points.end());
        const QString message = disagreement(fit_of_sums(moments(points)), fit);
        QVERIFY2(message.isEmpty(), qPrintable(message));
    }

    void splitInTwo_data() { sets(); }

    // The sums of the points before and from every index, merged.
    void splitInTwo()
    {
        QFETCH(int, set);
        const Points points = point_sets[set].make();
        const Statistics fit = VELK::fit_statistics_2(points.begin(), points.end());
        const std::size_t n = points.size();
        std::vector<Moments_2> suffix(n + 1);
        for (std::size_t k = n; k-- > 0;) {
            suffix[k] = suffix[k + 1];
            suffix[k].add(points[k].x(), points[k].y());
        }
        Moments_2 prefix;
        for (std::size_t k = 0; k <= n; ++k) {
            const QString message = disagreement(fit_of_sums(VELK::merged(prefix, suffix[k])), fit);
            QVERIFY2(message.isEmpty(), qPrintable(QString("split at %1: %2").arg(k).arg(message)));
            if (k < n)
                prefix.add(points[k].x(), points[k].y());
        }
    }

    void splitAtRandom_data() { sets(); }

    // Cut at random places into up to 64 parts (some empty), whose sums
    // merge pairwise in a random order, as the threads of a reader finish.
    void splitAtRandom()
    {
        QFETCH(int, set);
        const Points points = point_sets[set].make();
        const Statistics fit = VELK::fit_statistics_2(points.begin(), points.end());
        std::mt19937_64 rng(set + 100);
        for (int trial = 0; trial < 40; ++trial) {
            const std::size_t parts = 2 + rng() % 63;
            std::vector<std::size_t> cuts{0, points.size()};
            for (std::size_t k = 1; k < parts; ++k)
                cuts.push_back(rng() % (points.size() + 1));
            std::sort(cuts.begin(), cuts.end());
            std::vector<Moments_2> sums;
            for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
                sums.push_back(moments(points.begin() + cuts[k], points.begin() + cuts[k + 1]));
            while (sums.size() > 1) {
                const std::size_t i = rng() % (sums.size() - 1);
                sums[i] = VELK::merged(sums[i], sums[i + 1]);
                sums.erase(sums.begin() + i + 1);
            }
            const QString message = disagreement(fit_of_sums(sums.front()), fit);
            QVERIFY2(message.isEmpty(), qPrintable(QString("trial %1: %2").arg(trial).arg(message)));
        }
    }

    void acrossLine_data() { sets(); }

    // The spread across the line from the sums, against the 113-bit
    // computation: as exact as the points' distances, where the fit in
    // double rounds them at the scale of the offsets and of the centroid.
    void acrossLine()
    {
        QFETCH(int, set);
        const Points points = point_sets[set].make();
        const Statistics got = fit_of_sums(moments(points));
        const Statistics fit = VELK::fit_statistics_2(points.begin(), points.end());
        const Quad_fit q(points);
        const long double l1 = static_cast<long double>(q.l1), l2 = static_cast<long double>(q.l2);
        const long double rms = std::sqrt(l2);
        const QString message = QString("l2 %1 from the sums, %2 from the points, %3 exact")
                                    .arg(got.l2, 0, 'g', 17)
                                    .arg(fit.l2, 0, 'g', 17)
                                    .arg(double(l2), 0, 'g', 17);
        if (!(l1 <= DBL_MAX) || l1 == l2)
            return; // no spread a double holds, or no direction: wholeSet compares
        // Points on a line as far as their digits tell: the rounding of the
        // decimals puts them off it by an ulp.
        if (got.l2 == 0) {
            QVERIFY2(rms <= 16 * eps * std::sqrt(l1), qPrintable(message));
            return;
        }
        // The determinant of the sums in two doubles is exact to about
        // eps² of l1², so that l2 is to about eps²·l1.
        const long double dd = 4 * eps * eps * l1;
        if (l2 >= DBL_MIN)
            QVERIFY2(std::fabs(got.l2 - l2) <= 2e-12L * l2 + dd, qPrintable(message));
        QVERIFY2(std::fabs(got.rms_residual - rms) <= 1e-12L * rms + dd / rms, qPrintable(message));
        // The fit in double: within its own rounding.
        QVERIFY2(std::fabs(fit.rms_residual - rms) <= 1e-10L * rms + distance_rounding(fit), qPrintable(message));
        const long double angle = std::fabs(std::remainder(got.angle_degrees * pi / 180 - q.angle(), pi));
        QVERIFY2(angle <= 16 * eps * (1 + l2 / (l1 - l2)), qPrintable(message));
    }

    void equalWeights_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<double>("weight");
        for (const double w : {3.0, 0.1, 1024.0, 1e-3})
            for (int i = 0; i < int(std::size(point_sets)); ++i)
                QTest::newRow(qPrintable(QString("%1, weight %2").arg(point_sets[i].name).arg(w))) << i << w;
    }

    // Every weight the same: the unweighted fit.
    void equalWeights()
    {
        QFETCH(int, set);
        QFETCH(double, weight);
        const Points points = point_sets[set].make();
        const Statistics plain = fit_of_sums(moments(points));
        const Moments_2 m = moments(points.begin(), points.end(), weight);
        QCOMPARE(m.rows, points.size());
        QVERIFY(relative(m.weight, weight * points.size(), 4 * eps * points.size()));
        const QString message = disagreement(fit_of_sums(m), plain, 1e-13L);
        QVERIFY2(message.isEmpty(), qPrintable(message));
        const long double dd = 4 * eps * eps * plain.l1;
        if (plain.rms_residual > 0 && plain.l1 <= DBL_MAX)
            QVERIFY2(std::fabs(fit_of_sums(m).l2 - plain.l2) <= 1e-13L * plain.l2 + dd, qPrintable(message));
    }

    // A weight of 2 counts a point twice in the mean and the sums; a weight
    // of 0 leaves it out of them (it is still a row, and in the ranges).
    void weightsCount()
    {
        const Points points = point_sets[0].make();
        Moments_2 doubled, repeated, with_zero;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double x = points[i].x(), y = points[i].y(), w = i % 3 == 0 ? 2 : 1;
            doubled.add(x, y, w);
            repeated.add(x, y);
            if (w == 2)
                repeated.add(x, y);
            with_zero.add(x, y, i % 3 == 0 ? 0 : 1);
        }
        QCOMPARE(doubled.rows, points.size());
        QCOMPARE(doubled.weight, repeated.weight);
        for (const auto& [a, b] : {std::pair{doubled.mean_x, repeated.mean_x}, {doubled.mean_y, repeated.mean_y}})
            QVERIFY(same(a, b, 1, 1e-15L));
        for (const auto& [a, b] :
             {std::pair{doubled.sxx, repeated.sxx}, {doubled.sxy, repeated.sxy}, {doubled.syy, repeated.syy}})
            QVERIFY(same(a, b, std::max(doubled.sxx, doubled.syy), 1e-14L));

        Points kept;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (i % 3 != 0)
                kept.push_back(points[i]);
        const Statistics fit = fit_of_sums(with_zero);
        QCOMPARE(with_zero.rows, points.size());
        QCOMPARE(with_zero.min_x, moments(points).min_x);
        Statistics expected = fit_of_sums(moments(kept));
        expected.n = points.size();
        QCOMPARE(disagreement(fit, expected, 1e-14L), QString());
    }

    // Weighted sums against the 113-bit weighted computation.
    void weighted()
    {
        const Points points = normal_cloud(400, 0.9, 2, 0.5, 1e6, -1e6, 21);
        std::vector<double> weights;
        std::mt19937_64 rng(22);
        std::uniform_real_distribution<double> uniform(0.01, 100);
        Moments_2 m;
        for (const Point& p : points) {
            weights.push_back(uniform(rng));
            m.add(p.x(), p.y(), weights.back());
        }
        const Statistics s = fit_of_sums(m);
        const Quad_fit q(points, weights);
        QVERIFY(same(s.centroid.x(), double(q.cx), 1e6, 1e-15L));
        QVERIFY(same(s.centroid.y(), double(q.cy), 1e6, 1e-15L));
        QVERIFY(relative(s.xx, double(q.xx), 1e-13L));
        QVERIFY(relative(s.xy, double(q.xy), 1e-13L));
        QVERIFY(relative(s.yy, double(q.yy), 1e-13L));
        QVERIFY(relative(s.l1, double(q.l1), 1e-13L));
        QVERIFY(relative(s.l2, double(q.l2), 1e-12L));
        QVERIFY(std::fabs(std::remainder(s.angle_degrees * pi / 180 - q.angle(), pi)) <= 1e-14L);
    }

    // Sums known only as doubles (from a text, or a database): the fit of
    // a set that is not close to a line is the same.
    void sumsAsDoubles()
    {
        for (const int set : {0, 1, 2, 3, 4, 5, 10}) {
            const Points points = point_sets[set].make();
            Moments_2 m = moments(points);
            m.mean_x_low = m.mean_y_low = m.sxx_low = m.sxy_low = m.syy_low = 0;
            const Statistics fit = VELK::fit_statistics_2(points.begin(), points.end());
            const QString message = disagreement(fit_of_sums(m), fit);
            QVERIFY2(message.isEmpty(), qPrintable(QString(point_sets[set].name) + ": " + message));
        }
    }

    void batches_data() { sets(); }

    // Summed a batch at a time: the fit of the points, and the spread
    // across the line as exact as point by point (every point of the set
    // once more, so that the sets of more than one batch have two, and
    // with weights from 0.5 to 4 on the second copy).
    void batches()
    {
        QFETCH(int, set);
        Points points = point_sets[set].make();
        const Statistics fit = VELK::fit_statistics_2(points.begin(), points.end());
        const Statistics one = fit_of_sums(moments(points));
        const Statistics got = fit_of_sums(batch_moments(points));
        QString message = disagreement(got, fit);
        QVERIFY2(message.isEmpty(), qPrintable(message));
        const long double dd = 4 * eps * eps * one.l1;
        QVERIFY2(one.l1 > DBL_MAX || std::isnan(one.l1) || std::fabs(got.l2 - one.l2) <= 1e-12L * one.l2 + dd,
                 qPrintable(QString("l2 %1 a batch at a time, %2 point by point").arg(got.l2).arg(one.l2)));

        std::vector<double> weights;
        Points twice = points;
        twice.insert(twice.end(), points.begin(), points.end());
        for (std::size_t i = 0; i < twice.size(); ++i)
            weights.push_back(i < points.size() ? 1 : 0.5 * double(1 + i % 8));
        Moments_2 step;
        for (std::size_t i = 0; i < twice.size(); ++i)
            step.add(twice[i].x(), twice[i].y(), weights[i]);
        const Statistics weighted = fit_of_sums(batch_moments(twice, weights)), stepped = fit_of_sums(step);
        message = disagreement(weighted, stepped, 1e-13L);
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QVERIFY2(one.l1 > DBL_MAX || std::isnan(one.l1)
                     || std::fabs(weighted.l2 - stepped.l2) <= 1e-12L * stepped.l2 + dd,
                 qPrintable(QString("l2 %1 a batch at a time, %2 point by point").arg(weighted.l2).arg(stepped.l2)));
    }

    void batchLengths_data()
    {
        QTest::addColumn<int>("set");
        QTest::newRow("within 1e-9 of a line") << 0;
        QTest::newRow("offset by 1e8") << 1;
        QTest::newRow("falling, far from the origin") << 2;
    }

    // Every length from 1 to two batches, the points of weight 1 summed in
    // lanes and the lanes merged: the sums point by point, the spread
    // across the line as exact, the ranges and counts the same; and the
    // same to the bit whichever of the machine's instructions are used.
    void batchLengths()
    {
        QFETCH(int, set);
        const Points points = set == 0   ? normal_cloud(1024, 0.3, 1, 1e-9, 2, 1, 31)
                              : set == 1 ? normal_cloud(1024, 0.4, 1, 0.5, 1e8, 1e8, 32)
                                         : normal_cloud(1024, -0.7, 1, 0.1, 1e8, -3e8, 33);
        Moments_2 step;
        for (std::size_t length = 1; length <= points.size(); ++length) {
            step.add(points[length - 1].x(), points[length - 1].y());
            const Points first(points.begin(), points.begin() + std::ptrdiff_t(length));
            using Instructions = VELK::Moments_2_batch::Instructions;
            for (const Instructions most : {Instructions::plain, Instructions::fma}) {
                VELK::Moments_2_batch::most_instructions = most;
                const Moments_2 fewer = batch_moments(first);
                VELK::Moments_2_batch::most_instructions = Instructions::wide;
                const Moments_2 all = batch_moments(first);
                QVERIFY2(std::memcmp(&fewer, &all, sizeof all) == 0,
                         qPrintable(QString("length %1, instructions %2").arg(length).arg(int(most))));
            }
            const Moments_2 got = batch_moments(first);
            QCOMPARE(got.rows, length);
            QCOMPARE(got.weight, double(length));
            QCOMPARE(got.min_x, step.min_x);
            QCOMPARE(got.max_x, step.max_x);
            QCOMPARE(got.min_y, step.min_y);
            QCOMPARE(got.max_y, step.max_y);
            const Statistics a = fit_of_sums(got), b = fit_of_sums(step);
            const QString message = disagreement(a, b);
            QVERIFY2(message.isEmpty(), qPrintable(QString("length %1: %2").arg(length).arg(message)));
            // The spread across the line against the 113-bit computation,
            // as acrossLine has it (point by point and a batch at a time
            // are each that close to it, not always that close to each
            // other).
            const Quad_fit q(first);
            const long double l2 = static_cast<long double>(q.l2);
            const long double dd = 4 * eps * eps * static_cast<long double>(q.l1);
            QVERIFY2(std::fabs(a.l2 - l2) <= 2e-12L * l2 + dd,
                     qPrintable(QString("length %1: l2 %2 a batch at a time, %3 point by point, %4 exact")
                                    .arg(length)
                                    .arg(a.l2, 0, 'g', 17)
                                    .arg(b.l2, 0, 'g', 17)
                                    .arg(double(l2), 0, 'g', 17)));
        }
    }

    // Points handed over in runs (add_points) between points added one at
    // a time, some of them weighted: the same sums as point by point.
    void pointsInRuns()
    {
        const Points points = normal_cloud(3000, 0.3, 1, 1e-9, 2, 1, 34);
        std::vector<double> xs, ys;
        for (const Point& p : points)
            xs.push_back(p.x()), ys.push_back(p.y());
        std::mt19937_64 rng(35);
        for (int trial = 0; trial < 20; ++trial) {
            VELK::Moments_2_batch b;
            Moments_2 step;
            std::vector<double> weights(points.size(), 1.0);
            for (std::size_t i = 0; i < points.size();) {
                if (rng() % 3 == 0) {
                    const double w = trial % 2 == 0 ? 1 : 0.5 * double(1 + rng() % 4);
                    b.add(xs[i], ys[i], w);
                    step.add(xs[i], ys[i], w);
                    weights[i++] = w;
                    continue;
                }
                const std::size_t k = std::min<std::size_t>(points.size() - i, rng() % 700);
                b.add_points(xs.data() + i, ys.data() + i, k);
                for (std::size_t j = i; j < i + k; ++j)
                    step.add(xs[j], ys[j]);
                i += k;
            }
            const Moments_2 got = b.sums();
            QCOMPARE(got.rows, step.rows);
            QCOMPARE(got.weight, step.weight);
            const Statistics s = fit_of_sums(got), t = fit_of_sums(step);
            const QString message = disagreement(s, t, 1e-13L);
            QVERIFY2(message.isEmpty(), qPrintable(QString("trial %1: %2").arg(trial).arg(message)));
            const Quad_fit q(points, weights);
            const long double l2 = static_cast<long double>(q.l2);
            QVERIFY2(std::fabs(s.l2 - l2) <= 2e-12L * l2 + 4 * eps * eps * static_cast<long double>(q.l1),
                     qPrintable(QString("trial %1: l2 %2, %3 exact").arg(trial).arg(s.l2).arg(double(l2))));
        }
    }

    // No points: the centroid NaN and nothing else, as the fit has it.
    void noPoints()
    {
        const Statistics s = fit_of_sums(Moments_2{});
        QCOMPARE(s.n, std::size_t(0));
        QVERIFY(std::isnan(s.centroid.x()) && std::isnan(s.centroid.y()));
        QVERIFY(!s.angle_stderr_radians && !s.y_on_x && !s.x_on_y);
        QCOMPARE(s.quality, 0.0);
        QCOMPARE(VELK::merged(Moments_2{}, Moments_2{}).rows, std::size_t(0));
    }
};

VELK_TEST(Test_moments)
#include "test_moments.moc"
