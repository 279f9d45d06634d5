// The direction's verdict on small sets whose numbers are known by hand:
// which kind, the test's W and p, the angle's interval and the spreads'
// intervals, against values computed to 30 digits apart from the program.
#include "fit_reference.h"
#include "velk_test.h"

#include "kernel/direction_test.h"

#include <QtTest>
#include <cfloat>
#include <cmath>

using namespace velk_test;
using Kind = VELK::Direction_kind;

// QTest::addColumn and QFETCH move values through Qt's metatype system, which needs this
// declaration for a type of ours. The macro specialises a Qt template, so it has to stand at
// global scope, ahead of the unnamed namespace.
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(Kind)

namespace {

// Marks an expected value that must be absent. NaN compares unequal even to itself, so the checks
// below ask std::isnan and not ==.
constexpr double none = NAN;

// The tolerance is absolute up to 1 and relative beyond: for an expected 0.05 it is 1e-13, for
// 4088.755 about 4.1e-10. An expected 0 is therefore still usable, and a NaN result fails, since
// its comparison is false.
bool close(double got, double expected, double tolerance = 1e-13)
{
    return std::fabs(got - expected) <= tolerance * std::max(1.0, std::fabs(expected));
}

// Seventeen significant digits identify a double uniquely, so a failure message shows the exact
// bounds that were computed.
QString text(const std::optional<VELK::Spread_interval>& i)
{
    return i ? QString("[%1, %2]").arg(i->lo, 0, 'g', 17).arg(i->hi, 0, 'g', 17) : QString("none");
}

// Present and equal to [lo, hi], or absent when lo is NaN.
bool matches(const std::optional<VELK::Spread_interval>& i, double lo, double hi)
{
    // The lower bound alone says whether an interval is expected; the upper one is not read then.
    if (std::isnan(lo))
        return !i;
    return i && close(i->lo, lo) && close(i->hi, hi);
}

} // namespace

// Qt Test calls a slot once per row of the slot with the same name plus _data, so the two names of
// a pair must change together.
class Test_direction_verdict : public QObject {
    Q_OBJECT

private slots:
    // The values of a row are streamed in the order of the columns: points, alpha, kind, then ten
    // numbers. The spread bounds follow l·exp(±z√(2/(n − 1))), the ratio's follow
    // (l2/l1)·exp(±2z/√(n − 1)), with the upper end cut at 1. For n = 4 and z = 1.95996 the first
    // factor is e^1.6003 = 4.9545, so l = 1/4 gives 0.05046 to 1.23863.
    void smallSets_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("w");       // NaN: no test
        QTest::addColumn<double>("p");       // NaN: no test
        QTest::addColumn<double>("angleLo"); // NaN: no interval
        QTest::addColumn<double>("angleHi");
        QTest::addColumn<double>("l1Lo"); // NaN: no interval for l1
        QTest::addColumn<double>("l1Hi");
        QTest::addColumn<double>("l2Lo");
        QTest::addColumn<double>("l2Hi");
        QTest::addColumn<double>("ratioLo");
        QTest::addColumn<double>("ratioHi");

