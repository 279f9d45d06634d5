// The models of the command line's line: --model, --lambda and --seed as
// parsed and refused, and the slope, intercept and standard errors each
// model prints, from a file, from sums and from a file too large to hold,
// against formulas worked out here and York's published reference.
#include "run_demo.h"
#include "velk_test.h"

#include "app/command_line.h"
#include "kernel/fit_model.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Mode = Command_line::Mode;
using VELK::Fit_model;

QJsonObject json(const Run& r) { return QJsonDocument::fromJson(r.out).object(); }

QByteArray shortest(double v)
{
    char buf[32];
    return QByteArray(buf, int(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

// The value of key in the text form's line "key: value"; empty when none.
QString text_value(const QByteArray& out, const QString& key)
{
    const QRegularExpressionMatch m =
        QRegularExpression("^" + QRegularExpression::escape(key) + ": (.*)$", QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1) : QString();
}

// The orthogonal fit's part of the output: all before the model's lines
// or keys.
QByteArray before_model(const QByteArray& out, bool json)
{
    return out.left(out.indexOf(json ? ",\"model\":" : "model:"));
}

struct Point {
    double x, y, w = 1;
};

// Ten points about y = 2 + 0.5·x, the scatter fixed so that every model's
// line differs from the next.
const std::vector<Point> sloped = {{0, 2.3}, {1, 2.2}, {2, 3.4}, {3, 3.1}, {4, 4.4},
                                   {5, 4.2}, {6, 5.3}, {7, 5.2}, {8, 6.6}, {9, 6.1}};

// The same with weights.
const std::vector<Point> weighted = {{0, 2.3, 1}, {1, 2.2, 3}, {2, 3.4, 0.5}, {3, 3.1, 2}, {4, 4.4, 1},
                                     {5, 4.2, 4}, {6, 5.3, 1}, {7, 5.2, 2},   {8, 6.6, 1}, {9, 6.1, 0.25}};

QByteArray point_file(const std::vector<Point>& points, bool with_weights)
{
    QByteArray text = with_weights ? "x,y,weight\n" : "x,y\n";
    for (const Point& p : points)
        text += shortest(p.x) + ',' + shortest(p.y) + (with_weights ? ',' + shortest(p.w) : QByteArray()) + '\n';
    return text;
}

// A line's numbers as a model gives them: slope, intercept and their
// standard errors.
struct Line {
    long double slope = NAN, intercept = NAN, slope_stderr = NAN, intercept_stderr = NAN;
};

// The principal axis of the sums and its slope's error, (1 + b²)·σθ with
// the angle's large-sample error σθ² = l1·l2 / (n·(l1 − l2)²).
void principal_axis(long double sxx, long double sxy, long double syy, long double n, Line& l)
{
    const long double half = (sxx - syy) / 2, radius = std::sqrt(half * half + sxy * sxy);
    const long double l1 = (sxx + syy) / 2 + radius, l2 = (sxx + syy) / 2 - radius;
    l.slope = (syy - sxx + 2 * radius) / (2 * sxy);
    l.slope_stderr = (1 + l.slope * l.slope) * std::sqrt(l1 * l2 / (n * (l1 - l2) * (l1 - l2)));
}

// The closed forms from the weighted centred sums, in long double, a weight
// counting as that many points (n is their sum): each model's slope from
// Sxx, Sxy and Syy and its error (Deming's as the principal axis's in
// (x, y/√λ), the scale-free one's b²·(1 − r²)/(n − 2), the ordinary ones'
// by the textbook with n − 2, x on y's slope 1/c with σc/c²); the intercept
// through the centroid, its variance x̄²·σb² plus that of the centroid's
// height, the vertical residuals' sum over n·d: d = n for the principal
// axes (whose variances divide by n), n − 2 for the others.
Line closed_form(Fit_model model, const std::vector<Point>& points, long double lambda = 1)
{
    long double n = 0, mx = 0, my = 0;
    for (const Point& p : points) {
        n += p.w;
        mx += p.w * p.x;
        my += p.w * p.y;
    }
    mx /= n;
    my /= n;
    long double sxx = 0, sxy = 0, syy = 0;
    for (const Point& p : points) {
        sxx += p.w * (p.x - mx) * (p.x - mx);
        sxy += p.w * (p.x - mx) * (p.y - my);
        syy += p.w * (p.y - my) * (p.y - my);
    }
    Line l;
    switch (model) {
    case Fit_model::orthogonal:
        principal_axis(sxx, sxy, syy, n, l);
        break;
    case Fit_model::deming: {
        const long double root = std::sqrt(lambda);
        principal_axis(sxx, sxy / root, syy / lambda, n, l);
        l.slope *= root;
        l.slope_stderr *= root;
        break;
    }
    case Fit_model::sma:
        l.slope = (sxy < 0 ? -1 : 1) * std::sqrt(syy / sxx);
        l.slope_stderr = std::abs(l.slope) * std::sqrt((1 - sxy * sxy / (sxx * syy)) / (n - 2));
        break;
    case Fit_model::ols_yx:
        l.slope = sxy / sxx;
        l.slope_stderr = std::sqrt((syy - l.slope * sxy) / (n - 2) / sxx);
        break;
    case Fit_model::ols_xy: {
        const long double c = sxy / syy, c_stderr = std::sqrt((sxx - c * sxy) / (n - 2) / syy);
        l.slope = 1 / c;
        l.slope_stderr = c_stderr / (c * c);
        break;
    }
    default:
        break;
    }
    l.intercept = my - l.slope * mx;
    const long double vertical = syy - 2 * l.slope * sxy + l.slope * l.slope * sxx;
    const bool axis = model == Fit_model::orthogonal || model == Fit_model::deming;
    l.intercept_stderr = std::sqrt(mx * mx * l.slope_stderr * l.slope_stderr + vertical / (n * (axis ? n : n - 2)));
    return l;
}

// Pearson's data with York's weights ωx, ωy (1/σ²), as a file of sx and sy.
QByteArray pearson_york_file()
{
    const double x[] = {0.0, 0.9, 1.8, 2.6, 3.3, 4.4, 5.2, 6.1, 6.5, 7.4};
    const double y[] = {5.9, 5.4, 4.4, 4.6, 3.5, 3.7, 2.8, 2.8, 2.4, 1.5};
    const double wx[] = {1000, 1000, 500, 800, 200, 80, 60, 20, 1.8, 1};
    const double wy[] = {1, 1.8, 4, 8, 20, 20, 70, 70, 100, 500};
    QByteArray text = "x,y,sx,sy\n";
    for (int i = 0; i < 10; ++i)
        text += shortest(x[i]) + ',' + shortest(y[i]) + ',' + shortest(1 / std::sqrt(wx[i])) + ','
                + shortest(1 / std::sqrt(wy[i])) + '\n';
    return text;
}

// Pearson's data with York's weights and a correlation of each point's x and
// y errors, in a file with the correlations in a column named rxy_name, the
// fifth; into points the points as the kernel's York fit takes them.
QByteArray correlated_york_file(const QByteArray& rxy_name, std::vector<VELK::Model_point>& points)
{
    const double r[] = {0.9, -0.8, 0.5, 0, -0.3, 0.7, -0.95, 0.2, 0.6, -0.5};
    const QList<QByteArray> lines = pearson_york_file().split('\n');
    QByteArray text = lines[0] + ',' + rxy_name + '\n';
    points.clear();
    for (int i = 0; i < 10; ++i) {
        text += lines[i + 1] + ',' + shortest(r[i]) + '\n';
        const QList<QByteArray> f = lines[i + 1].split(',');
        points.push_back({f[0].toDouble(), f[1].toDouble(), 1, f[2].toDouble(), f[3].toDouble(), r[i]});
    }
    return text;
}

// Twenty points near y = 1 + 2·x and four far from it, on the lines
// outlier_lines of the file (its header on line 1).
QByteArray outlier_file()
{
    QByteArray text = "x,y\n";
    for (int i = 0; i < 24; ++i) {
        const double x = i * 0.5;
        const bool outlier = i == 3 || i == 9 || i == 15 || i == 20;
        const double y = 1 + 2 * x + (outlier ? (i % 2 ? -15 : 15) : (i % 2 ? 0.02 : -0.02));
        text += shortest(x) + ',' + shortest(y) + '\n';
    }
    return text;
}

const QJsonArray outlier_lines{5, 11, 17, 22};

bool near(const QJsonValue& v, long double expected, double relative)
{
    return v.isDouble()
           && std::abs(v.toDouble() - double(expected)) <= relative * (std::abs(double(expected)) + 1e-300);
}

} // namespace

class Test_command_line_models : public QObject {
    Q_OBJECT

private slots:
    void options_data();
    void options();
    void usage_errors_data();
    void usage_errors();
    void closed_forms_data();
    void closed_forms();
    void default_output_unchanged();
    void york_reference();
    void york_with_correlations_data();
    void york_with_correlations();
    void york_without_uncertainties_data();
    void york_without_uncertainties();
    void robust_outliers();
    void same_seed_same_robust_fit();
    void from_sums_data();
    void from_sums();
    void large_files();
    void help_lists_the_options();

private:
    QTemporaryDir dir;
    QString write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return {};
        return f.fileName();
    }
};

// What the parser makes of the options, and each refusal naming the option
// and its value.
void Test_command_line_models::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("model");
    QTest::addColumn<double>("lambda");
    QTest::addColumn<QString>("error"); // the usage error's pattern; empty: none
    const QStringList fit{"--fit", "a.csv"};
    const int orthogonal = int(Fit_model::orthogonal), deming = int(Fit_model::deming);
    QTest::newRow("default") << fit << orthogonal << 1.0 << QString();
    QTest::newRow("each name") << fit + QStringList{"--model", "ols-xy"} << int(Fit_model::ols_xy) << 1.0 << QString();
    QTest::newRow("after =") << fit + QStringList{"--model=ols-yx"} << int(Fit_model::ols_yx) << 1.0 << QString();
    QTest::newRow("york") << fit + QStringList{"--model", "york"} << int(Fit_model::york) << 1.0 << QString();
    QTest::newRow("sma with moments") << QStringList{"--moments", "-", "--model", "sma"} << int(Fit_model::sma) << 1.0
                                      << QString();
    QTest::newRow("deming and lambda") << fit + QStringList{"--model", "deming", "--lambda", "2.5"} << deming << 2.5
                                       << QString();
    QTest::newRow("lambda before model") << fit + QStringList{"--lambda=1e-3", "--model=deming"} << deming << 1e-3
                                         << QString();
    QTest::newRow("robust with a seed") << fit + QStringList{"--model", "robust", "--seed", "7"}
                                        << int(Fit_model::robust) << 1.0 << QString();
    const auto refused = [&](const char* name, const QStringList& arguments, const QString& error) {
        QTest::newRow(name) << arguments << 0 << 0.0 << error;
    };
    const QString model = "^--model takes orthogonal, deming, sma, york, ols-yx, ols-xy or robust, not '%1'$";
    refused("unknown model", fit + QStringList{"--model", "pca"}, model.arg("pca"));
    refused("a model's name in capitals", fit + QStringList{"--model", "Deming"}, model.arg("Deming"));
    refused("an underscore for a dash", fit + QStringList{"--model", "ols_yx"}, model.arg("ols_yx"));
    refused("model empty", fit + QStringList{"--model="}, model.arg(""));
    refused("model twice", fit + QStringList{"--model", "sma", "--model", "sma"}, "^--model is given more than once$");
    refused("model without fit", {"--model", "sma"}, "^--model goes with --fit or --moments$");
    refused("model with emit-moments", {"--emit-moments", "a.csv", "--model", "sma"},
            "^--model goes with --fit or --moments$");
    const QString lambda = "^--lambda takes a finite number above 0, not '%1'$";
    for (const char* bad : {"0", "-1", "nan", "inf", "1e400", "2x", "1,5", " 2"})
        refused(qPrintable(QStringLiteral("lambda '%1'").arg(bad)),
                fit + QStringList{"--model", "deming", "--lambda", bad},
                lambda.arg(QRegularExpression::escape(QString::fromLatin1(bad))));
    refused("lambda empty", fit + QStringList{"--model", "deming", "--lambda="}, lambda.arg(""));
    refused("lambda without a model", fit + QStringList{"--lambda", "2"}, "^--lambda goes with --model deming$");
    refused("lambda with another model", fit + QStringList{"--model", "sma", "--lambda", "2"},
            "^--lambda goes with --model deming, not with --model sma$");
    refused("lambda without fit", {"--lambda", "2"}, "^--lambda goes with --fit or --moments$");
    refused("lambda twice", fit + QStringList{"--model", "deming", "--lambda", "2", "--lambda", "3"},
            "^--lambda is given more than once$");
    refused("seed with a closed form", fit + QStringList{"--model", "deming", "--seed", "1"},
            "^--seed goes with --bootstrap or --model robust$");
    refused("seed of a robust fit of sums", {"--moments", "-", "--model", "robust", "--seed", "1"},
            "^--seed goes with --fit: sums are not resampled$");
    refused("seed beyond 64 bits", fit + QStringList{"--model", "robust", "--seed", "18446744073709551616"},
            "^--seed takes an integer from 0 to 18446744073709551615, not '18446744073709551616'$");
}

