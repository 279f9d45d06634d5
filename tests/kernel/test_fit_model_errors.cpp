// The models' standard errors against a seeded Monte Carlo: many sets drawn
// from the model each fit assumes (true values on a line, normal errors of
// the stated sizes), the spread of their slopes and intercepts beside the
// mean of the standard errors reported, within 10 %.
#include "velk_test.h"

#include "kernel/fit_model.h"

#include <QtTest>
#include <cmath>
#include <random>
#include <vector>

using VELK::Fit_model;
using VELK::Model_fit;
using VELK::Model_options;
using VELK::Model_point;

// QTest::addColumn and QFETCH carry the model through QVariant, which needs this declaration, at
// global scope and ahead of its first use.
Q_DECLARE_METATYPE(VELK::Fit_model)

namespace {

// Keeps running sums only, so the order of the sets doesn't matter. sd() needs at least two
// values, since it divides by n - 1.
struct Spread {
    double sum = 0, squares = 0, stderr_sum = 0;
    int n = 0;
    void add(double v, double reported) { sum += v, squares += v * v, stderr_sum += reported, ++n; }
    // Sample variance from the sums: for 1, 2, 3 they are 6 and 14, so (14 - 36 / 3) / 2 = 1.
    double sd() const { return std::sqrt((squares - sum * sum / n) / (n - 1)); }
    double mean_stderr() const { return stderr_sum / n; }
};

} // namespace

class Test_fit_model_errors : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with monteCarlo() by the _data suffix and runs that once per row. The
    // errors in a row must fit its model: for deming, lambda is (sy / sx)², as in (0.6 / 0.3)² =
    // 4; for sma, sy / sx equals the slope's size, 0.8 / 0.4 = 2; each ols row has error in one
    // coordinate only.
    void monteCarlo_data()
    {
        QTest::addColumn<Fit_model>("model");
        QTest::addColumn<double>("slope");
        QTest::addColumn<double>("sx");
        QTest::addColumn<double>("sy");
        QTest::addColumn<double>("lambda");
        QTest::addColumn<bool>("varying"); // York: every point its own uncertainties, correlated
        QTest::newRow("orthogonal") << Fit_model::orthogonal << 0.8 << 0.5 << 0.5 << 1.0 << false;
        QTest::newRow("deming, lambda 4") << Fit_model::deming << -1.5 << 0.3 << 0.6 << 4.0 << false;
        QTest::newRow("deming, lambda 0.1") << Fit_model::deming << 3.0 << 0.6 << 0.6 * std::sqrt(0.1) << 0.1 << false;
        QTest::newRow("sma") << Fit_model::sma << 2.0 << 0.4 << 0.8 << 1.0 << false;
        QTest::newRow("ols y on x") << Fit_model::ols_yx << 0.5 << 0.0 << 0.7 << 1.0 << false;
        QTest::newRow("ols x on y") << Fit_model::ols_xy << 1.2 << 0.6 << 0.0 << 1.0 << false;
        QTest::newRow("york") << Fit_model::york << -0.7 << 0.3 << 0.4 << 1.0 << true;
    }
    void monteCarlo()
    {
        QFETCH(Fit_model, model);
        QFETCH(double, slope);
        QFETCH(double, sx);
        QFETCH(double, sy);
        QFETCH(double, lambda);
        QFETCH(bool, varying);
        constexpr int points = 200, sets = 1000;
        const double intercept = 3;
        // Seeded afresh for each row, so adding or reordering rows leaves the draws of the others
        // unchanged.
        std::mt19937_64 rng(20240101);
        std::normal_distribution<double> normal;
        std::uniform_real_distribution<double> uniform(0.5, 2);
        Model_options options;
        options.lambda = lambda;
        // York's uncertainties and correlations are fixed per point, drawn once.
        std::vector<double> usx(points, sx), usy(points, sy), ur(points, 0);
        if (varying)
            for (int i = 0; i < points; ++i) {
                usx[std::size_t(i)] = sx * uniform(rng);
                usy[std::size_t(i)] = sy * uniform(rng);
                // uniform gives 0.5 to 2, so the correlation stays within ±0.3 and the root of 1 -
                // r² below is real.
                ur[std::size_t(i)] = 0.4 * (uniform(rng) - 1.25);
            }
        Spread slopes, intercepts;
        std::vector<Model_point> set(points);
        for (int k = 0; k < sets; ++k) {
            for (int i = 0; i < points; ++i) {
                const std::size_t j = std::size_t(i);
                // True positions are drawn anew for each set, with mean 1 and standard deviation
                // 2, so the spread includes their variation too.
                const double t = 1 + 2 * normal(rng);
                // Correlated errors: ey = r·ex/sx·sy + √(1 − r²)·sy·z.
                const double zx = normal(rng), zy = normal(rng);
                // Sharing zx is what correlates the two errors; with r = 0 this reduces to usy *
                // zy.
                const double ex = usx[j] * zx, ey = usy[j] * (ur[j] * zx + std::sqrt(1 - ur[j] * ur[j]) * zy);
                set[j] = {t + ex, intercept + slope * t + ey, 1, usx[j], usy[j], ur[j]};
            }
            const Model_fit f = VELK::fit_model(model, set, options);
            QVERIFY2(f.ok, f.why.c_str());
            slopes.add(f.slope, f.slope_stderr);
            intercepts.add(f.intercept, f.intercept_stderr);
        }
        // Built before the checks, so whichever fails shows all four figures.
        const QString message = QString("slopes: sd %1, mean stderr %2; intercepts: sd %3, mean stderr %4")
                                    .arg(slopes.sd())
                                    .arg(slopes.mean_stderr())
                                    .arg(intercepts.sd())
                                    .arg(intercepts.mean_stderr());
        // An sd from 1000 sets is itself uncertain by about 1 / √2000, or 2.2 %, so far fewer sets
        // would make the 10 % limit fail by chance.
        QVERIFY2(std::abs(slopes.mean_stderr() / slopes.sd() - 1) < 0.1, qPrintable(message));
        QVERIFY2(std::abs(intercepts.mean_stderr() / intercepts.sd() - 1) < 0.1, qPrintable(message));
        // The fits find the true line on average.
        QVERIFY2(std::abs(slopes.sum / sets - slope)
                     < 4 * slopes.sd() / std::sqrt(double(sets)) + 0.01 * std::abs(slope),
                 qPrintable(message));
    }
};

// The moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file.
VELK_TEST(Test_fit_model_errors)
#include "test_fit_model_errors.moc"
