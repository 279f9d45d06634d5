// The fit's statistics: values against a long double computation of their
// own, the cases where a value is undefined, and the angle's standard error
// against the scatter of the angle over many random samples.
#include "fit_reference.h"
#include "velk_test.h"

#include "kernel/fit_statistics.h"

#include <QList>
#include <QPointF>
#include <QtTest>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <list>
#include <random>

using namespace velk_test;
using Line = VELK::Line_2<Kernel>;
using Statistics = VELK::Fit_statistics<Kernel>;

namespace {

// Kept in long double so that converting degrees for a comparison adds no error of double size to
// the reference.
constexpr long double pi = 3.141592653589793238462643383279502884L;
constexpr double eps = DBL_EPSILON;

// Takes a vector as well as a list, so one helper serves both kinds of iterator.
template <class Range>
Statistics statistics(const Range& points)
{
    return VELK::fit_statistics_2(points.begin(), points.end());
}

// n normally scattered points with standard deviations sd1 along the angle
// and sd2 across it, about (ox, oy); a fixed seed makes every run the same.
Points normal_cloud(int n, double angle, double sd1, double sd2, double ox, double oy, std::mt19937_64& rng)
{
    // The distribution may hold back a spare value between draws. Being local, it starts empty for
    // each cloud, so a cloud depends on the engine's state alone.
    std::normal_distribution<double> normal;
    const double c = std::cos(angle), s = std::sin(angle);
    Points points;
    points.reserve(n);
    for (int i = 0; i < n; ++i) {
        // The two draws are separate declarators, which are evaluated in order: first along, then
        // across. As arguments of one call their order would be left to the compiler, and the
        // seeded clouds could differ between builds.
        const double u = sd1 * normal(rng), v = sd2 * normal(rng);
        points.emplace_back(ox + c * u - s * v, oy + s * u + c * v);
    }
    return points;
}

// Chosen when the last argument is a number instead of an engine. The engine is its own, so a set
// does not depend on which sets were made before it.
Points normal_cloud(int n, double angle, double sd1, double sd2, double ox, double oy, unsigned seed)
{
    std::mt19937_64 rng(seed);
    return normal_cloud(n, angle, sd1, sd2, ox, oy, rng);
}

// Everything computed afresh in long double, two passes about the centroid;
// the spread across the line is summed from the distances to it, so that it
// is exact also for points on a line.
struct Reference {
    // Covariances with divisor n, their eigenvalues l1 ≥ l2, and the line's angle in radians. The
    // range of long double matters as much as its digits: at coordinates of 1e300 the variances
    // reach 1e600 and their products 1e1200.
    long double n = 0, cx = 0, cy = 0, xx = 0, xy = 0, yy = 0, l1 = 0, l2 = 0, angle = 0;

    explicit Reference(const Points& points)
    {
        // Supplies the centroid, the undivided sums about it and the angle; the rest is derived
        // from these.
        const Reference_fit r = reference_fit(points);
        n = points.size();
        cx = r.cx;
        cy = r.cy;
        xx = r.xx / n;
        xy = r.xy / n;
        yy = r.yy / n;
        angle = r.angle();
        // The difference of the two eigenvalues. For the points (±1, 0), (0, ±2) the covariance is
        // xx = 1/2, yy = 2, xy = 0, so s = 1.5 and l1 = (2.5 + 1.5)/2 = 2.
        const long double s = std::hypot(xx - yy, 2 * xy);
        l1 = (xx + yy + s) / 2;
        // Taking l2 as (xx + yy − s)/2 would cancel: at 1e-9 from the line it is about 1e-18
        // beside an l1 of about 1, close to the last digit of an 80-bit long double.
        const long double ux = std::cos(angle), uy = std::sin(angle);
        for (const Point& p : points) {
            // The signed distance from the line through the centroid, as the cross product of the
            // unit direction with the offset.
            const long double d = (p.y() - cy) * ux - (p.x() - cx) * uy;
            l2 += d * d;
        }
        l2 /= n;
    }