void Test_command_line_models::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, model);
    QFETCH(double, lambda);
    QFETCH(QString, error);
    const Command_line c = parse_command_line(QStringList{"pca_demo"} + arguments);
    if (!error.isEmpty()) {
        QCOMPARE(int(c.mode), int(Mode::usage_error));
        QVERIFY2(QRegularExpression(error).match(c.error).hasMatch(), qPrintable(c.error));
        return;
    }
    QVERIFY2(c.mode != Mode::usage_error, qPrintable(c.error));
    QCOMPARE(int(c.model), model);
    QCOMPARE(c.lambda, lambda);
}

// Run, a usage error is said on the standard error with the program's name
// and a pointer to --help, exit status 2, nothing on the output.
void Test_command_line_models::usage_errors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("lambda 0") << QStringList{"--fit", "-", "--model", "deming", "--lambda", "0"}
                              << QByteArray("--lambda takes a finite number above 0, not '0'");
    QTest::newRow("unknown model") << QStringList{"--moments", "-", "--model", "lts"}
                                   << QByteArray("--model takes orthogonal, deming, sma, york, ols-yx, ols-xy or "
                                                 "robust, not 'lts'");
}

void Test_command_line_models::usage_errors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    const Run r = run_demo(arguments, "0,0\n1,1\n2,3\n");
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QByteArray());
    QCOMPARE(r.err, "pca_demo: " + message + "\nTry 'pca_demo --help' for more information.\n");
}

