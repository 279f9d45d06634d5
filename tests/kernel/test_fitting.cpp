// The least-squares line: the exact answers for small sets, the eigen system's
// branches, hard inputs judged against a long double reference, and a
// randomized corpus that must never yield a line that is not finite.
#include "fit_reference.h"
#include "velk_test.h"

#include "kernel/linear_least_squares_fitting_2.h"

#include <QList>
#include <QPointF>
#include <QtTest>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <forward_list>
#include <list>
#include <random>

using namespace velk_test;
using Vector = VELK::Vector_2<Kernel>;
using Line = VELK::Line_2<Kernel>;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double eps = DBL_EPSILON;

Points to_points(const QList<QPointF>& list)
{
    Points points;
    for (const QPointF& p : list)
        points.emplace_back(p.x(), p.y());
    return points;
}

struct Fit {
    Line line;
    Point centroid;
    double quality = 0;
};

template <class Range>
Fit fit(const Range& points)
{
    Fit f;
    f.quality = VELK::linear_least_squares_fitting_2(points.begin(), points.end(), f.line, f.centroid);
    return f;
}

bool close(double got, double expected, double tolerance)
{
    return std::fabs(got - expected) <= tolerance * std::max(1.0, std::fabs(expected));
}

// Equal up to a common non-zero factor.
bool proportional(const Line& l, double a, double b, double c)
{
    const double k = b != 0 ? l.b() / b : l.a() / a;
    return k != 0 && close(l.a(), k * a, 4 * eps) && close(l.b(), k * b, 4 * eps) && close(l.c(), k * c, 4 * eps);
}

QString describe(const Fit& f)
{
    return QString("line %1 x + %2 y + %3 = 0, quality %4, centroid (%5, %6)")
        .arg(f.line.a(), 0, 'g', 17)
        .arg(f.line.b(), 0, 'g', 17)
        .arg(f.line.c(), 0, 'g', 17)
        .arg(f.quality, 0, 'g', 17)
        .arg(f.centroid.x(), 0, 'g', 17)
        .arg(f.centroid.y(), 0, 'g', 17);
}

// The vertices of a regular polygon: a set without a preferred direction,
// whose covariance comes out isotropic only up to rounding.
Points polygon(int n, double radius, double rotation, double ox, double oy)
{
    Points points;
    for (int i = 0; i < n; ++i) {
        const double t = rotation + 2 * pi * i / n;
        points.emplace_back(ox + radius * std::cos(t), oy + radius * std::sin(t));
    }
    return points;
}

// n points of an ellipse-shaped cloud (semi-axes 1 and `minor`) turned by
// `angle`, scaled and moved; a fixed seed makes every run the same.
Points cloud(int n, double angle, double minor, double scale, double ox, double oy, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    Points points;
    const double c = std::cos(angle), s = std::sin(angle);
    while (int(points.size()) < n) {
        const double x = u(rng), y = u(rng);
        if (x * x + y * y > 1)
            continue;
        const double ex = x, ey = y * minor;
        points.emplace_back(ox + scale * (c * ex - s * ey), oy + scale * (s * ex + c * ey));
    }
    return points;
}

// The points (x0 + i, y0 + slope·i), i = 0..n−1, or their mirror image
// across the diagonal.
Points on_line(int n, double slope, double x0, double y0, bool transposed)
{
    Points points;
    for (int i = 0; i < n; ++i) {
        const double x = x0 + i, y = y0 + slope * i;
        if (transposed)
            points.emplace_back(y, x);
        else
            points.emplace_back(x, y);
    }
    return points;
}

Points scaled(const Points& points, double factor)
{
    Points out;
    for (const Point& p : points)
        out.emplace_back(p.x() * factor, p.y() * factor);
    return out;
}

// A forward iterator over points that counts how often a point is read.
struct Counting_iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = Point;
    using difference_type = std::ptrdiff_t;
    using pointer = const Point*;
    using reference = const Point&;

    Points::const_iterator it;
    int* reads;

    const Point& operator*() const
    {
        ++*reads;
        return *it;
    }
    Counting_iterator& operator++()
    {
        ++it;
        return *this;
    }
    Counting_iterator operator++(int)
    {
        Counting_iterator before = *this;
        ++it;
        return before;
    }
    bool operator==(const Counting_iterator& other) const { return it == other.it; }
    bool operator!=(const Counting_iterator& other) const { return it != other.it; }
};