    // √(l1·l2/n)/(l1 − l2), in radians. With l1 = 2, l2 = 1/2 and n = 4 it is √(1/4)/1.5 = 1/3.
    // Equal spreads would divide by zero, so callers have to leave them out.
    long double stderr_radians() const { return std::sqrt(l1 * l2 / (n * (l1 - l2) * (l1 - l2))); }
};

// Whether a double holds v with its digits: within the largest double, and
// 0 or at least the smallest normal one.
bool held(long double v) { return std::fabs(v) <= DBL_MAX && (v == 0 || std::fabs(v) >= DBL_MIN); }

// Within a relative tolerance, or refused (NaN) as a value that no double
// holds: past the largest double, or below the smallest normal one.
bool near(long double got, long double expected, long double tolerance)
{
    // An infinity or a zero does not pass for a value out of range; it has to be NaN.
    if (!held(expected))
        return std::isnan(got);
    // The extra smallest subnormal lets an expected 0 and a result rounded in the subnormal range
    // pass, where a purely relative tolerance shrinks to nothing.
    return std::fabs(got - expected) <= tolerance * std::fabs(expected) + DBL_TRUE_MIN;
}

// The numbers are written with 17 digits, so two descriptions that agree mean equal values, and
// NaN agrees with NaN. continuedFit relies on this to compare whole results as text.
QString describe(const Statistics& s)
{
    const auto g = [](double v) { return QString::number(v, 'g', 17); };
    // QString::arg fills the lowest markers left: first %1, then nine strings at once for %2 to
    // %10, then %11 to %13. A new value has to be added to the format and to the arguments at the
    // same place.
    return QString("n %1, centroid (%2, %3), covariance (%4, %5, %6), l (%7, %8), direction (%9, %10), "
                   "angle %11, rms %12, quality %13")
        .arg(s.n)
        .arg(g(s.centroid.x()), g(s.centroid.y()), g(s.xx), g(s.xy), g(s.yy), g(s.l1), g(s.l2), g(s.direction.x()),
             g(s.direction.y()))
        .arg(g(s.angle_degrees), g(s.rms_residual), g(s.quality));
}

// The points are made by a function, so a set is built when its row runs and not while the program
// starts. A plain function pointer accepts the lambdas because they capture nothing.
struct Value_set {
    const char* name;
    Points (*make)();
};

// Each set strains something different: an angle near 90°, a centroid far from the origin, spreads
// almost equal, a width near the rounding error, or squares that no double holds. The 5000 points
// lie along 2.0 rad = 114.6°, which has to be reported as about −65.4°.
const Value_set value_sets[] = {
    {"cloud", [] { return normal_cloud(200, 0.5, 2, 1, 0.3, -0.2, 1); }},
    {"steep cloud", [] { return normal_cloud(300, 1.5, 3, 0.2, 0, 0, 2); }},
    {"falling cloud far from the origin", [] { return normal_cloud(200, -0.7, 1, 0.1, 1e8, -3e8, 3); }},
    {"nearly round cloud", [] { return normal_cloud(500, 0.2, 1.05, 1, 5, 5, 4); }},
    {"5000 points", [] { return normal_cloud(5000, 2.0, 1, 0.3, -4, 7, 5); }},
    {"points within 1e-9 of a line", [] { return normal_cloud(100, 0.3, 1, 1e-9, 2, 1, 6); }},
    {"points within 1e-12 of a line, far off", [] { return normal_cloud(100, -1.2, 1, 1e-12, 1e3, 1e3, 7); }},
    {"points on a line of slope 0.1",
     [] {
         // 0.3·i and 0.03·i − 1 are rounded, so the stored points lie off the line by their last
         // digits. The spread across is then compared within the rounding allowance, not with 0.
         Points points;
         for (int i = 0; i < 30; ++i)
             points.emplace_back(0.3 * i, 0.03 * i - 1);
         return points;
     }},
    {"cloud of size 1e150", [] { return normal_cloud(100, 0.6, 1e150, 3e149, 0, 0, 8); }},
    {"cloud of size 1e300: variances past the doubles",
     [] { return normal_cloud(100, 0.6, 1e300, 3e299, 1e300, 0, 9); }},
    {"cloud of size 1e-300", [] { return normal_cloud(100, -0.6, 1e-300, 3e-301, 0, 1e-299, 10); }},
    {"vertical line at x = 1e200",
     [] {
         // x² = 1e400 is past the doubles although the variance in x is 0 and the one in y is
         // 8.25. Sums of raw squares would overflow here.
         Points points;
         for (int i = 0; i < 10; ++i)
             points.emplace_back(1e200, i);
         return points;
     }},
};

} // namespace

class Test_fit_statistics : public QObject {
    Q_OBJECT

private slots:
    void values_data()
    {
        // The row carries an index into value_sets, as an int needs no metatype declaration.
        QTest::addColumn<int>("set");
        for (int i = 0; i < int(std::size(value_sets)); ++i)
            QTest::newRow(value_sets[i].name) << i;
    }