// Every closed form's line, in JSON and in text, against the formulas
// above; with weights too.
void Test_command_line_models::closed_forms_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("lambda");
    QTest::addColumn<bool>("with_weights");
    const struct {
        Fit_model model;
        const char* name;
        double lambda;
    } models[] = {
        {Fit_model::orthogonal, "orthogonal", 1}, {Fit_model::deming, "deming", 1}, {Fit_model::deming, "deming", 4},
        {Fit_model::deming, "deming", 0.01},      {Fit_model::sma, "sma", 1},       {Fit_model::ols_yx, "ols-yx", 1},
        {Fit_model::ols_xy, "ols-xy", 1}};
    for (bool w : {false, true})
        for (const auto& m : models)
            QTest::addRow("%s, lambda %g%s", m.name, m.lambda, w ? ", weighted" : "")
                << int(m.model) << m.name << m.lambda << w;
}

void Test_command_line_models::closed_forms()
{
    QFETCH(int, model);
    QFETCH(QString, name);
    QFETCH(double, lambda);
    QFETCH(bool, with_weights);
    const std::vector<Point>& points = with_weights ? weighted : sloped;
    const QString file = write(QStringLiteral("closed.csv"), point_file(points, with_weights));
    QStringList arguments{"--fit", file, "--model", name};
    if (Fit_model(model) == Fit_model::deming)
        arguments << "--lambda" << QString::number(lambda, 'g', 17);
    const Run r = run_demo(arguments + QStringList{"--json"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    const QJsonObject o = json(r);
    const Line e = closed_form(Fit_model(model), points, lambda);
    QCOMPARE(o["model"].toString(), name);
    QVERIFY2(near(o["slope"], e.slope, 1e-12), qPrintable(QString::number(o["slope"].toDouble(), 'g', 17)));
    QVERIFY2(near(o["intercept"], e.intercept, 1e-12), qPrintable(QString::number(o["intercept"].toDouble(), 'g', 17)));
    QVERIFY2(near(o["slope_stderr"], e.slope_stderr, 1e-12),
             qPrintable(QString::number(o["slope_stderr"].toDouble(), 'g', 17)));
    QVERIFY2(near(o["intercept_stderr"], e.intercept_stderr, 1e-12),
             qPrintable(QString::number(o["intercept_stderr"].toDouble(), 'g', 17)));
    QCOMPARE(o["n_used"].toInt(), 10);
    QCOMPARE(o.contains("lambda"), Fit_model(model) == Fit_model::deming);
    if (o.contains("lambda"))
        QCOMPARE(o["lambda"].toDouble(), lambda);
    for (const char* absent : {"iterations", "outliers", "outlier_lines", "seed", "model_why", "vertical_x"})
        QVERIFY2(!o.contains(QLatin1String(absent)), absent);
    // The text form gives the same numbers, one key a line, after the
    // orthogonal fit's keys.
    const Run t = run_demo(arguments);
    QCOMPARE(t.status, 0);
    QCOMPARE(text_value(t.out, "model"), name);
    for (const char* key : {"slope", "intercept", "slope_stderr", "intercept_stderr", "n_used"})
        QCOMPARE(text_value(t.out, key).toDouble(), o[QLatin1String(key)].toDouble());
    QVERIFY(t.out.indexOf("divisor: n\nmodel: ") > 0);
}

// Without --model the output is that of --model orthogonal, and what came
// before the model's lines is as it was: the orthogonal fit's statistics,
// digit for digit. Another model changes only its own lines.
void Test_command_line_models::default_output_unchanged()
{
    const QString file = write(QStringLiteral("four.csv"), "0,1\n1,0.5\n2,0.1\n3,-0.6\n");
    for (bool as_json : {false, true}) {
        const QStringList form = as_json ? QStringList{"--json"} : QStringList{};
        const Run plain = run_demo(QStringList{"--fit", file} + form);
        QCOMPARE(plain.status, 0);
        QCOMPARE(plain.out, run_demo(QStringList{"--fit", file, "--model", "orthogonal"} + form).out);
        const Run deming = run_demo(QStringList{"--fit", file, "--model", "deming", "--lambda", "3"} + form);
        QCOMPARE(deming.status, 0);
        QCOMPARE(before_model(deming.out, as_json), before_model(plain.out, as_json));
        QVERIFY(deming.out != plain.out);
    }
    const Run text = run_demo({"--fit", file});
    QCOMPARE(before_model(text.out, false),
             QByteArray("n: 4\ncentroid: 1.5 0.25\ndirection: 0.8866802028651725 -0.4623831937332676\n"
                        "angle_deg: -27.54099787620269\nangle_stderr_deg: 1.3552193559083348\n"
                        "line: 0.5214768438938261 1 -1.032215265840739\n"
                        "eigenvalues: 1.5889599485309869 0.0035400514690130357\nquality: 0.9977720952171979\n"
                        "rms_residual: 0.05949833164898857\ndetermined: true\nisotropy_p: 0.008872042960403578\n"
                        "alpha: 0.05\nangle_ci_deg: -30.198131355616386 -24.883864396788997\n"
                        "eigenvalues_ci: 0.32070800539595407 7.8725621922609115 0.0007145068991045419 "
                        "0.017539318961044433\ndivisor: n\n"));
    // The orthogonal model's line is the statistics' line a·x + b·y + c = 0.
    const QJsonObject o = json(run_demo({"--fit", file, "--json"}));
    const QJsonArray line = o["line"].toArray();
    QVERIFY(near(o["slope"], -line[0].toDouble() / line[1].toDouble(), 1e-15));
    QVERIFY(near(o["intercept"], -line[2].toDouble() / line[1].toDouble(), 1e-15));
}

// Pearson's data with York's weights: the slope, intercept and standard
// errors of the literature, to their 7 digits.
void Test_command_line_models::york_reference()
{
    const QString file = write(QStringLiteral("pearson.csv"), pearson_york_file());
    const Run r = run_demo({"--fit", file, "--model", "york", "--json"});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    const QJsonObject o = json(r);
    QCOMPARE(o["model"].toString(), QStringLiteral("york"));
    QVERIFY2(std::abs(o["slope"].toDouble() + 0.4805334) < 5e-8, qPrintable(QString::number(o["slope"].toDouble())));
    QVERIFY(std::abs(o["intercept"].toDouble() - 5.4799102) < 5e-7);
    QVERIFY(std::abs(o["slope_stderr"].toDouble() - 0.0579850) < 5e-8);
    QVERIFY(std::abs(o["intercept_stderr"].toDouble() - 0.2949707) < 5e-7);
    QCOMPARE(o["n_used"].toInt(), 10);
    QVERIFY(o["iterations"].toInt() >= 1);
    // The statistics before it are those of the orthogonal fit.
    QCOMPARE(before_model(r.out, true), before_model(run_demo({"--fit", file, "--json"}).out, true));
    const Run t = run_demo({"--fit", file, "--model", "york"});
    QCOMPARE(text_value(t.out, "slope").toDouble(), o["slope"].toDouble());
    QCOMPARE(text_value(t.out, "iterations").toInt(), o["iterations"].toInt());
}

// York's fit reads the correlation of each point's errors from the rxy
// column, or the one --rxy names: the line is the kernel's with those
// correlations, and not the one with none.
void Test_command_line_models::york_with_correlations_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("the column named rxy") << QByteArray("rxy") << QStringList();
    QTest::newRow("named in capitals") << QByteArray("RXY") << QStringList();
    QTest::newRow("chosen by name") << QByteArray("r") << QStringList{"--rxy", "r"};
    QTest::newRow("chosen by number") << QByteArray("corr") << QStringList{"--rxy", "5"};
}

void Test_command_line_models::york_with_correlations()
{
    QFETCH(QByteArray, name);
    QFETCH(QStringList, options);
    std::vector<VELK::Model_point> points;
    const QString file = write(QStringLiteral("correlated.csv"), correlated_york_file(name, points));
    const Run r = run_demo(QStringList{"--fit", file, "--model", "york", "--json"} + options);
    QCOMPARE(r.status, 0);
    const QJsonObject o = json(r);
    const VELK::Model_fit expected = VELK::fit_model(Fit_model::york, points);
    QVERIFY(expected.ok);
    for (const auto& [key, value] : {std::pair{"slope", expected.slope},
                                     {"intercept", expected.intercept},
                                     {"slope_stderr", expected.slope_stderr},
                                     {"intercept_stderr", expected.intercept_stderr}})
        QVERIFY2(near(o[key], value, 1e-15), key);
    QCOMPARE(o["iterations"].toInt(), expected.iterations);
    std::vector<VELK::Model_point> uncorrelated = points;
    for (VELK::Model_point& p : uncorrelated)
        p.r = 0;
    const VELK::Model_fit independent = VELK::fit_model(Fit_model::york, uncorrelated);
    QVERIFY(std::abs(independent.slope - expected.slope) > 1e-3);
    QVERIFY(!near(o["slope"], independent.slope, 1e-6));
}

// York's fit without an uncertainty in x and in y on every row says why
// and exits with 1, printing nothing.
void Test_command_line_models::york_without_uncertainties_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("no columns") << QByteArray("x,y\n0,1\n1,2\n2,2.5\n");
    QTest::newRow("sx only") << QByteArray("x,y,sx\n0,1,0.1\n1,2,0.1\n2,2.5,0.1\n");
    QTest::newRow("an empty sy") << QByteArray("x,y,sx,sy\n0,1,0.1,0.2\n1,2,0.1,\n2,2.5,0.1,0.2\n");
    QTest::newRow("an sx of 0") << QByteArray("x,y,sx,sy\n0,1,0.1,0.2\n1,2,0.1,0.2\n2,2.5,0,0.2\n3,3,0.1,0.2\n");
}