// What every fit of two or more finite points must give: finite numbers, a
// line with a direction, through the returned centroid, which lies within
// the points' bounding box.
QString sound_fit_fault(const Points& points, const Fit& f)
{
    const Line& l = f.line;
    if (!std::isfinite(l.a()) || !std::isfinite(l.b()) || !std::isfinite(l.c()))
        return "a coefficient is not finite";
    if (l.a() == 0 && l.b() == 0)
        return "the line has no direction";
    if (!(f.quality >= 0 && f.quality <= 1))
        return "the quality is outside [0, 1]";
    // The box is widened by the rounding of the sums: n equal values need not
    // sum to n times the value.
    long double lo_x = INFINITY, hi_x = -INFINITY, lo_y = INFINITY, hi_y = -INFINITY;
    for (const Point& p : points) {
        lo_x = std::min<long double>(lo_x, p.x());
        hi_x = std::max<long double>(hi_x, p.x());
        lo_y = std::min<long double>(lo_y, p.y());
        hi_y = std::max<long double>(hi_y, p.y());
    }
    const long double slack = (points.size() + 1) * eps;
    const long double wx = slack * std::max(std::fabs(lo_x), std::fabs(hi_x));
    const long double wy = slack * std::max(std::fabs(lo_y), std::fabs(hi_y));
    const double cx = f.centroid.x(), cy = f.centroid.y();
    if (!(std::isfinite(cx) && std::isfinite(cy) && cx >= lo_x - wx && cx <= hi_x + wx && cy >= lo_y - wy
          && cy <= hi_y + wy))
        return "the centroid lies outside the points' bounding box";
    if (residual(l.a(), l.b(), l.c(), cx, cy) > 4 * eps * term_size(l.a(), l.b(), l.c(), cx, cy) + 2 * DBL_TRUE_MIN)
        return "the line misses the centroid";
    return QString();
}

// Sets whose direction is well defined but hard to compute: nearly
// horizontal or vertical, far from the origin, of extreme magnitude, larger
// than the sample for the provisional centre. The tolerance bounds the angle
// of the fitted line from the reference's; for the nearly axis-parallel sets
// (from_axis) it bounds the relative error of the slope against the nearer
// axis, since that small slope is what the line carries.
struct Hard_input {
    const char* name;
    double tolerance;
    bool from_axis;
    Points (*make)();
};