        // Neither 0.1 nor 0.7 is exact in binary, so their sums may round; the set must still come
        // out as having no spread.
        const Points equal(5, Point(0.1, 0.7));
        QTest::newRow("no points") << Points{} << 0.05 << Kind::none << none << none << none << none << none << none
                                   << none << none << none << none;
        QTest::newRow("one point") << Points{{1, 2}} << 0.05 << Kind::none << none << none << none << none << none
                                   << none << none << none << none << none;
        // A line passes through two points whatever they are, and the exponent (n − 2)/2 of the
        // test is 0, so there is a kind of its own and no number to expect.
        QTest::newRow("two points") << Points{{0, 0}, {2, 1}} << 0.05 << Kind::two_points << none << none << none
                                    << none << none << none << none << none << none << none;
        // Two points, but no direction between them: coincidence takes precedence over the count.
        QTest::newRow("two equal points") << Points{{1, 1}, {1, 1}} << 0.05 << Kind::none << none << none << none
                                          << none << none << none << none << none << none << none;
        QTest::newRow("five equal points") << equal << 0.05 << Kind::none << none << none << none << none << none
                                           << none << none << none << none << none;
        // On a line: l1 = 70/9, W = 0, p = 0, s = 0, so θ̂ ± 0; no spread across it.
        const double slope2 = 63.434948822922011;
        // The interval of l1 is 70/9 · e^(±1.96), as √(2/(n − 1)) = 1 for three points. Both ends
        // of the angle are atan 2, because a standard error of 0 leaves the interval no width.
        QTest::newRow("three collinear points")
            << Points{{0, 0}, {1, 2}, {3, 6}} << 0.05 << Kind::determined << 0.0 << 0.0 << slope2 << slope2
            << 1.0956049540583585 << 55.214999655132595 << none << none << none << none;
        // Round: l1 = l2 = 1/4, W = 1, p = 1; the ratio's interval stops at 1.
        QTest::newRow("square corners") << Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}} << 0.05 << Kind::not_determined << 1.0
                                        << 1.0 << none << none << 0.050458793138941716 << 1.2386344601604323
                                        << 0.050458793138941716 << 1.2386344601604323 << 0.10402006475089606 << 1.0;
        // l1 = 8.1875 along the y axis.
        QTest::newRow("vertical line") << Points{{2, 0}, {2, 1}, {2, 5}, {2, -3}} << 0.05 << Kind::determined << 0.0
                                       << 0.0 << 90.0 << 90.0 << 1.6525254753003412 << 40.565278570254159 << none
                                       << none << none << none;
        // A rhombus: l1 = 2, l2 = 1/2, W = 0.64, p = W^1 = 0.64; s = 1/3.
        const Points rhombus{{2, 0}, {-2, 0}, {0, 1}, {0, -1}};
        // p = 0.64 lies above 0.05, so roundness is not rejected and no angle is given, while the
        // intervals of the spreads are. The ratio's upper end would be 1/4 · e^2.263 = 2.40 and is
        // cut to 1.
        QTest::newRow("rhombus at 5 %") << rhombus << 0.05 << Kind::not_determined << 0.64 << 0.64 << none << none
                                        << 0.40367034511153373 << 9.9090756812834587 << 0.10091758627788343
                                        << 2.4772689203208647 << 0.026005016187724016 << 1.0;
        // At 70 %, z = 0.38532…: θ̂ ± 7.379…°.
        const double half = 7.3794641584940856;
        // The same points as before; only alpha has changed. Now p = 0.64 is below 0.7, which
        // makes the direction determined, with half width arcsin(0.38532/3).
        QTest::newRow("rhombus at 70 %") << rhombus << 0.7 << Kind::determined << 0.64 << 0.64 << -half << half
                                         << 1.4601429431234649 << 2.7394578173582099 << 0.36503573578086622
                                         << 0.68486445433955248 << 0.1602173238782502 << 0.39009514381537172;
        // Levels far below 1e-16, where 1 − alpha/2 rounds to 1: z = 6.4669…
        // at 1e-10 and 9.3360… at 1e-20, the quantile of alpha/2 itself.
        QTest::newRow("rhombus at 1e-20")
            << rhombus << 1e-20 << Kind::not_determined << 0.64 << 0.64 << none << none << 0.000978292827398083
            << 4088.755317401848 << 0.00024457320684952074 << 1022.188829350462 << 5.201152226708224e-06 << 1.0;
        // Forty rhombi: n = 160, p = 0.64^79 = 4.88e-16; s = 1/√360.
        Points rhombi;
        // Repeating the points leaves l1 = 2, l2 = 1/2 and W = 0.64 as they were; only n grows,
        // and with it the exponent of p.
        for (int i = 0; i < 40; ++i)
            rhombi.insert(rhombi.end(), rhombus.begin(), rhombus.end());
        // arcsin(6.4669/√360) = arcsin(0.34084), in degrees.
        const double tail = 19.927952962306644;
        QTest::newRow("forty rhombi at 1e-10")
            << rhombi << 1e-10 << Kind::determined << 0.64 << 4.877732109868746e-16 << -tail << tail
            << 0.9683612804217125 << 4.13068973416413 << 0.24209032010542814 << 1.0326724335410324
            << 0.08963409345913108 << 0.6972793229453149;
        // p = 4.88e-16 is below 1e-10 but above 1e-20, so this row differs from the one before in
        // its kind. The ratio's upper end, 1/4 · e^1.481 = 1.10, is cut to 1 again.
        QTest::newRow("forty rhombi at 1e-20")
            << rhombi << 1e-20 << Kind::not_determined << 0.64 << 4.877732109868746e-16 << none << none
            << 0.7019229662943536 << 5.698631035136394 << 0.1754807415735884 << 1.4246577587840985 << 0.0568643088568501
            << 1.0;
    }

    // Presence is compared before a value is read. A failed QCOMPARE returns from the slot, so an
    // optional that is unexpectedly empty is not dereferenced further down.
    void smallSets()
    {
        QFETCH(Points, points);
        QFETCH(double, alpha);
        QFETCH(Kind, kind);
        QFETCH(double, w);
        QFETCH(double, p);
        QFETCH(double, angleLo);
        QFETCH(double, angleHi);
        QFETCH(double, l1Lo);
        QFETCH(double, l1Hi);
        QFETCH(double, l2Lo);
        QFETCH(double, l2Hi);
        QFETCH(double, ratioLo);
        QFETCH(double, ratioHi);
        const auto s = VELK::fit_statistics_2(points.begin(), points.end());
        const VELK::Direction_verdict v = VELK::direction_verdict(s, alpha);
        // Compared as integers, so that a failure prints the two values.
        QCOMPARE(int(v.kind), int(kind));
        QCOMPARE(v.determined(), kind == Kind::determined);
        QCOMPARE(v.alpha, alpha);
        // At alpha = 1e-20 the level rounds to exactly 1 and no longer tells which alpha was asked
        // for; hence the separate check of alpha above.
        QCOMPARE(v.level, 1 - alpha);
        QCOMPARE(bool(v.isotropy_w), !std::isnan(w));
        QCOMPARE(bool(v.isotropy_p), !std::isnan(p));
        if (v.isotropy_w)
            QVERIFY2(close(*v.isotropy_w, w) && close(*v.isotropy_p, p),
                     qPrintable(QString("W %1, p %2").arg(*v.isotropy_w, 0, 'g', 17).arg(*v.isotropy_p, 0, 'g', 17)));
        QCOMPARE(bool(v.angle), !std::isnan(angleLo));
        if (v.angle) {
            QVERIFY2(close(v.angle->lo_degrees, angleLo) && close(v.angle->hi_degrees, angleHi),
                     qPrintable(
                         QString("%1 … %2").arg(v.angle->lo_degrees, 0, 'g', 17).arg(v.angle->hi_degrees, 0, 'g', 17)));
            // The widest determined row has a half width of 19.93°, far from the 90° that means
            // every direction.
            QVERIFY(!v.angle->every_direction);
        }
        QVERIFY2(matches(v.l1, l1Lo, l1Hi), qPrintable(text(v.l1)));
        QVERIFY2(matches(v.l2, l2Lo, l2Hi), qPrintable(text(v.l2)));
        QVERIFY2(matches(v.ratio, ratioLo, ratioHi), qPrintable(text(v.ratio)));

        // The sample moments: divisor n − 1, from a long double sum of their own.
        QCOMPARE(bool(v.sample_xx), points.size() >= 2);
        QCOMPARE(bool(v.sample_xy), points.size() >= 2);
        QCOMPARE(bool(v.sample_yy), points.size() >= 2);
        if (points.size() >= 2) {
            const Reference_fit r = reference_fit(points);
            // The reference holds plain sums of products, not yet divided. The guard above keeps
            // this divisor at 1 or more; for the three collinear points the sum 14/3 in x gives
            // 14/3 / 2 = 7/3.
            const long double m = points.size() - 1;
            QVERIFY(close(*v.sample_xx, double(r.xx / m), 4 * DBL_EPSILON));
            QVERIFY(close(*v.sample_xy, double(r.xy / m), 4 * DBL_EPSILON));
            QVERIFY(close(*v.sample_yy, double(r.yy / m), 4 * DBL_EPSILON));
        }
    }

    // θ̂ ± arcsin(z·s): never more than 90° from θ̂, every direction from
    // z·s = 1 on.
    void angleInterval_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("half");
        QTest::addColumn<bool>("every");
        QTest::newRow("no error") << 10.0 << 0.0 << 1.96 << 0.0 << false;
        QTest::newRow("small") << 10.0 << 0.1 << 1.96 << 11.303146724875685 << false;
        // The upper end is 96.54°: the ends are not folded back into (−90°, 90°], so lo stays
        // below hi.
        QTest::newRow("across 90") << 85.0 << 0.1 << 2.0 << 11.536959032815488 << false;
        QTest::newRow("across -90") << -89.0 << 0.3 << 1.96 << 36.015210217115825 << false;
        // z·s = 0.9999998, just short of the switch: still an ordinary interval, with arcsin
        // giving 89.964°.
        QTest::newRow("just below every direction") << 30.0 << 0.4999999 << 2.0 << 89.963762966680298 << false;
        // 0.5 · 2 is exactly 1 in binary, so this row sits on the boundary itself, which belongs
        // to every direction.
        QTest::newRow("z s = 1") << 30.0 << 0.5 << 2.0 << 90.0 << true;
        QTest::newRow("z s = 1.5") << -20.0 << 0.75 << 2.0 << 90.0 << true;
        // arcsin has no value at z·s = 1.96e300; the half width must be the 90° cap and not NaN.
        QTest::newRow("huge error") << 0.0 << 1e300 << 1.96 << 90.0 << true;
    }

    void angleInterval()
    {
        QFETCH(double, angle);
        QFETCH(double, s);
        QFETCH(double, z);
        QFETCH(double, half);
        QFETCH(bool, every);
        const VELK::Angle_interval a = VELK::angle_interval(angle, s, z);
        QCOMPARE(a.every_direction, every);
        QVERIFY2(close(a.lo_degrees, angle - half) && close(a.hi_degrees, angle + half),
                 qPrintable(QString("%1 … %2").arg(a.lo_degrees, 0, 'g', 17).arg(a.hi_degrees, 0, 'g', 17)));
        // No tolerance here: the cap of 90° must hold exactly, also after the ends have been
        // rounded.
        QVERIFY(a.hi_degrees - angle <= 90 && angle - a.lo_degrees <= 90);
    }

    // Spreads beyond the doubles (NaN eigenvalues) still give a verdict,
    // from the quality: a long thin cloud at 1e200 is determined.
    void spreadsBeyondTheDoubles()
    {
        // The variances are about 2e402 in x and 2e398 in y, past the largest double of 1.8e308,
        // yet their ratio is about 1e-4. W is then near 4e-4 and p = W^24 near 1e-82.
        Points points;
        for (int i = 0; i < 50; ++i)
            points.emplace_back(1e200 * (i - 25), 1e199 * ((i * 7) % 5 - 2));
        const auto s = VELK::fit_statistics_2(points.begin(), points.end());
        QVERIFY(std::isnan(s.l1));
        const VELK::Direction_verdict v = VELK::direction_verdict(s);
        QCOMPARE(int(v.kind), int(Kind::determined));
        // The ratio has no scale and keeps its interval, while l1 and l2 have no value to put one
        // around.
        QVERIFY(v.angle && !v.l1 && !v.l2 && v.ratio);
        QVERIFY(*v.isotropy_p < 1e-10);
    }
};

VELK_TEST(Test_direction_verdict)
#include "test_direction_verdict.moc"