void Test_command_line_models::york_without_uncertainties()
{
    QFETCH(QByteArray, text);
    const Run r = run_demo({"--fit", "-", "--model", "york"}, text);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(QRegularExpression("^<stdin>: York's fit needs .*sx.*sy.*\n$").match(QString::fromUtf8(r.err)).hasMatch(),
             r.err.constData());
    // A column that is there but wants a value on one row names that row's line.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    if (tag == QStringLiteral("an empty sy"))
        QVERIFY2(r.err.contains("line 3 has no sy above 0"), r.err.constData());
    if (tag == QStringLiteral("an sx of 0"))
        QVERIFY2(r.err.contains("line 4 has no sx above 0"), r.err.constData());
}

// The robust fit's line is that of the points near it; the four far away
// are its outliers, by their lines in the file.
void Test_command_line_models::robust_outliers()
{
    const QString file = write(QStringLiteral("outliers.csv"), outlier_file());
    const Run r = run_demo({"--fit", file, "--model", "robust", "--json"});
    QCOMPARE(r.status, 0);
    const QJsonObject o = json(r);
    QCOMPARE(o["model"].toString(), QStringLiteral("robust"));
    QVERIFY2(std::abs(o["slope"].toDouble() - 2) < 0.01, qPrintable(QString::number(o["slope"].toDouble())));
    QVERIFY(std::abs(o["intercept"].toDouble() - 1) < 0.05);
    QCOMPARE(o["seed"].toInt(), 1);
    QCOMPARE(o["outliers"].toInt(), 4);
    QCOMPARE(o["outlier_lines"].toArray(), outlier_lines);
    QCOMPARE(o["n_used"].toInt(), 20);
    // The orthogonal line, which the outliers turn, is further off.
    const QJsonObject plain = json(run_demo({"--fit", file, "--json"}));
    QVERIFY(std::abs(plain["slope"].toDouble() - 2) > std::abs(o["slope"].toDouble() - 2));
    const Run t = run_demo({"--fit", file, "--model", "robust"});
    QCOMPARE(text_value(t.out, "outliers"), QStringLiteral("4"));
    QCOMPARE(text_value(t.out, "outlier_lines"), QStringLiteral("5 11 17 22"));
    QCOMPARE(text_value(t.out, "seed"), QStringLiteral("1"));
    // The lines are those of the file, whatever stands before: a comment,
    // the header, a row left out and a blank line.
    QByteArray shifted = "# points\nx,y,excluded\n100,-100,1\n\n";
    for (const QByteArray& row : outlier_file().split('\n').mid(1))
        if (!row.isEmpty())
            shifted += row + ",0\n";
    const QJsonObject s = json(run_demo({"--fit", "-", "--model", "robust", "--json"}, shifted));
    QCOMPARE(s["outlier_lines"].toArray(), QJsonArray({8, 14, 20, 25}));
    QCOMPARE(s["slope"], o["slope"]);
}