const Hard_input hard_inputs[] = {
    {"slope 1e-8", 1e-13, true, [] { return on_line(10, 1e-8, 0, 0, false); }},
    {"slope 1e-12", 1e-13, true, [] { return on_line(25, 1e-12, -3, 2, false); }},
    {"slope -1e-17", 1e-13, true, [] { return on_line(7, -1e-17, 0, 0, false); }},
    {"slope 1e-8, moved to x = 1e8", 1e-13, true, [] { return on_line(10, 1e-8, 1e8, 0, false); }},
    {"slope 3e-300", 1e-13, true, [] { return on_line(5, 3e-300, 0, 0, false); }},
    {"steep, 1e-8 from vertical", 1e-13, true, [] { return on_line(10, 1e-8, 0, 0, true); }},
    {"steep, 1e-12 from vertical", 1e-13, true, [] { return on_line(25, 1e-12, -3, 2, true); }},
    {"steep, 1e-17 from vertical, moved to y = 1e8", 1e-13, true, [] { return on_line(7, -1e-17, 1e8, 0, true); }},
    {"steep, 1e-15 from vertical, at x = 1e300", 1e-13, true,
     [] {
         // Its line's c = slope · x would overflow: the direction is scaled down.
         Points points;
         for (int i = 0; i < 5; ++i)
             points.emplace_back(1e300 + 1e285 * i, 1e300 * i);
         return points;
     }},
    {"thin cloud, 1e-9 from horizontal", 1e-13, true, [] { return cloud(200, 1e-9, 1e-3, 1, 0, 0, 1); }},
    {"cloud turned 30 degrees, moved by 1e8", 4e-15, false, [] { return cloud(200, pi / 6, 0.2, 1, 1e8, 1e8, 2); }},
    {"cloud turned 100 degrees, moved by (-1e8, 3e8)", 4e-15, false,
     [] { return cloud(200, pi * 100 / 180, 0.5, 1, -1e8, 3e8, 3); }},
    {"flat cloud, 1e-6 wide, moved by 1e6", 4e-15, false, [] { return cloud(100, 0.3, 1e-3, 1e-6, 1e6, 1e6, 4); }},
    {"cloud of size 1e300", 4e-15, false, [] { return cloud(100, 0.6, 0.3, 1e300, 0, 0, 5); }},
    {"cloud near the largest doubles", 4e-15, false,
     [] { return cloud(100, 2.2, 0.3, DBL_MAX / 2, DBL_MAX / 2, -DBL_MAX / 3, 6); }},
    {"cloud of size 1e-300", 4e-15, false, [] { return cloud(100, 0.6, 0.3, 1e-300, 0, 0, 7); }},
    {"cloud of subnormal size", 4e-15, false, [] { return cloud(100, 0.6, 0.3, 1e-310, 1e-310, 0, 8); }},
    {"cloud mixing 1e300 and 1e-300", 4e-15, false,
     [] {
         Points points = cloud(50, 0.8, 0.2, 1e300, 0, 0, 9);
         const Points small = cloud(50, 2.0, 0.2, 1e-300, 0, 0, 10);
         points.insert(points.end(), small.begin(), small.end());
         return points;
     }},
    {"5000 points moved by 1e8", 4e-15, false, [] { return cloud(5000, 0.7, 0.3, 1, 1e8, -1e8, 11); }},
    {"5000 points along a line, in order", 4e-15, false,
     [] {
         Points points = cloud(5000, 0.4, 0.05, 1, 0, 0, 12);
         std::sort(points.begin(), points.end(), [](const Point& p, const Point& q) { return p.x() < q.x(); });
         return points;
     }},
    {"3000 points, the first 1024 in a far cluster", 4e-15, false,
     [] {
         Points points = cloud(1024, 0, 1, 1e-3, 50, 20, 13);
         const Points rest = cloud(1976, 2.5, 0.2, 1, 0, 0, 14);
         points.insert(points.end(), rest.begin(), rest.end());
         return points;
     }},
};

const Hard_input& hard_input(const char* name)
{
    for (const Hard_input& h : hard_inputs)
        if (std::strcmp(h.name, name) == 0)
            return h;
    qFatal("no hard input %s", name);
}

} // namespace

class Test_fitting : public QObject {
    Q_OBJECT

private slots:
    void exactCases_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("cx");
        QTest::addColumn<double>("cy");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("quality");