    // Compares the statistics of a set with the fit, with the same fit over a list, and then
    // number by number with Reference. The tolerances are built from the reference's own spreads,
    // since the sets run from sizes of 1e-300 to 1e300.
    void values()
    {
        QFETCH(int, set);
        const Points points = value_sets[set].make();
        const Statistics s = statistics(points);
        const Reference r(points);
        const QString message = describe(s);

        // The fit's own line and quality, bit for bit, from any forward range.
        Line line;
        const double quality = VELK::linear_least_squares_fitting_2(points.begin(), points.end(), line);
        QVERIFY2(s.line.a() == line.a() && s.line.b() == line.b() && s.line.c() == line.c(), qPrintable(message));
        QCOMPARE(s.quality, quality);
        // A list has no random access, so this also holds the fit to stepping through its range.
        const std::list<Point> list(points.begin(), points.end());
        const Statistics from_list = statistics(list);
        QCOMPARE(from_list.rms_residual, s.rms_residual);
        QCOMPARE(from_list.angle_degrees, s.angle_degrees);

        QCOMPARE(s.n, points.size());
        // The relative tolerance grows with n, as the rounding of a sum does. Centroids below
        // 1e-250, as in the cloud of size 1e-300, are excused from it.
        QVERIFY2(near(s.centroid.x(), r.cx, points.size() * eps) || std::fabs(r.cx) < 1e-250, qPrintable(message));
        QVERIFY2(near(s.centroid.y(), r.cy, points.size() * eps) || std::fabs(r.cy) < 1e-250, qPrintable(message));

        // The covariance may cancel to nearly 0 between large terms, so its error is measured
        // against xx + yy and not against itself. It must be NaN when the larger variance has no
        // double.
        const long double spread = r.xx + r.yy;
        QVERIFY2(near(s.xx, r.xx, 1e-12L) && near(s.yy, r.yy, 1e-12L), qPrintable(message));
        QVERIFY2(!held(std::max(r.xx, r.yy)) ? std::isnan(s.xy)
                                             : std::fabs(s.xy - r.xy) <= 1e-12L * spread + DBL_TRUE_MIN,
                 qPrintable(message));
        QVERIFY2(near(s.l1, r.l1, 1e-12L), qPrintable(message));
        // Unlike l1, its root does fit: a cloud of size 1e300 has l1 near 1e600 but a deviation
        // near 1e300. So the number is required here even where l1 is NaN.
        QVERIFY2(near(s.sd_along, std::sqrt(r.l1), 1e-12L), qPrintable(message));
        // Across the line: as exact as the rounding of the offsets and of
        // the centroid allows, however thin the set is.
        const long double rms = std::sqrt(r.l2);
        // An absolute error of a few rounding steps at the size of the coordinates. For the thin
        // set at (1000, 1000) it is 8 · 2.2e-16 · 2001 = 3.6e-12, more than the 1e-12 width of the
        // set; a relative tolerance alone could not be met there.
        const long double rounding = 8 * eps * (std::sqrt(r.l1) + std::fabs(r.cx) + std::fabs(r.cy));
        QVERIFY2(std::fabs(s.rms_residual - rms) <= 1e-10L * rms + rounding, qPrintable(message));
        // The bound in the other branch is that of the rms, squared: a relative error of 1e-10
        // doubles to 2e-10, and an absolute error e turns rms² into (rms + e)², which is larger by
        // (2·rms + e)·e.
        if (!held(r.l1))
            QVERIFY2(std::isnan(s.l2) || held(r.l2), qPrintable(message));
        else
            QVERIFY2(std::fabs(s.l2 - r.l2) <= 2e-10L * r.l2 + (2 * rms + rounding) * rounding + DBL_TRUE_MIN,
                     qPrintable(message));

        // A unit direction, x > 0, at the angle in (−90°, 90°].
        const double ux = s.direction.x(), uy = s.direction.y();
        // The one direction allowed with x = 0 is (0, 1), which matches the +90° kept and the −90°
        // left out of the angle's range.
        QVERIFY2(std::fabs(std::hypot(ux, uy) - 1) <= 2 * eps && ux >= 0 && (ux > 0 || uy == 1), qPrintable(message));
        QVERIFY2(s.angle_degrees > -90 && s.angle_degrees <= 90, qPrintable(message));
        // A line's angle is defined modulo π. The remainder lies in [−π/2, π/2], so 89.99° and
        // −89.99° count as 0.02° apart.
        const long double angle_error = std::fabs(std::remainder(s.angle_degrees * pi / 180 - r.angle, pi));
        // The direction becomes sensitive as the spreads approach each other. For deviations 1.05
        // and 1, l2/l1 is about 0.907 and the allowance about 11 times that of a thin set.
        QVERIFY2(angle_error <= 4 * (points.size() + 4) * eps / (1 - r.l2 / r.l1), qPrintable(message));

        // The sets in the table have at least ten points and unequal spreads, so a standard error
        // must be present before it is read below.
        QVERIFY(s.angle_stderr_radians && s.angle_stderr_degrees);
        // The standard error is proportional to the rms, so the relative error of the rms,
        // rounding/rms, carries over to it. For points on a line that ratio says nothing, and it
        // is enough that both values are at most 1e-15.
        QVERIFY2(near(*s.angle_stderr_radians, r.stderr_radians(), 1e-9L + 2 * rounding / rms)
                     || (*s.angle_stderr_radians <= 1e-15 && r.stderr_radians() <= 1e-15),
                 qPrintable(QString("standard error %1, expected %2")
                                .arg(*s.angle_stderr_radians)
                                .arg(double(r.stderr_radians()))));
        QVERIFY(near(*s.angle_stderr_degrees, *s.angle_stderr_radians * 180 / pi, 4 * eps));

        // The ordinary regressions, where defined, through the centroid.
        if (r.xx > 0 && r.xx <= DBL_MAX) {
            QVERIFY2(s.y_on_x, qPrintable(message));
            // The slope that makes the vertical distances least; the line through the centroid
            // then has the intercept cy − m·cx.
            const long double m = r.xy / r.xx;
            QVERIFY2(near(s.y_on_x->slope, m, 1e-10L), qPrintable(message));
            // The two terms of the intercept can nearly cancel, so the error is measured against
            // their sizes. The 1e-300 keeps the bound above 0 when both are 0.
            QVERIFY(std::fabs(s.y_on_x->intercept - (r.cy - m * r.cx))
                    <= 1e-10L * (std::fabs(r.cy) + std::fabs(m * r.cx) + 1e-300L));
        }
        if (r.yy > 0 && r.yy <= DBL_MAX) {
            QVERIFY2(s.x_on_y, qPrintable(message));
            // The axes are exchanged: this line is x = m·y + b, so its slope is a change of x per
            // unit of y and not the inverse of the slope above.
            const long double m = r.xy / r.yy;
            QVERIFY2(near(s.x_on_y->slope, m, 1e-10L), qPrintable(message));
            QVERIFY(std::fabs(s.x_on_y->intercept - (r.cx - m * r.cy))
                    <= 1e-10L * (std::fabs(r.cx) + std::fabs(m * r.cy) + 1e-300L));
        }
    }