// The same seed gives the same robust fit, to the byte; the seed is
// printed with it.
void Test_command_line_models::same_seed_same_robust_fit()
{
    std::mt19937_64 random(5);
    std::normal_distribution<double> noise(0, 0.3);
    std::uniform_real_distribution<double> anywhere(-20, 20);
    QByteArray text;
    for (int i = 0; i < 300; ++i) {
        const double x = i * 0.1;
        text += shortest(x) + ',' + shortest(i % 4 == 0 ? anywhere(random) : 3 - x + noise(random)) + '\n';
    }
    for (bool as_json : {false, true}) {
        QStringList arguments{"--fit", "-", "--model", "robust", "--seed", "42"};
        if (as_json)
            arguments << "--json";
        const Run first = run_demo(arguments, text);
        QCOMPARE(first.status, 0);
        QCOMPARE(run_demo(arguments, text).out, first.out);
        QVERIFY(first.out.contains(as_json ? "\"seed\":42" : "\nseed: 42\n"));
    }
}

// Sums give each closed form as the points do; York's and the robust fit
// are said to need the points, in text and as null in JSON, for each
// group, and the fit is printed all the same.
void Test_command_line_models::from_sums_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"orthogonal", "deming", "sma", "ols-yx", "ols-xy", "york", "robust"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void Test_command_line_models::from_sums()
{
    QFETCH(QString, name);
    const QString file = write(QStringLiteral("sums.csv"), point_file(weighted, true));
    const Run sums = run_demo({"--emit-moments", file});
    QCOMPARE(sums.status, 0);
    QStringList model{"--model", name};
    if (name == "deming")
        model << "--lambda"
              << "2";
    const Run r = run_demo(QStringList{"--moments", "-", "--json"} + model, sums.out);
    QCOMPARE(r.status, 0);
    const QJsonObject o = json(r);
    QCOMPARE(o["model"].toString(), name);
    if (name == "york" || name == "robust") {
        QCOMPARE(o["model_why"].toString(), QStringLiteral("needs the points"));
        for (const char* key : {"slope", "intercept", "slope_stderr", "intercept_stderr", "n_used"})
            QVERIFY2(o[QLatin1String(key)].isNull(), key);
        QVERIFY(o["angle_deg"].isDouble());
        const Run t = run_demo(QStringList{"--moments", "-"} + model, sums.out);
        QCOMPARE(text_value(t.out, "model_why"), QStringLiteral("needs the points"));
        QCOMPARE(text_value(t.out, "slope"), QStringLiteral("undefined"));
        // One fit a group, each saying so.
        const QByteArray groups("a,3,1,1.25,2,2.5,3.5\nb,4,0,0,1,0,2\n");
        const Run g = run_demo(QStringList{"--moments", "-", "--json"} + model, groups);
        QCOMPARE(g.status, 0);
        QCOMPARE(g.out.count("\"model_why\":\"needs the points\""), 2);
        return;
    }
    const QJsonObject points = json(run_demo(QStringList{"--fit", file, "--json"} + model));
    for (const char* key : {"slope", "intercept", "slope_stderr", "intercept_stderr"})
        QVERIFY2(near(o[QLatin1String(key)], points[QLatin1String(key)].toDouble(), 1e-13), key);
    QCOMPARE(o["n_used"], points["n_used"]);
    QVERIFY(!o.contains("model_why"));
}

