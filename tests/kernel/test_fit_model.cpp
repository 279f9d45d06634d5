// The fitting models: York's fit of Pearson's data with York's weights
// against the published numbers, Deming with λ = 1 against the orthogonal
// line, equal weights against none, the scale-free slope under a change of
// units, the sums against the points, the residuals' feet, and a table of
// the sets each model refuses with its reason.
#include "fit_reference.h"
#include "velk_test.h"

#include "kernel/fit_model.h"
#include "kernel/linear_least_squares_fitting_2.h"
#include "kernel/moments_batch.h"

#include <QtTest>
#include <cmath>
#include <random>
#include <vector>

using namespace velk_test;
using VELK::Fit_model;
using VELK::Model_fit;
using VELK::Model_options;
using VELK::Model_point;

// The data tables hold the model in a column of its own type, so Qt's QVariant must know the enum
// for addColumn and QFETCH.
Q_DECLARE_METATYPE(VELK::Fit_model)

namespace {

// The models that fit_model_from_moments can compute from sums alone. York and robust are left out
// because they are refused there, which momentsEqualPoints checks. The list feeds the rows of
// three tests.
const Fit_model closed_forms[] = {Fit_model::orthogonal, Fit_model::deming, Fit_model::sma, Fit_model::ols_yx,
                                  Fit_model::ols_xy};

// Points scattered about the line of the given slope through (ox, oy). The place t along x has
// standard deviation 2, and sx and sy are the noise added to each coordinate. They shape the
// points only: they are not stored as the points' uncertainties, so York's fit cannot take its
// weights from this cloud.
std::vector<Model_point> cloud(int n, double slope, double sx, double sy, unsigned seed, double ox = 0.5,
                               double oy = -1)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal;
    std::vector<Model_point> points;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * normal(rng);
        // A braced list is evaluated from left to right, so the noise of x is drawn before that of
        // y and a seed keeps giving the same cloud.
        points.push_back({ox + t + sx * normal(rng), oy + slope * t + sy * normal(rng)});
    }
    return points;
}

// Gathers the weighted sums of the points, the input of fit_model_from_moments, so that a test can
// fit one set both ways and compare.
VELK::Moments_2 moments(const std::vector<Model_point>& points)
{
    VELK::Moments_2_batch batch;
    for (const Model_point& p : points)
        batch.add(p.x, p.y, p.w);
    return batch.sums();
}

// The bound scales with the larger of the two magnitudes. With b = 0 only a = 0 passes, and a NaN
// on either side fails, so a refused fit cannot pass for an equal one.
bool close(double a, double b, double relative)
{
    return std::abs(a - b) <= relative * std::max(std::abs(a), std::abs(b));
}