        QTest::newRow("one point: horizontal") << QList<QPointF>{{2, 3}} << 2.0 << 3.0 << 0.0 << 1.0 << -3.0 << 0.0;
        QTest::newRow("equal points: horizontal")
            << QList<QPointF>{{-1, 5}, {-1, 5}, {-1, 5}} << -1.0 << 5.0 << 0.0 << 1.0 << -5.0 << 0.0;
        QTest::newRow("diagonal pair") << QList<QPointF>{{0, 0}, {1, 1}} << 0.5 << 0.5 << -1.0 << 1.0 << 0.0 << 1.0;
        QTest::newRow("four points along the diagonal")
            << QList<QPointF>{{0, 0}, {4, 1}, {1, 4}, {5, 5}} << 2.5 << 2.5 << -1.0 << 1.0 << 0.0 << 0.64;
        QTest::newRow("right triangle") << QList<QPointF>{{0, 0}, {2, 0}, {0, 2}} << 2.0 / 3 << 2.0 / 3 << 1.0 << 1.0
                                        << -4.0 / 3 << 2.0 / 3;
        QTest::newRow("diamond: isotropic")
            << QList<QPointF>{{1, 0}, {-1, 0}, {0, 1}, {0, -1}} << 0.0 << 0.0 << 0.0 << 1.0 << 0.0 << 0.0;
        QTest::newRow("square corners: isotropic")
            << QList<QPointF>{{1, 1}, {3, 1}, {3, 3}, {1, 3}} << 2.0 << 2.0 << 0.0 << 1.0 << -2.0 << 0.0;
        QTest::newRow("vertical line") << QList<QPointF>{{0, 0}, {0, 1}, {0, 2}} << 0.0 << 1.0 << -1.0 << 0.0 << 0.0
                                       << 1.0;
        QTest::newRow("vertical line x = 3")
            << QList<QPointF>{{3, -1}, {3, 4}} << 3.0 << 1.5 << -1.0 << 0.0 << 3.0 << 1.0;
        QTest::newRow("horizontal line") << QList<QPointF>{{0, 0}, {1, 0}, {2, 0}} << 1.0 << 0.0 << 0.0 << 1.0 << 0.0
                                         << 1.0;
        // No covariance between x and y: the line runs along the axis of the
        // larger spread, and the quality is 1 − smaller/larger.
        QTest::newRow("cross, taller than wide: vertical")
            << QList<QPointF>{{1, 0}, {-1, 0}, {0, 2}, {0, -2}} << 0.0 << 0.0 << -1.0 << 0.0 << 0.0 << 0.75;
        QTest::newRow("cross, wider than tall: horizontal")
            << QList<QPointF>{{2, 1}, {-2, 1}, {0, 2}, {0, 0}} << 0.0 << 1.0 << 0.0 << 1.0 << -1.0 << 0.75;
        QTest::newRow("rectangle's corners, taller than wide")
            << QList<QPointF>{{0, 0}, {1, 0}, {1, 3}, {0, 3}} << 0.5 << 1.5 << -1.0 << 0.0 << 0.5 << 1 - 1.0 / 9;
        // A coordinate that is the same in every point has no spread, however
        // large it is: the mean of equal values is that value.
        QTest::newRow("vertical line at x = 1e200")
            << QList<QPointF>{{1e200, 0}, {1e200, 1}, {1e200, 2}, {1e200, 3}, {1e200, 4},
                              {1e200, 5}, {1e200, 6}, {1e200, 7}, {1e200, 8}, {1e200, 9}}
            << 1e200 << 4.5 << -1.0 << 0.0 << 1e200 << 1.0;
        QTest::newRow("vertical line at x = 3e307")
            << QList<QPointF>{{3e307, 0}, {3e307, 1}, {3e307, 2}} << 3e307 << 1.0 << -1.0 << 0.0 << 3e307 << 1.0;
        QTest::newRow("horizontal line at y = -7e305")
            << QList<QPointF>{{-3, -7e305}, {1, -7e305}, {2, -7e305}, {8, -7e305}, {9, -7e305}} << 3.4 << -7e305 << 0.0
            << 1.0 << 7e305 << 1.0;
        // Equal points beyond 2^1022, whose halved differences are taken.
        QTest::newRow("one point at 1e308") << QList<QPointF>{{1e308, 0}} << 1e308 << 0.0 << 0.0 << 1.0 << 0.0 << 0.0;
        QTest::newRow("equal points at 1e308")
            << QList<QPointF>{{1e308, 0}, {1e308, 0}} << 1e308 << 0.0 << 0.0 << 1.0 << 0.0 << 0.0;
        QTest::newRow("equal points near the largest doubles")
            << QList<QPointF>{{-DBL_MAX, DBL_MAX}, {-DBL_MAX, DBL_MAX}, {-DBL_MAX, DBL_MAX}} << -DBL_MAX << DBL_MAX
            << 0.0 << 1.0 << -DBL_MAX << 0.0;
        QTest::newRow("collinear, slope 2")
            << QList<QPointF>{{0, 0}, {1, 2}, {2, 4}} << 1.0 << 2.0 << -2.0 << 1.0 << 0.0 << 1.0;
        QTest::newRow("collinear, slope -1/2")
            << QList<QPointF>{{0, 1}, {2, 0}, {4, -1}} << 2.0 << 0.0 << 0.5 << 1.0 << -1.0 << 1.0;
    }

    void exactCases()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, cx);
        QFETCH(double, cy);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(double, quality);

        // Any forward range gives the same answer.
        const Points vector = to_points(points);
        const std::list<Point> list(vector.begin(), vector.end());
        const std::forward_list<Point> forward(vector.begin(), vector.end());
        const Fit fits[] = {fit(vector), fit(list), fit(forward)};
        for (const Fit& f : fits) {
            QVERIFY2(close(f.centroid.x(), cx, eps) && close(f.centroid.y(), cy, eps), qPrintable(describe(f)));
            QVERIFY2(proportional(f.line, a, b, c), qPrintable(describe(f)));
            QVERIFY2(close(f.quality, quality, 2 * eps), qPrintable(describe(f)));
        }

        // The three-argument form gives the same line.
        Line line;
        const double q = VELK::linear_least_squares_fitting_2(vector.begin(), vector.end(), line);
        QVERIFY(q == fits[0].quality);
        QVERIFY(line.a() == fits[0].line.a() && line.b() == fits[0].line.b() && line.c() == fits[0].line.c());
    }

    void emptyRange()
    {
        // Not a valid call; what it gives is still defined: a NaN centroid,
        // the isotropic branch, and a line whose c is NaN.
        const Points none;
        const Fit f = fit(none);
        QVERIFY(std::isnan(f.centroid.x()) && std::isnan(f.centroid.y()));
        QVERIFY(f.line.a() == 0 && f.line.b() == 1 && std::isnan(f.line.c()));
        QCOMPARE(f.quality, 0.0);
    }

    void generalLineHasUnitB()
    {
        // Through the centroid along (1, y1): b = 1, a = −y1, c = y1·cx − cy.
        const Points points = to_points({{0, 0}, {4, 1}, {1, 4}, {5, 5}, {7, 3}});
        const Fit f = fit(points);
        QCOMPARE(f.line.b(), 1.0);
        QVERIFY(f.line.c() == -f.line.a() * f.centroid.x() - f.centroid.y());
    }

    void eigenSystem_data()
    {
        QTest::addColumn<double>("xx");
        QTest::addColumn<double>("xy");
        QTest::addColumn<double>("yy");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<QPointF>("firstVector");
        QTest::addColumn<QPointF>("secondVector");

        QTest::newRow("zero") << 0.0 << 0.0 << 0.0 << 1.0 << 1.0 << QPointF(1, 0) << QPointF(0, 1);
        QTest::newRow("isotropic") << 2.0 << 0.0 << 2.0 << 1.0 << 1.0 << QPointF(1, 0) << QPointF(0, 1);
        // Diagonal: the values are the diagonal, the larger first, with its axis.
        QTest::newRow("diagonal, yy larger") << 2.0 << 0.0 << 8.0 << 8.0 << 2.0 << QPointF(0, 1) << QPointF(1, 0);
        QTest::newRow("diagonal, xx larger") << 8.0 << 0.0 << 2.0 << 8.0 << 2.0 << QPointF(1, 0) << QPointF(0, 1);
        QTest::newRow("diagonal, no xx") << 0.0 << 0.0 << 3.0 << 3.0 << 0.0 << QPointF(0, 1) << QPointF(1, 0);
        QTest::newRow("diagonal, no yy") << 5.0 << 0.0 << 0.0 << 5.0 << 0.0 << QPointF(1, 0) << QPointF(0, 1);
        QTest::newRow("diagonal, huge") << 1e300 << 0.0 << 3e300 << 3e300 << 1e300 << QPointF(0, 1) << QPointF(1, 0);
        QTest::newRow("diagonal, far apart")
            << 1e-300 << 0.0 << DBL_MAX << DBL_MAX << 1e-300 << QPointF(0, 1) << QPointF(1, 0);
        QTest::newRow("equal diagonal") << 17.0 << 8.0 << 17.0 << 25.0 << 9.0 << QPointF(1, 1) << QPointF(1, -1);
        QTest::newRow("singular") << 2.0 << 4.0 << 8.0 << 10.0 << 0.0 << QPointF(1, 2) << QPointF(1, -0.5);
        QTest::newRow("singular, xx > yy") << 8.0 << -4.0 << 2.0 << 10.0 << 0.0 << QPointF(1, -0.5) << QPointF(1, 2);
        QTest::newRow("negative definite: clamped, smaller first")
            << -2.0 << 1.0 << -2.0 << 0.0 << 0.0 << QPointF(1, -1) << QPointF(1, 1);
        QTest::newRow("huge") << 17e300 << 8e300 << 17e300 << 25e300 << 9e300 << QPointF(1, 1) << QPointF(1, -1);
        QTest::newRow("tiny") << 2e-300 << 4e-300 << 8e-300 << 10e-300 << 0.0 << QPointF(1, 2) << QPointF(1, -0.5);
        // The larger eigenvalue, 1.25 · 2^1023, is past the largest double.
        QTest::newRow("largest doubles") << std::ldexp(1.0, 1023) << std::ldexp(1.0, 1022) << std::ldexp(1.0, 1021)
                                         << double(INFINITY) << 0.0 << QPointF(1, 0.5) << QPointF(1, -2);
        // The slopes b/(λ − c) and (λ − a)/b: either form, picked right, holds
        // a slope far below the rounding of the diagonal.
        QTest::newRow("nearly diagonal") << 1.0 << 1e-10 << 0.0 << 1.0 << 0.0 << QPointF(1, 1e-10) << QPointF(1, -1e10);
        QTest::newRow("nearly diagonal, steep")
            << 0.0 << 1e-10 << 1.0 << 1.0 << 0.0 << QPointF(1, 1e10) << QPointF(1, -1e-10);
        QTest::newRow("slope past the largest double")
            << 0.0 << 1e-320 << 1.0 << 1.0 << 0.0 << QPointF(0, 1) << QPointF(1, -1e-320);
    }

    void eigenSystem()
    {
        QFETCH(double, xx);
        QFETCH(double, xy);
        QFETCH(double, yy);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(QPointF, firstVector);
        QFETCH(QPointF, secondVector);

        const double covariance[3] = {xx, xy, yy};
        std::pair<Vector, Vector> vectors;
        std::pair<double, double> values(-7, -7);
        VELK::eigen_symmetric_2(covariance, vectors, values);

        const auto message = QString("values (%1, %2), vectors (%3, %4), (%5, %6)")
                                 .arg(values.first, 0, 'g', 17)
                                 .arg(values.second, 0, 'g', 17)
                                 .arg(vectors.first.x(), 0, 'g', 17)
                                 .arg(vectors.first.y(), 0, 'g', 17)
                                 .arg(vectors.second.x(), 0, 'g', 17)
                                 .arg(vectors.second.y(), 0, 'g', 17);
        const auto near = [](double got, double expected) {
            return got == expected || std::fabs(got - expected) <= 4 * eps * std::fabs(expected);
        };
        QVERIFY2(near(values.first, first) && near(values.second, second), qPrintable(message));
        QVERIFY2(near(vectors.first.x(), firstVector.x()) && near(vectors.first.y(), firstVector.y()),
                 qPrintable(message));
        QVERIFY2(near(vectors.second.x(), secondVector.x()) && near(vectors.second.y(), secondVector.y()),
                 qPrintable(message));
    }

    void hardInputs_data()
    {
        QTest::addColumn<int>("set");
        for (int i = 0; i < int(std::size(hard_inputs)); ++i)
            QTest::newRow(hard_inputs[i].name) << i;
    }

    void hardInputs()
    {
        QFETCH(int, set);
        const Hard_input& input = hard_inputs[set];
        const double tolerance = input.tolerance;
        const bool fromAxis = input.from_axis;

        const Points points = input.make();
        const Fit f = fit(points);
        const QString fault = sound_fit_fault(points, f);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + ": " + describe(f)));

        const Reference_fit r = reference_fit(points);
        const long double reference_slope = r.slope_from_axis();
        const long double error = fromAxis ? std::fabs(slope_from_axis(f.line.a(), f.line.b()) - reference_slope)
                                           : angle_error(f.line.a(), f.line.b(), r.angle());
        const long double allowed = fromAxis ? tolerance * std::fabs(reference_slope) : tolerance;
        QVERIFY2(error <= allowed, qPrintable(QString("error %1 (reference %2): ")
                                                  .arg(double(error), 0, 'g', 3)
                                                  .arg(double(fromAxis ? reference_slope : r.angle()), 0, 'g', 17)
                                              + describe(f)));
        QVERIFY(std::fabs(f.quality - r.quality()) <= 1e-12);
        // The centroid: within the rounding of n additions of the coordinates.
        long double size_x = 0, size_y = 0;
        for (const Point& p : points) {
            size_x = std::max<long double>(size_x, std::fabs(p.x()));
            size_y = std::max<long double>(size_y, std::fabs(p.y()));
        }
        QVERIFY(std::fabs(f.centroid.x() - r.cx) <= points.size() * eps * size_x + DBL_TRUE_MIN);
        QVERIFY(std::fabs(f.centroid.y() - r.cy) <= points.size() * eps * size_y + DBL_TRUE_MIN);
    }

    // A large set is read once, after a look at its first points for a
    // provisional centre; twice when those lie far from the centroid. Small
    // sets are read twice.
    void readsOfTheRange_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<int>("reads");
        QTest::newRow("small") << QString() << 2 * 500;
        QTest::newRow("large") << "5000 points moved by 1e8" << 1024 + 5000;
        QTest::newRow("large, in order") << "5000 points along a line, in order" << 1024 + 2 * 5000;
        QTest::newRow("large, first points far off")
            << "3000 points, the first 1024 in a far cluster" << 1024 + 2 * 3000;
    }

    void readsOfTheRange()
    {
        QFETCH(QString, set);
        QFETCH(int, reads);
        const Points points = set.isEmpty() ? cloud(500, 0.3, 0.5, 1, 0, 0, 20) : hard_input(qPrintable(set)).make();
        int count = 0;
        Line line;
        VELK::linear_least_squares_fitting_2(Counting_iterator{points.begin(), &count},
                                             Counting_iterator{points.end(), &count}, line);
        QCOMPARE(count, reads);
    }

    // Regular polygons have no preferred direction; rounding leaves their
    // covariance isotropic up to a few units of the last place, on either
    // side. The fit must still give a finite line through the centroid.
    void symmetricSets()
    {
        int sets = 0;
        for (int n = 3; n <= 40; ++n)
            for (double radius : {1.0, 0.7, 3.0, 1e-3, 1e5})
                for (double rotation : {0.0, 0.1, 0.7, 1.0})
                    for (double offset : {0.0, 0.3, 10.0, 1e3}) {
                        const Points points = polygon(n, radius, rotation, offset, -offset / 2);
                        const Fit f = fit(points);
                        const QString fault = sound_fit_fault(points, f);
                        QVERIFY2(fault.isEmpty(), qPrintable(QString("n = %1, radius %2, rotation %3, offset %4: ")
                                                                 .arg(n)
                                                                 .arg(radius)
                                                                 .arg(rotation)
                                                                 .arg(offset)
                                                             + fault + ": " + describe(f)));
                        ++sets;
                    }
        QCOMPARE(sets, 38 * 5 * 4 * 4);
    }

    // Scaling a set by a power of two is exact, so it may change neither the
    // direction nor the quality, even where the squares of the offsets
    // overflow or underflow and have to be rescaled.
    void powerOfTwoScaleChangesNothing_data()
    {
        QTest::addColumn<int>("exponent");
        for (int e : {-1000, -600, -300, -1, 1, 300, 600, 1000})
            QTest::addRow("2^%d", e) << e;
    }

    void powerOfTwoScaleChangesNothing()
    {
        QFETCH(int, exponent);
        const Points base[] = {
            to_points({{0, 0}, {4, 1}, {1, 4}, {5, 5}}),
            to_points({{0, 0}, {1, 0}, {2, 0}}),
            to_points({{0, 0}, {0, 1}, {0, 2}}),
            to_points({{1, 0}, {-1, 0}, {0, 1}, {0, -1}}),
            to_points({{0, 0}, {2, 0}, {0, 2}}),
            to_points({{1, 0}, {-1, 0}, {0, 2}, {0, -2}}),
            cloud(50, 0.4, 0.3, 1, 2, -1, 7),
            cloud(50, 1.9, 0.01, 4, 0, 0, 8),
        };
        for (const Points& points : base) {
            const Fit plain = fit(points);
            const Fit f = fit(scaled(points, std::ldexp(1.0, exponent)));
            const QString fault = sound_fit_fault(points, plain);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
            // The same slope: a/b unchanged (b is 1 or 0 for these sets).
            QVERIFY2(f.line.a() == plain.line.a() && f.line.b() == plain.line.b(),
                     qPrintable(describe(plain) + " became " + describe(f)));
            QVERIFY2(f.quality == plain.quality, qPrintable(describe(plain) + " became " + describe(f)));
        }
    }

    // Sets of every kind and scale, drawn from a fixed seed: none may give a
    // coefficient that is not finite, and those with a well-conditioned
    // direction must find it to within the rounding of their sums.
    void randomCorpus()
    {
        std::mt19937_64 rng(20240917);
        auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        auto magnitude = [&](double lo_exponent, double hi_exponent) {
            return std::pow(10.0, uniform(lo_exponent, hi_exponent));
        };

        int well_conditioned = 0;
        long double worst = 0;
        for (int i = 0; i < 20000; ++i) {
            // Mostly small sets; every 400th one larger than the sample that
            // gives the provisional centre.
            const int n = i % 400 == 0 ? 1025 + int(rng() % 3000) : 2 + int(rng() % (i % 10 == 0 ? 300 : 30));
            const int kind = int(rng() % 7);
            const double scale = magnitude(-300, 300) * (rng() % 8 == 0 ? 1e8 : 1);
            const double ox = (rng() % 2 ? 1 : -1) * scale * magnitude(-3, 8);
            const double oy = (rng() % 2 ? 1 : -1) * scale * magnitude(-3, 8);
            Points points;
            switch (kind) {
            case 0: // a cloud of any shape, size and place
                points = cloud(n, uniform(0, pi), magnitude(-6, 0), scale, ox, oy, unsigned(rng()));
                break;
            case 1: // collinear
                points = scaled(on_line(n, uniform(-3, 3), uniform(-5, 5), uniform(-5, 5), rng() % 2), scale);
                break;
            case 2: // a few distinct points, repeated
                for (int k = 0; k < n; ++k)
                    points.emplace_back(ox + scale * double(k % 3), oy - scale * double(k % 2));
                break;
            case 3: // symmetric
                points = polygon(std::max(n, 3), scale, uniform(0, pi), ox, oy);
                break;
            case 4: // nearly axis-parallel
                points = scaled(
                    on_line(n, magnitude(-20, -6) * (rng() % 2 ? 1 : -1), ox / scale, oy / scale, rng() % 2), scale);
                break;
            case 5: // near the ends of the range
                for (int k = 0; k < n; ++k)
                    points.emplace_back(uniform(-1, 1) * DBL_MAX,
                                        uniform(-1, 1) * (rng() % 2 ? DBL_MAX : DBL_TRUE_MIN * 1e3));
                break;
            case 6: // mixed magnitudes
                for (int k = 0; k < n; ++k)
                    points.emplace_back(uniform(-1, 1) * magnitude(-300, 300), uniform(-1, 1) * magnitude(-300, 300));
                break;
            }
            bool finite = true;
            for (const Point& p : points)
                finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
            if (!finite)
                continue;

            const Fit f = fit(points);
            const QString fault = sound_fit_fault(points, f);
            QVERIFY2(fault.isEmpty(), qPrintable(QString("set %1 (kind %2, %3 points): ").arg(i).arg(kind).arg(n)
                                                 + fault + ": " + describe(f)));

            const Reference_fit r = reference_fit(points);
            if (r.quality() >= 0.25L) {
                // Each offset and product rounds once and each sum adds up to
                // n roundings; a well-conditioned direction is off by about
                // that over the spread's share along the line.
                const long double error = angle_error(f.line.a(), f.line.b(), r.angle());
                const long double allowed = 4 * (n + 4) * eps / r.quality();
                worst = std::max(worst, error / allowed);
                QVERIFY2(error <= allowed, qPrintable(QString("set %1 (kind %2, %3 points): angle error %4: ")
                                                          .arg(i)
                                                          .arg(kind)
                                                          .arg(n)
                                                          .arg(double(error))
                                                      + describe(f)));
                ++well_conditioned;
            }
        }
        QVERIFY(well_conditioned > 5000);
        qDebug("%d well-conditioned sets; worst angle error %.3g of its bound", well_conditioned, double(worst));
    }
};

VELK_TEST(Test_fitting)
#include "test_fitting.moc"