// A file beyond the size held: the closed forms come from its sums as from
// its points; the robust fit holds its points; a file beyond what a model
// holds is refused before it is read, saying so.
void Test_command_line_models::large_files()
{
    std::mt19937_64 random(17);
    std::normal_distribution<double> along(0, 10), across(0, 1);
    QByteArray text = "x,y\n";
    text.reserve(18 << 20);
    while (text.size() <= (16 << 20)) {
        const double t = along(random), s = across(random);
        text += shortest(5 + 0.6 * t - 0.8 * s) + ',' + shortest(-3 + 0.8 * t + 0.6 * s) + '\n';
    }
    const QString file = write(QStringLiteral("large.csv"), text);
    for (const QStringList& model :
         {QStringList{"--model", "deming", "--lambda", "0.5"}, QStringList{"--model", "sma"}}) {
        const Run streamed = run_demo(QStringList{"--fit", file, "--json"} + model);
        const Run held = run_demo(QStringList{"--fit", file, "--json", "--bootstrap", "1", "--seed", "1"} + model);
        QCOMPARE(streamed.status, 0);
        QCOMPARE(held.status, 0);
        const QJsonObject s = json(streamed), h = json(held);
        for (const char* key : {"slope", "intercept", "slope_stderr", "intercept_stderr"})
            QVERIFY2(near(s[QLatin1String(key)], h[QLatin1String(key)].toDouble(), 1e-11), key);
        QCOMPARE(s["n_used"], h["n_used"]);
    }
    // Held for the bootstrap, more points than a closed form copies: their
    // line comes from the sums, as when they are streamed.
    QByteArray many = "x,y\n";
    many.reserve(40 << 20);
    for (int i = 0; i < (1 << 22) + 10; ++i)
        many += QByteArray::number(i % 1000) + ',' + QByteArray::number((i % 1000) / 2 + i % 7) + '\n';
    const QString many_file = write(QStringLiteral("many.csv"), many);
    QByteArray().swap(many);
    const QJsonObject many_held =
        json(run_demo({"--fit", many_file, "--json", "--model", "ols-yx", "--bootstrap", "1", "--seed", "1"}));
    const QJsonObject many_streamed = json(run_demo({"--fit", many_file, "--json", "--model", "ols-yx"}));
    QCOMPARE(many_held["n_used"].toInt(), (1 << 22) + 10);
    for (const char* key : {"slope", "intercept", "slope_stderr", "intercept_stderr"})
        QVERIFY2(near(many_held[QLatin1String(key)], many_streamed[QLatin1String(key)].toDouble(), 1e-11), key);
    QVERIFY(near(many_held["slope"], 0.5, 1e-3));
    const Run robust = run_demo({"--fit", file, "--json", "--model", "robust"});
    QCOMPARE(robust.status, 0);
    const QJsonObject o = json(robust);
    QVERIFY(std::abs(o["slope"].toDouble() - 4.0 / 3) < 0.05);
    QVERIFY(o["outlier_lines"].toArray().size() <= 1000);
    QVERIFY(o["outliers"].toInt() >= o["outlier_lines"].toArray().size());
    // A sparse file of 300 MiB takes no room, and is refused by its size.
    QFile huge(dir.filePath(QStringLiteral("huge.csv")));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(300) << 20));
    huge.close();
    const Run refused = run_demo({"--fit", huge.fileName(), "--model", "york"});
    QCOMPARE(refused.status, 1);
    QCOMPARE(refused.out, QByteArray());
    QCOMPARE(QString::fromUtf8(refused.err),
             QStringLiteral("pca_demo: %1: --model york needs the points, which are held for a text of at most "
                            "268435456 bytes, not of 314572800 bytes; the closed-form models fit a text of any size\n")
                 .arg(huge.fileName()));
}

// --help lists the options and the keys.
void Test_command_line_models::help_lists_the_options()
{
    const Run r = run_demo({"--help"});
    QCOMPARE(r.status, 0);
    const QString help = QString::fromUtf8(r.out);
    for (const char* word : {"--model <MODEL>", "--lambda <L>", "--seed <S>", "ols-yx", "ols-xy", "robust", "sma",
                             "york", "deming", "slope_stderr", "n_used", "outlier_lines", "model_why"})
        QVERIFY2(help.contains(QString::fromUtf8(word)), word);
}

VELK_TEST(Test_command_line_models)
#include "test_command_line_models.moc"