    // Small sets with exact answers, and what is undefined for each.
    void smallSets_data()
    {
        // Qt stores a list of its own points as test data without a declaration; smallSets copies
        // them into the kernel's points.
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("l1");
        QTest::addColumn<double>("l2");
        QTest::addColumn<double>("stderrRadians"); // NaN: none
        QTest::addColumn<double>("yOnXSlope");     // NaN: none
        QTest::addColumn<double>("xOnYSlope");     // NaN: none

        // Stands for a value that must be absent. The angle, l1 and l2 have numbers in all rows: a
        // set without a direction reports 0°.
        const double none = NAN;
        QTest::newRow("one point") << QList<QPointF>{{2, 3}} << 0.0 << 0.0 << 0.0 << none << none << none;
        QTest::newRow("equal points") << QList<QPointF>{{2, 3}, {2, 3}, {2, 3}} << 0.0 << 0.0 << 0.0 << none << none
                                      << none;
        // The points lie on a line, so l2 = 0, but two points say nothing about the scatter: the
        // error must be absent and not 0, as it is for the three points of the next row.
        QTest::newRow("two points: no standard error")
            << QList<QPointF>{{0, 0}, {2, 2}} << 45.0 << 2.0 << 0.0 << none << 1.0 << 1.0;
        // With no variance in x the slope of y on x would be 0/0. The other regression exists and
        // has slope 0, as x does not change with y.
        QTest::newRow("vertical line: no y on x")
            << QList<QPointF>{{1, 0}, {1, 1}, {1, 2}} << 90.0 << 2.0 / 3 << 0.0 << 0.0 << none << 0.0;
        QTest::newRow("horizontal line: no x on y")
            << QList<QPointF>{{0, 1}, {1, 1}, {2, 1}} << 0.0 << 2.0 / 3 << 0.0 << 0.0 << 0.0 << none;
        // Equal spreads leave the angle at 0° with no standard error. The regressions need only
        // their own variance, so both exist.
        QTest::newRow("square's corners: no direction")
            << QList<QPointF>{{1, 1}, {3, 1}, {3, 3}, {1, 3}} << 0.0 << 1.0 << 1.0 << none << 0.0 << 0.0;
        // Ratio 1/4, n = 4: √(1/4) / (√4 · 3/4) = 1/3.
        QTest::newRow("cross, taller than wide")
            << QList<QPointF>{{1, 0}, {-1, 0}, {0, 2}, {0, -2}} << 90.0 << 2.0 << 0.5 << 1.0 / 3 << 0.0 << 0.0;
        // Covariance (17, 8, 17)/4: values 25/4 and 9/4 along ±45°.
        QTest::newRow("four points along the diagonal") << QList<QPointF>{{0, 0}, {4, 1}, {1, 4}, {5, 5}} << 45.0
                                                        << 6.25 << 2.25 << 0.46875 << 8.0 / 17 << 8.0 / 17;
        // xx = yy = 8/9 and xy = −4/9, hence slopes of −1/2. With l2/l1 = 1/3 and n = 3 the
        // standard error is √(1/3)/(√3 · 2/3) = 1/2.
        QTest::newRow("right triangle: falling")
            << QList<QPointF>{{0, 0}, {2, 0}, {0, 2}} << -45.0 << 4.0 / 3 << 4.0 / 9
            << std::sqrt(1.0 / 3) / std::sqrt(3.0) / (2.0 / 3) << -0.5 << -0.5;
    }