// Pearson's data with York's weights (York 1966), weights 1/σ².
std::vector<Model_point> pearson_york()
{
    const double x[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
    const double y[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
    const double wx[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
    const double wy[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};
    std::vector<Model_point> points;
    // Model_point takes x, y, the common weight, the standard deviations sx and sy, and the
    // correlation r. A weight 1/σ² becomes σ = 1/√weight: 500 gives about 0.0447. The common
    // weight stays 1, because York's weights are already in sx and sy.
    for (int i = 0; i < 10; ++i)
        points.push_back({x[i], y[i], 1, 1 / std::sqrt(wx[i]), 1 / std::sqrt(wy[i]), 0});
    return points;
}

// Whether a agrees with b to d significant digits.
bool digits(double a, double b, int d)
{
    // Half a unit in the d-th significant digit of b. For b = -0.4805334 and d = 7 the floor of
    // the logarithm is -1, the exponent -1 - 7 + 1 = -7, and the bound 0.5e-7.
    return std::abs(a - b) <= 0.5 * std::pow(10.0, std::floor(std::log10(std::abs(b))) - d + 1);
}

} // namespace

// Each test builds a fixed set of points, fits it through VELK::fit_model and compares the result
// with published numbers, with another model or with the same points in another form. A slot named
// with _data fills the rows for the slot of the same name. The tests share no state, so they can
// run alone and in any order.
class Test_fit_model : public QObject {
    Q_OBJECT

private slots:
    void names()
    {
        // Each name must lead back to its own model. The list is written out by hand, so a model
        // added to the enum is tested here only once it is added to the list.
        for (Fit_model m : {Fit_model::orthogonal, Fit_model::deming, Fit_model::sma, Fit_model::york,
                            Fit_model::ols_yx, Fit_model::ols_xy, Fit_model::robust})
            QCOMPARE(VELK::model_from_name(VELK::model_name(m)), std::optional<Fit_model>(m));
        QCOMPARE(QString(VELK::model_name(Fit_model::ols_yx)), QString("ols-yx"));
        // The lookup is exact: an underscore for the hyphen, an empty name and a capital letter
        // all give no model.
        QVERIFY(!VELK::model_from_name("ols_yx"));
        QVERIFY(!VELK::model_from_name(""));
        QVERIFY(!VELK::model_from_name("York"));
    }

    // The published line and errors of York et al. (2004), to 7 digits.
    void yorkPearson()
    {
        const Model_fit f = VELK::fit_model(Fit_model::york, pearson_york());
        QVERIFY2(f.ok, f.why.c_str());
        QVERIFY2(digits(f.slope, -0.4805334, 7), qPrintable(QString::number(f.slope, 'g', 17)));
        QVERIFY2(digits(f.intercept, 5.4799102, 7), qPrintable(QString::number(f.intercept, 'g', 17)));
        // The published 0.0579850 has six significant digits, as leading zeros do not count, so
        // six are asked: a bound of 0.5e-7, one half in its last printed place.
        QVERIFY2(digits(f.slope_stderr, 0.0579850, 6), qPrintable(QString::number(f.slope_stderr, 'g', 17)));
        QVERIFY2(digits(f.intercept_stderr, 0.2949707, 7), qPrintable(QString::number(f.intercept_stderr, 'g', 17)));
        QCOMPARE(f.n_used, std::size_t(10));
        // More than one iteration shows that the slope was refined beyond its starting value,
        // which the weights here require.
        QVERIFY(f.iterations > 1 && f.iterations < 100);
        // Each point has its own sx and sy, so the way from a point to its foot differs from point
        // to point and no single direction serves them all.
        QCOMPARE(int(f.residual_way), int(VELK::Residual_way::per_point));
        // Each adjusted point lies on the line, and the sum of weighted
        // squared residuals is the one York minimises (about 11.87 here).
        for (const Model_point& p : pearson_york()) {
            double fx, fy;
            VELK::residual_foot(f, p, fx, fy);
            QVERIFY(std::abs(fy - (f.slope * fx + f.intercept)) < 1e-12);
            // None of the ten points lies on the line, so a foot equal to its point would mean
            // that no adjustment was made.
            QVERIFY(fx != p.x || fy != p.y);
        }
        QVERIFY(f.residual_ss > 11 && f.residual_ss < 12.5);
    }

    // Far from the origin York's fit is the same line, moved: the
    // iteration settles though the points' means are large.
    void yorkFarFromOrigin_data()
    {
        QTest::addColumn<double>("ox");
        QTest::addColumn<double>("oy");
        QTest::newRow("1e6") << 1e6 << 1e6;
        QTest::newRow("1e8") << 1e8 << 1e8;
        // Only y moves in this row, so the intercept's error must stay at the published 0.2949707;
        // a shift in x would enlarge it.
        QTest::newRow("-1e8 in y") << 0.0 << -1e8;
    }
    void yorkFarFromOrigin()
    {
        QFETCH(double, ox);
        QFETCH(double, oy);
        std::vector<Model_point> points = pearson_york();
        // Near 1e8 neighbouring doubles are about 1.5e-8 apart, so the shift itself rounds the
        // coordinates. Against a spread of 7.4 in x this is small enough to leave seven digits of
        // the slope.
        for (Model_point& p : points)
            p.x += ox, p.y += oy;
        const Model_fit f = VELK::fit_model(Fit_model::york, points);
        QVERIFY2(f.ok, f.why.c_str());
        QVERIFY2(digits(f.slope, -0.4805334, 7), qPrintable(QString::number(f.slope, 'g', 17)));
        QVERIFY2(digits(f.slope_stderr, 0.0579850, 6), qPrintable(QString::number(f.slope_stderr, 'g', 17)));
        // The moved line is y = a + b·(x - ox) + oy, with the intercept a + oy - b·ox. As b is
        // -0.4805334 the last term is added: for ox = oy = 1e6 the result is about 1480538.88.
        const double intercept = 5.4799102 + oy + 0.4805334 * ox;
        // The published slope is rounded by up to 0.5e-7, which the distance multiplies: at ox =
        // 1e8 that is 5 in an intercept of about 1.48e8, or 3.4e-8 of it. A bound much tighter
        // than 1e-7 would test the rounding of the published number.
        QVERIFY2(close(f.intercept, intercept, 1e-7), qPrintable(QString::number(f.intercept, 'g', 17)));
        // The intercept's error at x = 0, far from the points, is nearly the slope's times the distance.
        QVERIFY(close(f.intercept_stderr, std::hypot(0.2949707, 0.0579850 * ox), ox > 0 ? 1e-4 : 1e-6));
    }

    // York's iteration settles at the rounding of its sums, even for a
    // tolerance below it and a slope of 0; given the same uncertainty for
    // every point and no correlation, it is Deming's line with λ = (sy/sx)².
    void yorkSettles_data()
    {
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("flat, tolerance 0") << 0.0 << 0.0;
        QTest::newRow("steep, tolerance 0") << 30.0 << 0.0;
        QTest::newRow("falling") << -1.0 << 1e-15;
    }
    void yorkSettles()
    {
        QFETCH(double, slope);
        QFETCH(double, tolerance);
        std::vector<Model_point> points;
        std::mt19937_64 rng(17);
        std::normal_distribution<double> normal;
        for (int i = 0; i < 2000; ++i) {
            const double t = 10 * normal(rng);
            // The uncertainties given to the fit are the ones the noise was drawn with, 0.3 in x
            // and 0.6 in y, the same for every point.
            points.push_back({t + 0.3 * normal(rng), 5 + slope * t + 0.6 * normal(rng), 1, 0.3, 0.6, 0});
        }
        Model_options options;
        options.tolerance = tolerance;
        // Must agree with the uncertainties above: (0.6/0.3)² = 4. If one is changed without the
        // other, the two models fit different lines.
        options.lambda = 4;
        const Model_fit f = VELK::fit_model(Fit_model::york, points, options);
        QVERIFY2(f.ok, f.why.c_str());
        QVERIFY(f.iterations < 100);
        const Model_fit d = VELK::fit_model(Fit_model::deming, points, options);
        // For the flat row the slope is near 0, where a purely relative bound would shrink to
        // nothing. The maximum with 1 makes the bound 1e-9 there, and about 3e-8 for the slope of
        // 30.
        QVERIFY2(std::abs(f.slope - d.slope) <= 1e-9 * std::max(1.0, std::abs(d.slope)),
                 qPrintable(QString("%1 %2").arg(f.slope).arg(d.slope)));
    }

    // A weight of 0 leaves a point out of York's fit as of every other.
    void yorkWeightZero()
    {
        std::vector<Model_point> points = pearson_york();
        // The point lies far off the line, so counting it would move the slope, and its NaN
        // uncertainties would have York's fit refused if its weight were not 0. The weight
        // therefore has to be looked at before sx and sy.
        points.push_back({100, -100, 0, NAN, NAN, 0});
        const Model_fit f = VELK::fit_model(Fit_model::york, points);
        QVERIFY2(f.ok, f.why.c_str());
        QCOMPARE(f.n_used, std::size_t(10));
        QVERIFY(digits(f.slope, -0.4805334, 7));
    }

    // Deming with λ = 1 is the orthogonal line, to rounding, in the same sense.
    void demingOneIsOrthogonal_data()
    {
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("spread");
        QTest::newRow("rising") << 0.7 << 0.3;
        QTest::newRow("falling") << -2.0 << 0.5;
        QTest::newRow("steep") << 40.0 << 0.1;
        QTest::newRow("flat") << 0.01 << 0.05;
    }
    void demingOneIsOrthogonal()
    {
        QFETCH(double, slope);
        QFETCH(double, spread);
        // The noise is equal in x and y, the case that λ = 1 describes.
        const std::vector<Model_point> points = cloud(300, slope, spread, spread, 7);
        const Model_fit o = VELK::fit_model(Fit_model::orthogonal, points);
        // No options are passed, so this also fixes the default λ, which is compared with 1 below.
        const Model_fit d = VELK::fit_model(Fit_model::deming, points);
        QVERIFY(o.ok && d.ok);
        QVERIFY2(close(o.slope, d.slope, 1e-12), qPrintable(QString("%1 %2").arg(o.slope).arg(d.slope)));
        QVERIFY(close(o.intercept, d.intercept, 1e-12));
        QVERIFY(close(o.slope_stderr, d.slope_stderr, 1e-9));
        QVERIFY(close(o.intercept_stderr, d.intercept_stderr, 1e-9));
        QVERIFY(close(o.residual_ss, d.residual_ss, 1e-9));
        // Unit directions have the product 1 when they point the same way. The same line taken in
        // the opposite sense gives -1 and fails, though slope and intercept would agree.
        QVERIFY(std::abs(o.direction_x * d.direction_x + o.direction_y * d.direction_y - 1) < 1e-12);
        QCOMPARE(d.lambda, 1.0);
        // Another λ gives another line, between y on x (λ → ∞) and x on y (λ → 0).
        Model_options big;
        big.lambda = 1e12;
        Model_options small;
        small.lambda = 1e-12;
        const Model_fit yx = VELK::fit_model(Fit_model::ols_yx, points),
                        xy = VELK::fit_model(Fit_model::ols_xy, points);
        // At finite λ the slope only approaches its limit, hence 1e-6 here rather than the 1e-12
        // of the comparisons above.
        QVERIFY(close(VELK::fit_model(Fit_model::deming, points, big).slope, yx.slope, 1e-6));
        QVERIFY(close(VELK::fit_model(Fit_model::deming, points, small).slope, xy.slope, 1e-6));
        // A λ so small that y/λ overflows is still the line of x on y, with finite errors.
        Model_options tiny;
        // 1/1e-307 is 1e307, so a numerator above about 18 already passes the largest double,
        // 1.8e308. The value is still a normal double; the subnormal 1e-320 is refused, as the
        // table of refusals shows.
        tiny.lambda = 1e-307;
        const Model_fit t = VELK::fit_model(Fit_model::deming, points, tiny);
        QVERIFY2(t.ok && !t.vertical && close(t.slope, xy.slope, 1e-9), qPrintable(QString::number(t.slope)));
        QVERIFY(std::isfinite(t.slope_stderr) && std::isfinite(t.intercept_stderr));
        // The fit from sums has to reach the same limit without overflowing, so it is checked on
        // its own.
        QVERIFY(close(VELK::fit_model_from_moments(Fit_model::deming, moments(points), tiny).slope, xy.slope, 1e-9));
    }

    // The orthogonal line of unweighted points is the fit's line to the bit.
    void orthogonalIsTheFit()
    {
        // The cloud lies at about (1e6, 2e6), where a different order of the arithmetic in the two
        // fits would show in the last digits of the intercept.
        const std::vector<Model_point> points = cloud(500, -0.4, 0.3, 0.2, 3, 1e6, 2e6);
        Points plain;
        std::vector<double> xs, ys;
        for (const Model_point& p : points) {
            plain.emplace_back(p.x, p.y);
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        VELK::Line_2<Kernel> line;
        VELK::linear_least_squares_fitting_2(plain.begin(), plain.end(), line);
        // Both entries are checked, the one taking Model_points and the one taking plain
        // coordinate arrays, against the same line.
        for (const Model_fit& f : {VELK::fit_model(Fit_model::orthogonal, points),
                                   VELK::fit_model(Fit_model::orthogonal, xs.data(), ys.data(), xs.size())}) {
            QVERIFY(f.ok);
            // The line is a·x + b·y + c = 0, so its slope is -a/b and its intercept -c/b. The
            // cloud's slope of about -0.4 keeps b away from 0.
            QCOMPARE(f.slope, -line.a() / line.b());
            QCOMPARE(f.intercept, -line.c() / line.b());
        }
    }

    // From the sums, each closed form gives what it gives from the points.
    void momentsEqualPoints_data()
    {
        QTest::addColumn<Fit_model>("model");
        // equalWeights_data and feet_data call this slot for their rows, so a model added to
        // closed_forms has to pass all three tests.
        for (Fit_model m : closed_forms)
            QTest::newRow(VELK::model_name(m)) << m;
    }
    void momentsEqualPoints()
    {
        QFETCH(Fit_model, model);
        Model_options options;
        // A λ other than 1, so that Deming's line differs from the orthogonal one and a λ ignored
        // on one of the two paths would show.
        options.lambda = 2.5;
        // Four passes cover both choices: an odd number puts the cloud at 1e8 instead of 100, and
        // 2 or 3 adds weights. Pass 3 is weighted and far.
        for (int weighted = 0; weighted < 4; ++weighted) {
            // Near the origin, and far from it (offsets the sums must take exactly).
            const double offset = weighted % 2 ? 1e8 : 100;
            std::vector<Model_point> points = cloud(400, 1.3, 0.4, 0.6, 11, offset, -offset / 2);
            if (weighted >= 2)
                for (std::size_t i = 0; i < points.size(); ++i)
                    points[i].w = 0.5 + double(i % 5);
            // The weights run through 0.5, 1.5, 2.5, 3.5 and 4.5, so they are neither equal nor
            // whole numbers.
            const Model_fit p = VELK::fit_model(model, points, options);
            const Model_fit m = VELK::fit_model_from_moments(model, moments(points), options);
            QVERIFY(p.ok && m.ok);
            QVERIFY2(close(p.slope, m.slope, 1e-12), qPrintable(QString("%1 %2").arg(p.slope).arg(m.slope)));
            QVERIFY(close(p.intercept, m.intercept, 1e-12));
            QVERIFY(close(p.slope_stderr, m.slope_stderr, 1e-9));
            QVERIFY(close(p.intercept_stderr, m.intercept_stderr, 1e-9));
            QVERIFY(close(p.residual_ss, m.residual_ss, 1e-9));
            QCOMPARE(p.n_used, points.size());
        }
        const std::vector<Model_point> points = cloud(10, 1, 1, 1, 1);
        // The sums hold no uncertainties of single points, which York's weights are made of, so
        // this fit must be refused and not replaced by another.
        const Model_fit york = VELK::fit_model_from_moments(Fit_model::york, moments(points));
        QVERIFY(!york.ok && york.why == "needs the points");
        QVERIFY(!VELK::fit_model_from_moments(Fit_model::robust, moments(points)).ok);
    }

    // Equal weights give the unweighted line; the errors shrink by the root
    // of the weight, which counts points.
    void equalWeights_data() { momentsEqualPoints_data(); }
    void equalWeights()
    {
        QFETCH(Fit_model, model);
        std::vector<Model_point> points = cloud(200, -0.8, 0.3, 0.4, 5);
        const Model_fit plain = VELK::fit_model(model, points);
        // Weight 1 must change nothing. Weight 4 counts each point four times, so the slope's
        // error falls by √4 = 2; the check below accepts a factor from 1.9 to 2.1.
        for (double w : {1.0, 4.0}) {
            for (Model_point& p : points)
                p.w = w;
            points.push_back({1e3, 1e3, 0}); // weight 0: left out
            const Model_fit f = VELK::fit_model(model, points);
            // The extra point has to go before the next round, which sets the weight of every
            // point in the vector: at weight 4 the point (1000, 1000) would pull the line to
            // itself.
            points.pop_back();
            QVERIFY(f.ok && plain.ok);
            QVERIFY2(close(f.slope, plain.slope, 1e-12), qPrintable(QString("%1 %2").arg(f.slope).arg(plain.slope)));
            QVERIFY(close(f.intercept, plain.intercept, 1e-12));
            QCOMPARE(f.n_used, std::size_t(200));
            if (w == 1)
                QVERIFY(close(f.slope_stderr, plain.slope_stderr, 1e-9));
            else
                QVERIFY(f.slope_stderr < plain.slope_stderr / 1.9 && f.slope_stderr > plain.slope_stderr / 2.1);
        }
    }

    // The scale-free slope follows the units: y·k gives slope·k, x·k slope/k.
    void smaScales_data()
    {
        QTest::addColumn<double>("k");
        QTest::newRow("k = 1000") << 1000.0;
        QTest::newRow("k = 1e-6") << 1e-6;
        QTest::newRow("k = -3") << -3.0;
    }
    void smaScales()
    {
        QFETCH(double, k);
        const std::vector<Model_point> points = cloud(150, 0.6, 0.5, 0.5, 9);
        std::vector<Model_point> y_scaled = points, x_scaled = points;
        for (Model_point& p : y_scaled)
            p.y *= k;
        for (Model_point& p : x_scaled)
            p.x *= k;
        const Model_fit f = VELK::fit_model(Fit_model::sma, points);
        // The slope's size is the ratio of the spreads of y and x, and its sign that of their
        // correlation. So k = -3 multiplies the slope by -3: the ratio grows threefold and the
        // sign turns.
        QVERIFY(close(VELK::fit_model(Fit_model::sma, y_scaled).slope, f.slope * k, 1e-13));
        QVERIFY(close(VELK::fit_model(Fit_model::sma, x_scaled).slope, f.slope / k, 1e-13));
        // A standard error has no sign, so it follows |k|: k = -3 makes it three times as large,
        // not negative.
        QVERIFY(close(VELK::fit_model(Fit_model::sma, y_scaled).slope_stderr, f.slope_stderr * std::abs(k), 1e-12));
        // The orthogonal line is not scale-free: it turns.
        const Model_fit o = VELK::fit_model(Fit_model::orthogonal, points);
        // Shows that the checks above can tell the models apart: a line that did follow the units
        // would fail here.
        QVERIFY(!close(VELK::fit_model(Fit_model::orthogonal, y_scaled).slope, o.slope * k, 1e-3));
    }

    // Each model's foot lies on its line, reached the model's way.
    void feet_data() { momentsEqualPoints_data(); }
    void feet()
    {
        QFETCH(Fit_model, model);
        Model_options options;
        options.lambda = 4;
        const std::vector<Model_point> points = cloud(50, 1.5, 0.4, 0.4, 13);
        const Model_fit f = VELK::fit_model(model, points, options);
        QVERIFY(f.ok);
        double sum = 0;
        for (const Model_point& p : points) {
            double fx, fy;
            VELK::residual_foot(f, p, fx, fy);
            // The bound grows with the foot's height, as the rounding of slope·x + intercept does.
            QVERIFY(std::abs(fy - (f.slope * fx + f.intercept)) < 1e-12 * (1 + std::abs(fy)));
            const double dx = p.x - fx, dy = p.y - fy;
            // The fit of y on x measures along y, so the foot has exactly the point's x; for x on
            // y it has exactly the point's y.
            if (model == Fit_model::ols_yx)
                QCOMPARE(dx, 0.0);
            if (model == Fit_model::ols_xy)
                QCOMPARE(dy, 0.0);
            // (1, slope) is the line's direction, so dx + dy·slope is its scalar product with the
            // way to the foot, 0 when the two are perpendicular.
            if (model == Fit_model::orthogonal) // perpendicular
                QVERIFY(std::abs(dx + dy * f.slope) < 1e-12 * (1 + std::hypot(dx, dy)));
            // Each model adds up its own kind of square. Deming divides the y part by λ, here 4.
            // For sma, a triangle with legs 2 and 3 has its foot 1 and 1.5 away, and 4·1·1.5 gives
            // the legs' product 6 again.
            sum += model == Fit_model::deming ? dx * dx + dy * dy / options.lambda
                   // the foot halves both legs of the triangle whose area sma sums
                   : model == Fit_model::sma ? 4 * std::abs(dx * dy)
                                             : dx * dx + dy * dy;
        }
        // The sum of the residuals' squares the model reports is the one of its feet.
        QVERIFY2(close(sum, f.residual_ss, 1e-9), qPrintable(QString("%1 %2").arg(sum).arg(f.residual_ss)));
    }

    // A vertical line has no slope: the fit is still ok, with vertical set, the slope NaN and the
    // line's place in x_vertical. A caller has to look at vertical before using the slope. Only
    // models that can give such a line are here; y on x and sma refuse these points.
    void verticalLines()
    {
        std::vector<Model_point> points;
        for (int i = 0; i < 10; ++i)
            points.push_back({3.0, double(i)});
        const Model_fit o = VELK::fit_model(Fit_model::orthogonal, points);
        QVERIFY(o.ok && o.vertical && std::isnan(o.slope));
        QCOMPARE(o.x_vertical, 3.0);
        const Model_fit xy = VELK::fit_model(Fit_model::ols_xy, points);
        QVERIFY(xy.ok && xy.vertical);
        QCOMPARE(xy.x_vertical, 3.0);
        const Model_fit d = VELK::fit_model(Fit_model::deming, points);
        QVERIFY(d.ok && d.vertical);
        double fx, fy;
        // The fit of x on y moves a point along x, so (5, 2) lands on (3, 2).
        VELK::residual_foot(xy, {5, 2}, fx, fy);
        QCOMPARE(fx, 3.0);
        QCOMPARE(fy, 2.0);
        // The perpendicular to a vertical line is horizontal, so the orthogonal foot is the same
        // one.
        VELK::residual_foot(o, {5, 2}, fx, fy);
        QCOMPARE(fx, 3.0);
        QCOMPARE(fy, 2.0);
    }

    // What each model refuses, with a reason a user can read.
    void refusals_data()
    {
        QTest::addColumn<Fit_model>("model");
        // The set is a key that refusals() turns into points and options, and why is a part of the
        // expected message. A name that refusals() does not know would leave Pearson's points
        // unchanged.
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("why");
        QTest::newRow("one point") << Fit_model::orthogonal << "one"
                                   << "at least two points";
        QTest::newRow("no points, deming") << Fit_model::deming << "none"
                                           << "at least two points";
        QTest::newRow("one place") << Fit_model::ols_yx << "same"
                                   << "at one place";
        QTest::newRow("vertical, y on x") << Fit_model::ols_yx << "vertical"
                                          << "vertical line, so y on x";
        QTest::newRow("horizontal, x on y") << Fit_model::ols_xy << "horizontal"
                                            << "horizontal line, so x on y";
        QTest::newRow("vertical, sma") << Fit_model::sma << "vertical"
                                       << "same x";
        QTest::newRow("horizontal, sma") << Fit_model::sma << "horizontal"
                                         << "same y";
        // About their centre the corners of the square give the products 0.25, -0.25, -0.25 and
        // 0.25. They add up to 0, so the slope's sign is undetermined.
        QTest::newRow("uncorrelated, sma") << Fit_model::sma << "square"
                                           << "no correlation";
        QTest::newRow("lambda 0") << Fit_model::deming << "lambda 0"
                                  << "above 0";
        QTest::newRow("lambda subnormal") << Fit_model::deming << "lambda 1e-320"
                                          << "too small";
        QTest::newRow("york without sx") << Fit_model::york << "no sx"
                                         << "columns sx and sy";
        QTest::newRow("york with sy 0") << Fit_model::york << "sy 0"
                                        << "columns sx and sy";
        QTest::newRow("york, one iteration") << Fit_model::york << "one iteration"
                                             << "did not converge in 1 iterations";
        QTest::newRow("york, r 2") << Fit_model::york << "r 2"
                                   << "outside -1 to 1";
        QTest::newRow("robust, two points") << Fit_model::robust << "two"
                                            << "at least three points";
        // Messages count points from 1: the weight changed at index 1 is that of point 2, and the
        // NaN at index 2 is in point 3.
        QTest::newRow("negative weight") << Fit_model::orthogonal << "weight -1"
                                         << "weight of point 2";
        QTest::newRow("NaN coordinate") << Fit_model::sma << "nan"
                                        << "Point 3 has a coordinate";
        QTest::newRow("NaN coordinate, orthogonal") << Fit_model::orthogonal << "nan"
                                                    << "Point 3 has a coordinate";
        QTest::newRow("NaN coordinate, robust") << Fit_model::robust << "nan"
                                                << "Point 3 has a coordinate";
    }
    void refusals()
    {
        QFETCH(Fit_model, model);
        QFETCH(QString, set);
        QFETCH(QString, why);
        std::vector<Model_point> points;
        Model_options options;
        if (set == "one")
            points = {{1, 2}};
        else if (set == "same")
            points = {{1, 2}, {1, 2}, {1, 2}};
        else if (set == "vertical")
            points = {{1, 2}, {1, 3}, {1, 5}};
        else if (set == "horizontal")
            points = {{1, 2}, {4, 2}, {7, 2}};
        else if (set == "square")
            points = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        else if (set == "two")
            points = {{0, 0}, {1, 1}};
        else if (set != "none") {
            // The remaining names start from Pearson's ten points, which York's model accepts, and
            // spoil one value or option, so the refusal can only come from that.
            points = pearson_york();
            if (set == "lambda 0")
                options.lambda = 0;
            else if (set == "lambda 1e-320")
                options.lambda = 1e-320;
            else if (set == "no sx")
                points[4].sx = NAN;
            else if (set == "sy 0")
                points[7].sy = 0;
            else if (set == "one iteration")
                options.max_iterations = 1;
            else if (set == "r 2")
                points[2].r = 2;
            else if (set == "weight -1")
                points[1].w = -1;
            else if (set == "nan")
                points[2].y = NAN;
        }
        const Model_fit f = VELK::fit_model(model, points, options);
        QVERIFY(!f.ok);
        QVERIFY2(QString::fromStdString(f.why).contains(why), f.why.c_str());
        // A refused fit leaves NaN, so that a caller who overlooks ok does not go on with a number
        // that looks valid.
        QVERIFY(std::isnan(f.slope) && std::isnan(f.slope_stderr));
        // Sums cannot say which point was bad, so the sets whose message names a point are left
        // out. York and robust are left out too, as from sums they are refused whatever the set.
        if (model != Fit_model::york && model != Fit_model::robust && set != "weight -1" && set != "nan")
            QCOMPARE(VELK::fit_model_from_moments(model, moments(points), options).why, f.why);
        // From plain coordinates: the same refusal (a coordinate that is not
        // finite makes sums that are not, which the closed forms refuse).
        std::vector<double> xs, ys;
        for (const Model_point& p : points)
            xs.push_back(p.x), ys.push_back(p.y);
        // Plain coordinates carry neither uncertainties nor weights: York's model would have
        // nothing to work with, and the negative weight would be lost and the fit succeed.
        if (model != Fit_model::york && set != "weight -1") {
            const Model_fit plain = VELK::fit_model(model, xs.data(), ys.data(), xs.size(), options);
            QVERIFY(!plain.ok);
            // For the NaN set the wording must agree only for robust; the closed forms need only
            // refuse.
            if (set != "nan" || model == Fit_model::robust)
                QCOMPARE(plain.why, f.why);
        }
    }
};

// The class is declared in a .cpp file, so moc's output for it is included below, after the full
// declaration.
VELK_TEST(Test_fit_model)
#include "test_fit_model.moc"