    void smallSets()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, angle);
        QFETCH(double, l1);
        QFETCH(double, l2);
        QFETCH(double, stderrRadians);
        QFETCH(double, yOnXSlope);
        QFETCH(double, xOnYSlope);

        Points set;
        for (const QPointF& p : points)
            set.emplace_back(p.x(), p.y());
        const Statistics s = statistics(set);
        const QString message = describe(s);
        // Stricter than in the large sets: 8 rounding steps, absolute up to 1 and relative beyond.
        // A NaN result fails.
        const auto close = [](double got, double expected) {
            return std::fabs(got - expected) <= 8 * eps * std::max(1.0, std::fabs(expected));
        };
        QCOMPARE(s.n, set.size());
        QVERIFY2(close(s.angle_degrees, angle), qPrintable(message));
        QVERIFY2(close(s.l1, l1) && close(s.l2, l2), qPrintable(message));
        QVERIFY2(close(s.rms_residual, std::sqrt(l2)) && close(s.sd_along, std::sqrt(l1)), qPrintable(message));
        // Both units must be present or absent together, as the row has one column for the two.
        QCOMPARE(bool(s.angle_stderr_radians), !std::isnan(stderrRadians));
        QCOMPARE(bool(s.angle_stderr_degrees), !std::isnan(stderrRadians));
        if (s.angle_stderr_radians)
            QVERIFY2(close(*s.angle_stderr_radians, stderrRadians),
                     qPrintable(QString::number(*s.angle_stderr_radians)));
        QCOMPARE(bool(s.y_on_x), !std::isnan(yOnXSlope));
        QCOMPARE(bool(s.x_on_y), !std::isnan(xOnYSlope));
        if (s.y_on_x) {
            QVERIFY(close(s.y_on_x->slope, yOnXSlope));
            // Regression lines pass through the centroid, which fixes the intercept without a
            // column for it.
            QVERIFY(close(s.y_on_x->slope * s.centroid.x() + s.y_on_x->intercept, s.centroid.y()));
        }
        if (s.x_on_y) {
            QVERIFY(close(s.x_on_y->slope, xOnYSlope));
            // Here the slope multiplies y, and the result is compared with x.
            QVERIFY(close(s.x_on_y->slope * s.centroid.y() + s.x_on_y->intercept, s.centroid.x()));
        }
    }

    void noPoints()
    {
        const Points none;
        // An empty range is accepted. The mean of nothing is NaN, while the quality is a plain 0,
        // as for a set without a direction.
        const Statistics s = statistics(none);
        QCOMPARE(s.n, std::size_t(0));
        QVERIFY(std::isnan(s.centroid.x()) && std::isnan(s.centroid.y()));
        QVERIFY(!s.angle_stderr_radians && !s.y_on_x && !s.x_on_y);
        QCOMPARE(s.quality, 0.0);
    }

    // Points whose squares lie beyond the doubles, above or below: every
    // number either matches the long double computation or, for variances
    // that no double holds, is NaN; the quality is 1 only for points on a
    // line, and 1 - the ratio of the spreads otherwise.
    void extremeMagnitudes_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("on_a_line"); // exactly, as the long double reference cannot tell
        const QList<QPointF> four{{1, 1}, {-1, -1}, {1, -1}, {0.5, 0.1}};
        // Scaling by k multiplies the variances by k² and leaves angle, quality and standard error
        // alone. So 1e155 gives variances near 1e310, above the largest double, and 1e-160 gives
        // 1e-320, below the smallest normal one.
        const auto scaled = [&four](double k) {
            QList<QPointF> out;
            for (const QPointF& p : four)
                out.append(p * k);
            return out;
        };
        QTest::newRow("four points at 1") << four << false;
        QTest::newRow("four points at 1e155: variances past the doubles") << scaled(1e155) << false;
        QTest::newRow("four points at 1e250") << scaled(1e250) << false;
        QTest::newRow("four points at 1e-160: variances below the doubles") << scaled(1e-160) << false;
        QTest::newRow("four points at 1e-300") << scaled(1e-300) << false;
        // Two difficulties at once: variances near 1e310 and equal spreads. The quality must still
        // be 0, which takes a ratio formed without the variances themselves overflowing.
        QTest::newRow("corners at 1e155: no direction")
            << QList<QPointF>{{1e155, 1e155}, {-1e155, -1e155}, {1e155, -1e155}, {-1e155, 1e155}} << false;
        QTest::newRow("1e300 along, 1 across")
            << QList<QPointF>{{1e300, 1}, {1e-300, 2}, {0, 0}, {-1e300, 1e-300}} << false;
        // The standard error is about 1e-400/2, less than the smallest subnormal, so a result of 0
        // is within its tolerance.
        QTest::newRow("1e300 along, 1e-100 across, no covariance")
            << QList<QPointF>{{1e300, 0}, {-1e300, 0}, {0, 1e-100}, {0, -1e-100}} << false;
        // The offsets across are subnormal and already hold fewer digits than other doubles; the
        // reference starts from the same stored points.
        QTest::newRow("1e-300 along, 1e-310 across")
            << QList<QPointF>{{1e-300, 0}, {-1e-300, 0}, {0, 1e-310}, {0, -1e-310}, {5e-301, 2e-310}} << false;
        QTest::newRow("1 along, 1e-200 across, no covariance")
            << QList<QPointF>{{1, 0}, {-1, 0}, {0, 1e-200}, {0, -1e-200}} << false;
        QTest::newRow("1 along, 1e-200 across")
            << QList<QPointF>{{1, 1e-200}, {-1, 0}, {0.5, -1e-200}, {-0.5, 0}} << false;
        QTest::newRow("on a line of slope 1e-300, exactly") << QList<QPointF>{{1e300, 1}, {0, 0}, {-1e300, -1}} << true;
    }

    void extremeMagnitudes()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, on_a_line);
        Points set;
        for (const QPointF& p : points)
            set.emplace_back(p.x(), p.y());
        const Statistics s = statistics(set);
        // Not const, because l2 is replaced below for points exactly on a line.
        Reference r(set);
        const QString message = describe(s);
        if (on_a_line) {
            // Exact comparisons: the line passes through the stored points, so any residue would
            // be an error. The reference's own l2 would hold the rounding of its sine and cosine,
            // and is set to 0 for the checks that follow.
            QVERIFY2(s.l2 == 0 && s.rms_residual == 0 && s.quality == 1, qPrintable(message));
            r.l2 = 0;
        }

        // The spreads: NaN exactly where no double holds them.
        QVERIFY2(near(s.l1, r.l1, 1e-12L), qPrintable(message));
        // Where l1 is representable, l2 may also be off by 1e-12 of l1, which covers an l2 of
        // 1e-400 beside an l1 of about 1: NaN and 0 both pass there.
        QVERIFY2(held(r.l1) ? near(s.l2, r.l2, 1e-10L) || std::fabs(s.l2 - r.l2) <= 1e-12L * r.l1
                            : std::isnan(s.l2) || near(s.l2, r.l2, 1e-10L),
                 qPrintable(message));
        // The variances are compared only where doubles hold both of them.
        QVERIFY2((near(s.xx, r.xx, 1e-12L) && near(s.yy, r.yy, 1e-12L)) || (!held(r.xx) || !held(r.yy)),
                 qPrintable(message));
        // Roots of the variances fit a double where the variances do not, so both deviations are
        // compared as numbers in every row.
        const long double rms = std::sqrt(r.l2), sd = std::sqrt(r.l1);
        QVERIFY2(std::fabs(s.sd_along - sd) <= 1e-12L * sd, qPrintable(message));
        QVERIFY2(std::fabs(s.rms_residual - rms) <= 1e-10L * rms + 8 * eps * rms, qPrintable(message));

        // The quality 1 - l2/l1, below 1 whenever the points are off the
        // line, 1 on it.
        const long double quality = r.l1 == r.l2 ? 0 : 1 - r.l2 / r.l1;
        // The tolerance leaves room for a quality held just under 1. At l2/l1 = 1e-400 the
        // difference 1 − l2/l1 rounds to 1 in double, and the next check demands that 1 is
        // reported for l2 = 0 alone.
        QVERIFY2(std::fabs(s.quality - quality) <= 4 * eps, qPrintable(message));
        QCOMPARE(s.quality == 1, r.l2 == 0);

        // With equal spreads the reference's angle has no meaning either, so nothing is compared.
        if (r.l1 != r.l2) {
            const long double angle_error = std::fabs(std::remainder(s.angle_degrees * pi / 180 - r.angle, pi));
            QVERIFY2(angle_error <= 1e-12L + 1e-12L * std::fabs(r.angle), qPrintable(message));
        }
        // The two conditions for a standard error: a third point and unequal spreads.
        if (set.size() >= 3 && r.l1 != r.l2) {
            QVERIFY2(s.angle_stderr_radians, qPrintable(message));
            const long double expected = r.stderr_radians();
            QVERIFY2(std::fabs(*s.angle_stderr_radians - expected) <= 1e-9L * expected + DBL_TRUE_MIN,
                     qPrintable(
                         QString("standard error %1, expected %2").arg(*s.angle_stderr_radians).arg(double(expected))));
        }
    }

    // The fit of a range continued over points appended to it is the fit
    // of the longer range, to the bits, where the longer range's pass is
    // the one the kept sums continue; none where it is not (sums out of the
    // doubles' range, a centre far off the centroid), nor where the first
    // fit kept nothing (a sample of fewer points than the centre's, a
    // scaled pass).
    void continuedFit_data()
    {
        // A row gives the first set, the points added to it, whether the first fit keeps its sums,
        // and whether these can then be continued. The last two are separate, as kept sums can
        // still be refused for the longer range.
        QTest::addColumn<int>("base");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("added");
        QTest::addColumn<double>("added_at");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("continued");
        QTest::newRow("one point") << 1500 << 1.0 << 0.0 << 1 << 0.0 << true << true;
        QTest::newRow("a hundred points, far from the origin") << 1500 << 1.0 << 1e8 << 100 << 1e8 << true << true;
        QTest::newRow("nearly straight: the distances read again") << 1500 << 1e-9 << 0.0 << 7 << 0.0 << true << true;
        // The added point lies near 1e200, so its square is about 1e400.
        QTest::newRow("a point whose square is past the doubles") << 1500 << 1.0 << 0.0 << 1 << 1e200 << true << false;
        // The 3000 points at 1e4 move the centroid from about 0 to 1e4 · 3000/4500 = 6667, far
        // from the first set.
        QTest::newRow("many points far off: the centre off") << 1500 << 1.0 << 0.0 << 3000 << 1e4 << true << false;
        QTest::newRow("fewer points than the centre's sample") << 500 << 1.0 << 0.0 << 1 << 0.0 << false << false;
        // Squares of 1e-170 are 1e-340, under the smallest subnormal of 4.9e-324, and would all
        // vanish.
        QTest::newRow("spreads below the doubles' squares") << 1500 << 1e-170 << 0.0 << 1 << 0.0 << false << false;
    }

    void continuedFit()
    {
        QFETCH(int, base);
        QFETCH(double, scale);
        QFETCH(double, offset);
        QFETCH(int, added);
        QFETCH(double, added_at);
        QFETCH(bool, kept);
        QFETCH(bool, continued);
        Points set;
        // Sines and cosines scatter the points without a generator. x shrinks only in the row of
        // 1e-170; at 1e-9 it keeps its size, so that the set becomes long and thin.
        for (int k = 0; k < base; ++k)
            set.emplace_back(offset + std::sin(k * 0.77) * (scale < 1e-100 ? scale : 1.0),
                             offset + scale * std::cos(k * 1.31));
        VELK::internal::One_pass_sums<double> sums;
        const Statistics first = VELK::fit_statistics_2(set.begin(), set.end(), &sums);
        QCOMPARE(sums.kept, kept);
        // Asking for the sums must not change the result. The texts are compared because the tiny
        // set has NaN among its numbers, which == would call different.
        QCOMPARE(describe(first), describe(statistics(set)));
        for (int k = 0; k < added; ++k)
            set.emplace_back(added_at + std::sin(k * 0.31), added_at + std::cos(k * 0.53) * 0.5);
        // The iterators are taken after the points have been added, as emplace_back may move the
        // vector's storage. The middle one marks where the first range ended and must match the
        // count behind the sums.
        const auto more = VELK::fit_statistics_2_appended(set.begin(), set.begin() + base, set.end(), sums);
        QCOMPARE(bool(more), continued);
        // For a refusal there is nothing to compare; the row has passed by getting no result.
        if (!more)
            return;
        const Statistics fresh = statistics(set);
        // The order must be the same as in the array below, since the two are compared as blocks
        // of memory.
        const double got[] = {more->centroid.x(),
                              more->centroid.y(),
                              more->xx,
                              more->xy,
                              more->yy,
                              more->l1,
                              more->l2,
                              more->line.a(),
                              more->line.b(),
                              more->line.c(),
                              more->quality,
                              more->rms_residual,
                              *more->angle_stderr_radians};
        const double want[] = {fresh.centroid.x(),
                               fresh.centroid.y(),
                               fresh.xx,
                               fresh.xy,
                               fresh.yy,
                               fresh.l1,
                               fresh.l2,
                               fresh.line.a(),
                               fresh.line.b(),
                               fresh.line.c(),
                               fresh.quality,
                               fresh.rms_residual,
                               *fresh.angle_stderr_radians};
        // Compares the bits, where QCOMPARE on doubles would let differences of about 1e-12 pass.
        // Arrays of double have no padding, so memcmp sees the values alone.
        QVERIFY2(std::memcmp(got, want, sizeof got) == 0, qPrintable(describe(*more) + " / " + describe(fresh)));
        QCOMPARE(more->n, fresh.n);
    }

    // A steep y-on-x line far from the origin has an intercept past the
    // doubles: no equation, rather than an infinite one.
    void regressionPastTheDoubles()
    {
        // The slope of y on x is about 6e9, so the intercept is near −6e9 · 1e300 = −6e309, past
        // the largest double. The slope of x on y is about 1e-10 and its intercept near 1e300,
        // which fits.
        Points points;
        for (int i = 0; i < 5; ++i)
            points.emplace_back(1e300 + 1e290 * i, 1e300 * i * (i % 2 ? 1 : 0.5));
        const Statistics s = statistics(points);
        QVERIFY(!s.y_on_x);
        QVERIFY(s.x_on_y && std::isfinite(s.x_on_y->intercept));
        QVERIFY(std::isfinite(s.rms_residual) && std::isfinite(s.sd_along) && s.angle_stderr_radians);
    }

    // The standard error is the scatter of the fitted angle over samples of
    // normally scattered points: 200 points at variance ratios 4 and 16,
    // against the angles of many seeded samples.
    void standardErrorMatchesScatter_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("ratio 4") << 4.0;
        QTest::newRow("ratio 16") << 16.0;
    }

    void standardErrorMatchesScatter()
    {
        QFETCH(double, ratio);
        const int points = 200;
        const int samples = 3000;
        const double angle = 0.4;
        // The rows have seeds of their own. The engine lives outside the loop and is passed by
        // reference, so each sample continues the stream; a seed passed inside would repeat one
        // cloud 3000 times.
        std::mt19937_64 rng(ratio == 4 ? 11 : 12);
        long double sum_squares = 0, sum_stderr = 0;
        for (int i = 0; i < samples; ++i) {
            const Points set = normal_cloud(points, angle, std::sqrt(ratio), 1, 3, -2, rng);
            const Statistics s = statistics(set);
            const long double error = std::remainder(s.angle_degrees * pi / 180 - angle, pi);
            // Squared about the true angle, not about the mean of the samples, so a systematic
            // error of the fit would add to the scatter as well.
            sum_squares += error * error;
            sum_stderr += *s.angle_stderr_radians;
        }
        const double scatter = std::sqrt(double(sum_squares / samples));
        const double mean_stderr = double(sum_stderr / samples);
        // The standard error with the true variances ratio and 1: for ratio 4, √(4/(200 · 9)) =
        // 0.0471 rad; for ratio 16, √(16/(200 · 225)) = 0.0189 rad.
        const double expected = std::sqrt(ratio / (points * (ratio - 1) * (ratio - 1)));
        qDebug("ratio %g: scatter of the angle %.4f rad, mean standard error %.4f, formula %.4f", ratio, scatter,
               mean_stderr, expected);
        // A root mean square over 3000 roughly normal errors is itself uncertain by about 1/√6000
        // = 1.3 %, so 15 % leaves ample room for chance while a wrong factor such as √2 would
        // fail.
        QVERIFY(std::fabs(mean_stderr / scatter - 1) < 0.15);
        QVERIFY(std::fabs(expected / scatter - 1) < 0.15);
    }
};

VELK_TEST(Test_fit_statistics)
#include "test_fit_statistics.moc"
