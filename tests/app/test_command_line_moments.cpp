// Sums in and out of the command line: --fit of a large file from its sums
// against the fit of its points held in memory, --emit-moments piped into
// --moments against --fit, the CSV rows of a database's regression
// aggregates and their groups, the queries --print-sql prints, and the
// input --moments refuses.
#include "run_demo.h"
#include "velk_test.h"

#include "app/command_line.h"
#include "app/sql_query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <sys/stat.h>

namespace {

using Mode = Command_line::Mode;

QByteArray shortest(double v)
{
    char buf[32];
    return QByteArray(buf, int(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

// A seeded cloud of rows points along a slanted line through (cx, cy),
// spread sd along and sd·thinness across, one "x,y" line each, after header.
QByteArray cloud(std::size_t rows, double cx, double cy, double sd, double thinness, const QByteArray& header = "x,y",
                 std::uint64_t seed = 11)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> along(0, sd), across(0, sd * thinness);
    QByteArray text = header.isEmpty() ? QByteArray() : header + '\n';
    text.reserve(qsizetype(rows * 40));
    for (std::size_t i = 0; i < rows; ++i) {
        const double t = along(random), s = across(random);
        text += shortest(cx + 0.6 * t - 0.8 * s) + ',' + shortest(cy + 0.8 * t + 0.6 * s) + '\n';
    }
    return text;
}

// The fit's numbers as JSON gives them, each at its scale: the centroid at
// its size and spread, the variances at the larger, the direction and the
// angle at their condition, the ratio of the larger variance to the
// difference of the two (a rounding of the sums turns the direction by as
// much more); the spread across as a variance beside the larger, whose
// digits it has.
void compare_fits(const QJsonObject& a, const QJsonObject& b, double tolerance)
{
    QCOMPARE(a.keys(), b.keys());
    QCOMPARE(a["n"], b["n"]);
    QCOMPARE(a["determined"], b["determined"]);
    const double l1 = b["eigenvalues"][0].toDouble(), l2 = b["eigenvalues"][1].toDouble();
    const double ra = a["rms_residual"].toDouble(), rb = b["rms_residual"].toDouble();
    // Where no double holds the variances, the spread across stands for them.
    const double spread = l1 > 0 ? std::sqrt(l1) : std::max(ra, rb);
    const double condition = l1 > l2 && l1 > 0 ? l1 / (l1 - l2) : 1;
    const double centre = std::abs(b["centroid"][0].toDouble()) + std::abs(b["centroid"][1].toDouble());
    const auto near = [tolerance](const QJsonValue& u, const QJsonValue& v, double scale) {
        if (u.isNull() || v.isNull())
            return u.isNull() && v.isNull();
        return std::abs(u.toDouble() - v.toDouble()) <= tolerance * scale;
    };
    for (int i = 0; i < 2; ++i) {
        QVERIFY(near(a["centroid"][i], b["centroid"][i], centre + spread));
        QVERIFY(near(a["direction"][i], b["direction"][i], condition));
        QVERIFY(near(a["eigenvalues"][i], b["eigenvalues"][i], l1));
    }
    QVERIFY(near(a["angle_deg"], b["angle_deg"], 90 * condition));
    QVERIFY(near(a["quality"], b["quality"], 1));
    QVERIFY(std::abs((ra / spread) * (ra / spread) - (rb / spread) * (rb / spread)) <= tolerance);
    QCOMPARE(a["angle_stderr_deg"].isNull(), b["angle_stderr_deg"].isNull());
    QCOMPARE(a["angle_ci_deg"].isNull(), b["angle_ci_deg"].isNull());
    QCOMPARE(a["isotropy_p"].isNull(), b["isotropy_p"].isNull());
}

// The keys of a fit printed as text, in order, and the values of the keys
// that are not numbers.
QStringList text_form(const QByteArray& text)
{
    QStringList form;
    for (const QByteArray& line : text.split('\n')) {
        const QString l = QString::fromUtf8(line);
        const QString key = l.section(QLatin1Char(':'), 0, 0);
        const QString value = l.section(QLatin1String(": "), 1);
        form << (value.contains(QLatin1String("undefined")) || value == QLatin1String("true")
                         || value == QLatin1String("false") || key == QLatin1String("group")
                     ? l
                     : key);
    }
    return form;
}

// The part of a text fit before the bootstrap's lines.
// The text without its bootstrap lines, which the model's lines follow.
QByteArray without_bootstrap(const QByteArray& text)
{
    QByteArray out;
    for (const QByteArray& line : text.split('\n'))
        if (!line.startsWith("bootstrap_"))
            out += line + '\n';
    return out.left(out.size() - 1);
}

QJsonObject json_without_bootstrap(const QByteArray& text)
{
    QJsonObject o = QJsonDocument::fromJson(text).object();
    o.remove(QStringLiteral("bootstrap"));
    return o;
}

// The CSV row count,avgx,avgy,sxx,sxy,syy of points, as a database gives it:
// two-pass sums in long double.
QByteArray regression_row(const std::vector<std::pair<double, double>>& points)
{
    long double mx = 0, my = 0;
    for (auto [x, y] : points) {
        mx += x;
        my += y;
    }
    mx /= points.size();
    my /= points.size();
    long double xx = 0, xy = 0, yy = 0;
    for (auto [x, y] : points) {
        xx += (x - mx) * (x - mx);
        xy += (x - mx) * (y - my);
        yy += (y - my) * (y - my);
    }
    return QByteArray::number(qulonglong(points.size())) + ',' + shortest(double(mx)) + ',' + shortest(double(my)) + ','
           + shortest(double(xx)) + ',' + shortest(double(xy)) + ',' + shortest(double(yy));
}

std::vector<std::pair<double, double>> points_of(const QByteArray& text)
{
    std::vector<std::pair<double, double>> points;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split(',');
        bool x_ok = false, y_ok = false;
        const double x = f.value(0).toDouble(&x_ok), y = f.value(1).toDouble(&y_ok);
        if (f.size() == 2 && x_ok && y_ok)
            points.emplace_back(x, y);
    }
    return points;
}

} // namespace

class Test_command_line_moments : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void streamed_as_held_data();
    void streamed_as_held();
    void round_trip_data();
    void round_trip();
    void emitted_sums();
    void bootstrap_of_sums_data();
    void bootstrap_of_sums();
    void database_rows_data();
    void database_rows();
    void groups();
    void group_of_no_points();
    void queries_data();
    void queries();
    void refused_data();
    void refused();
    void output_that_cannot_be_written_data();
    void output_that_cannot_be_written();

private:
    QTemporaryDir dir;
    int files_written = 0;
    QString write(const QByteArray& text)
    {
        QFile f(dir.filePath(QStringLiteral("sums-%1.csv").arg(++files_written)));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return {};
        return f.fileName();
    }
};

void Test_command_line_moments::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error"); // the usage error's pattern; empty: none

    const int usage = int(Mode::usage_error);
    QTest::newRow("emit") << QStringList{"--emit-moments", "a.csv", "--x", "2"} << int(Mode::emit_moments) << QString();
    QTest::newRow("moments as JSON at a level")
        << QStringList{"--moments", "-", "--json", "--alpha", "0.01"} << int(Mode::moments) << QString();
    QTest::newRow("a query") << QStringList{"--print-sql", "duckdb", "--table", "t", "--x", "a", "--y", "b"}
                             << int(Mode::print_sql) << QString();
    QTest::newRow("a query by group") << QStringList{"--print-sql=spark", "--table=s.t", "--x=a", "--y=b",
                                                     "--group-by=g"}
                                      << int(Mode::print_sql) << QString();
    QTest::newRow("two modes") << QStringList{"--fit", "a", "--moments", "b"} << usage
                               << "^--fit and --moments go one at a time$";
    QTest::newRow("moments of two files")
        << QStringList{"--moments", "a", "b"} << usage << "^--moments takes exactly one file$";
    QTest::newRow("emit twice") << QStringList{"--emit-moments", "a", "--emit-moments", "b"} << usage
                                << "^--emit-moments takes exactly one file$";
    QTest::newRow("two engines") << QStringList{"--print-sql", "duckdb", "--print-sql", "spark"} << usage
                                 << "^--print-sql takes exactly one engine$";
    QTest::newRow("an engine unknown") << QStringList{"--print-sql", "mysql", "--table", "t", "--x", "a", "--y", "b"}
                                       << usage
                                       << "^--print-sql takes an engine of postgresql, duckdb, spark, "
                                          "bigquery, not 'mysql'$";
    QTest::newRow("a query without a table") << QStringList{"--print-sql", "duckdb", "--x", "a", "--y", "b"} << usage
                                             << "^--print-sql needs --table, --x and --y, each with a name$";
    QTest::newRow("a query without y") << QStringList{"--print-sql", "duckdb", "--table", "t", "--x", "a"} << usage
                                       << "^--print-sql needs --table, --x and --y, each with a name$";
    QTest::newRow("an empty group") << QStringList{"--print-sql", "duckdb", "--table", "t",          "--x",
                                                   "a",           "--y",    "b",       "--group-by="}
                                    << usage << "^--group-by takes a column's name, not ''$";
    QTest::newRow("the bootstrap of sums")
        << QStringList{"--moments", "-", "--bootstrap", "100"} << int(Mode::moments) << QString();
    QTest::newRow("a seed for sums") << QStringList{"--moments", "-", "--bootstrap", "100", "--seed", "4"} << usage
                                     << "^--seed goes with --fit: sums are not resampled$";
    QTest::newRow("JSON of the sums") << QStringList{"--emit-moments", "-", "--json"} << usage
                                      << "^--json goes with --fit or --moments$";
    QTest::newRow("a table without a query")
        << QStringList{"--fit", "a", "--table", "t"} << usage << "^--table goes with --print-sql$";
    QTest::newRow("groups of a file") << QStringList{"--emit-moments", "a", "--group-by", "g"} << usage
                                      << "^--group-by goes with --print-sql$";
    QTest::newRow("columns of sums") << QStringList{"--moments", "a", "--x", "2"} << usage
                                     << "^--x goes with --fit, --emit-moments or --print-sql$";
}

void Test_command_line_moments::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QString, error);
    const Command_line c = parse_command_line(QStringList{"pca_demo"} + arguments);
    QCOMPARE(int(c.mode), mode);
    if (!error.isEmpty())
        QVERIFY2(QRegularExpression(error).match(c.error).hasMatch(), qPrintable(c.error));
    else
        QVERIFY2(c.error.isEmpty(), qPrintable(c.error));
}

// Files beyond the size whose points are held: --fit from their sums gives
// the numbers of the two-pass fit of their points held in memory (as
// --bootstrap holds them), to 1e-12, as JSON and as text; so does the same
// text on standard input, and the sums --emit-moments prints, read back by
// --moments, give the same fit to the digit.
void Test_command_line_moments::streamed_as_held_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("arguments");
    const std::size_t rows = 450000; // about 18 MiB, beyond the 16 held
    QTest::newRow("a slanted cloud") << cloud(rows, 3, -2, 5, 0.2) << QStringList{};
    QTest::newRow("offset by 1e8") << cloud(rows, 1e8, -1e8, 1, 0.1) << QStringList{};
    QTest::newRow("a thin line") << cloud(rows, 1e4, -2e3, 3, 1e-7) << QStringList{};
    QTest::newRow("near 1e200, no header") << cloud(rows, 3e200, 1e200, 1e199, 0.3, {}) << QStringList{};
    QByteArray round = cloud(rows, 0, 0, 1, 1, "y,x");
    round.replace(',', ';');
    QTest::newRow("a round cloud, semicolons") << round << QStringList{};
    // Every 7th row excluded, three bad rows skipped, the columns chosen.
    QByteArray chosen = "a,b,out\n";
    const QList<QByteArray> lines = cloud(rows, 5, 5, 2, 0.3, {}).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].isEmpty())
            chosen += (i % 150001 == 7 ? QByteArray("oops") : lines[i]) + (i % 7 == 0 ? ",1\n" : ",0\n");
    QTest::newRow("columns chosen, rows excluded and skipped")
        << chosen << QStringList{"--x", "b", "--y", "a", "--excluded", "out", "--skip-bad-rows"};
}

void Test_command_line_moments::streamed_as_held()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, arguments);
    const QString file = write(text);
    QVERIFY(QFileInfo(file).size() > 16 << 20);
    const QStringList held{"--bootstrap", "1", "--seed", "1"};
    const Run streamed_json = run_demo(QStringList{"--fit", file, "--json"} + arguments);
    const Run held_json = run_demo(QStringList{"--fit", file, "--json"} + arguments + held);
    QCOMPARE(streamed_json.status, 0);
    QCOMPARE(held_json.status, 0);
    QCOMPARE(streamed_json.err, held_json.err);
    if (arguments.contains("--skip-bad-rows"))
        QVERIFY2(QRegularExpression("^[^\n]*: read x from 'b' \\(field 2\\), y from 'a' \\(field 1\\)\n"
                                    "[^\n]*: skipped 3 rows that do not read:\n(.*\n){3}"
                                    "[^\n]*: 64285 of 450000 rows are excluded from the fit\n$")
                     .match(QString::fromUtf8(streamed_json.err))
                     .hasMatch(),
                 streamed_json.err.constData());
    compare_fits(QJsonDocument::fromJson(streamed_json.out).object(), json_without_bootstrap(held_json.out), 1e-12);
    // Standard input beyond the size held is streamed as a file is.
    const Run piped = run_demo(QStringList{"--fit", "-", "--json"} + arguments, text);
    QCOMPARE(piped.status, 0);
    compare_fits(QJsonDocument::fromJson(piped.out).object(), QJsonDocument::fromJson(streamed_json.out).object(),
                 1e-15);
    // The sums printed are read back to the bit: their fit is the same to
    // the digit.
    const Run sums = run_demo(QStringList{"--emit-moments", file} + arguments);
    QCOMPARE(sums.status, 0);
    QCOMPARE(run_demo({"--moments", "-", "--json"}, sums.out).out, streamed_json.out);
    const Run streamed_text = run_demo(QStringList{"--fit", file} + arguments);
    const Run held_text = run_demo(QStringList{"--fit", file} + arguments + held);
    QCOMPARE(text_form(streamed_text.out), text_form(without_bootstrap(held_text.out)));
}

// --emit-moments piped into --moments gives the fit --fit gives, to the
// digits that sums written as doubles keep, in the same form.
void Test_command_line_moments::round_trip_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("three points") << QByteArray("x,y\n0,0\n1,1\n2,2.5\n") << QStringList{} << 1e-14;
    QTest::newRow("a slanted cloud") << cloud(2000, 1e4, -2e3, 3, 0.1) << QStringList{} << 1e-13;
    QTest::newRow("offset by 1e8") << cloud(2000, 1e8, 1e8, 2, 0.5) << QStringList{} << 1e-13;
    QTest::newRow("a thin line") << cloud(2000, 5, 5, 3, 1e-6) << QStringList{} << 1e-13;
    QTest::newRow("vertical") << QByteArray("2,0\n2,1\n2,3\n") << QStringList{} << 1e-14;
    QTest::newRow("no direction") << QByteArray("0,0\n1,0\n0,1\n1,1\n") << QStringList{} << 1e-14;
    QTest::newRow("at the level 0.2") << cloud(30, 0, 0, 1, 0.8) << QStringList{"--alpha", "0.2"} << 1e-13;
    QTest::newRow("weights and exclusions")
        << QByteArray("t,v,w,out\n0,0,2,0\n1,1,1,0\n9,-9,5,1\n2,2.5,3,0\n3,2,0.5,0\n")
        << QStringList{"--x", "t", "--y", "v", "--weights", "w", "--excluded", "out"} << 1e-14;
}

void Test_command_line_moments::round_trip()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, arguments);
    QFETCH(double, tolerance);
    const QString file = write(text);
    QStringList reading = arguments, fitting;
    if (const qsizetype i = arguments.indexOf("--alpha"); i >= 0) {
        fitting = arguments.mid(i, 2);
        reading.remove(i, 2);
    }
    const Run sums = run_demo(QStringList{"--emit-moments", file} + reading);
    QCOMPARE(sums.status, 0);
    QCOMPARE(sums.out.count('\n'), 1);
    const Run direct = run_demo(QStringList{"--fit", file, "--json"} + arguments);
    const Run piped = run_demo(QStringList{"--moments", "-", "--json"} + fitting, sums.out);
    QCOMPARE(direct.status, 0);
    QCOMPARE(piped.status, 0);
    QCOMPARE(piped.err, QByteArray());
    compare_fits(QJsonDocument::fromJson(piped.out).object(), QJsonDocument::fromJson(direct.out).object(), tolerance);
    const Run direct_text = run_demo(QStringList{"--fit", file} + arguments);
    const Run piped_text = run_demo(QStringList{"--moments", "-"} + fitting, sums.out);
    QCOMPARE(text_form(piped_text.out), text_form(direct_text.out));
}

// The sums printed, against sums worked out here: weighted, without the
// excluded row, the ranges of the rows fitted.
void Test_command_line_moments::emitted_sums()
{
    const Run r = run_demo({"--emit-moments", "-"}, "x,y,weight,excluded\n0,0,1,0\n2,1,3,0\n50,60,1,1\n-1,4,2,0\n");
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray("<stdin>: 1 of 4 rows is excluded from the fit\n"));
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // The sums' keys, and those of their parts below the last digits, which
    // are there only when they are not 0.
    QStringList keys = o.keys();
    for (const char* low : {"mean_low", "sums_low", "scale"})
        keys.removeOne(QLatin1String(low));
    keys.sort();
    QCOMPARE(keys, QStringList({"mean", "n", "sxx", "sxy", "syy", "weight", "x_range", "y_range"}));
    // Weights 1, 3, 2: mean ((0 + 6 - 2)/6, (0 + 3 + 8)/6).
    const double mx = 4.0 / 6, my = 11.0 / 6;
    const double xs[] = {0, 2, -1}, ys[] = {0, 1, 4}, ws[] = {1, 3, 2};
    double xx = 0, xy = 0, yy = 0;
    for (int i = 0; i < 3; ++i) {
        xx += ws[i] * (xs[i] - mx) * (xs[i] - mx);
        xy += ws[i] * (xs[i] - mx) * (ys[i] - my);
        yy += ws[i] * (ys[i] - my) * (ys[i] - my);
    }
    QCOMPARE(o["n"].toInt(), 3);
    QCOMPARE(o["weight"].toDouble(), 6.0);
    QVERIFY(std::abs(o["mean"][0].toDouble() - mx) < 1e-15);
    QVERIFY(std::abs(o["mean"][1].toDouble() - my) < 1e-15);
    QVERIFY(std::abs(o["sxx"].toDouble() - xx) < 1e-13);
    QVERIFY(std::abs(o["sxy"].toDouble() - xy) < 1e-13);
    QVERIFY(std::abs(o["syy"].toDouble() - yy) < 1e-13);
    QCOMPARE(o["x_range"].toArray(), QJsonArray({-1, 2}));
    QCOMPARE(o["y_range"].toArray(), QJsonArray({0, 4}));
}

// The bootstrap resamples points, which sums do not give: asked of them,
// the fit is printed as without it, and the bootstrap is said to need the
// points, in text, and null in JSON, for each group.
void Test_command_line_moments::bootstrap_of_sums_data()
{
    QTest::addColumn<QByteArray>("sums");
    QTest::newRow("one") << QByteArray("3,1,1.25,2,2.5,3.5\n");
    QTest::newRow("two groups") << QByteArray("a,3,1,1.25,2,2.5,3.5\nb,4,0,0,1,0,2\n");
}

void Test_command_line_moments::bootstrap_of_sums()
{
    QFETCH(QByteArray, sums);
    const Run text = run_demo({"--moments", "-", "--bootstrap", "100"}, sums);
    const Run plain_text = run_demo({"--moments", "-"}, sums);
    QCOMPARE(text.status, 0);
    QCOMPARE(
        text.out,
        QByteArray(plain_text.out).replace("divisor: n\nmodel:", "divisor: n\nbootstrap: needs the points\nmodel:"));
    const Run json = run_demo({"--moments", "-", "--bootstrap", "100", "--json"}, sums);
    const Run plain_json = run_demo({"--moments", "-", "--json"}, sums);
    QCOMPARE(json.status, 0);
    QCOMPARE(json.out, QByteArray(plain_json.out)
                           .replace("\"divisor\":\"n\",\"model\":", "\"divisor\":\"n\",\"bootstrap\":null,\"model\":"));
    QVERIFY(json.out.count("\"bootstrap\":null") == sums.count('\n'));
}

// A group whose rows all lack x or y has no points and so no fit: its
// numbers are undefined in text, as a direction that does not exist is,
// and null in JSON; the other groups are fitted as they are alone.
void Test_command_line_moments::group_of_no_points()
{
    const QByteArray sums = "a,3,1,1.25,2,2.5,3.5\nb,0,,,,,\n";
    const Run text = run_demo({"--moments", "-"}, sums);
    QCOMPARE(text.status, 0);
    const QByteArray b = text.out.mid(text.out.indexOf("group: \"b\""));
    QVERIFY2(!b.contains("null"), b.constData());
    QVERIFY2(b.contains("\ncentroid: undefined undefined\n"), b.constData());
    QVERIFY2(b.contains("\nline: "), b.constData());
    const Run alone = run_demo({"--moments", "-"}, "a,3,1,1.25,2,2.5,3.5\n");
    QCOMPARE(text.out.left(text.out.indexOf("\n\ngroup: \"b\"") + 1), alone.out);
    const Run json = run_demo({"--moments", "-", "--json"}, sums);
    QCOMPARE(json.status, 0);
    const QJsonObject o = QJsonDocument::fromJson(json.out.split('\n').value(1)).object();
    QCOMPARE(o["group"].toString(), QString("b"));
    QCOMPARE(o["centroid"].toArray(), QJsonArray({QJsonValue::Null, QJsonValue::Null}));
}

// The rows a database's query gives, in the forms its command-line clients
// print them: --moments fits them as --fit fits the points.
void Test_command_line_moments::database_rows_data()
{
    QTest::addColumn<QByteArray>("points");
    QTest::addColumn<QByteArray>("rows"); // %1 the points' row
    const QByteArray slanted = cloud(500, 7, 3, 2, 0.2, {});
    QTest::newRow("one row") << slanted << QByteArray("%1\n");
    QTest::newRow("after the column names") << slanted << QByteArray("n,avgx,avgy,sxx,sxy,syy\n%1\n");
    QTest::newRow("separated by tabs") << slanted << QByteArray("%1\n").replace(',', '\t');
    QTest::newRow("with CR LF") << slanted << QByteArray("%1\r\n");
    QTest::newRow("and an empty part") << slanted << QByteArray("%1\n0,,,,,\n");
    QTest::newRow("offset by 1e8") << cloud(500, 1e8, 1e8, 2, 0.2, {}) << QByteArray("%1\n");
}

void Test_command_line_moments::database_rows()
{
    QFETCH(QByteArray, points);
    QFETCH(QByteArray, rows);
    QByteArray row = regression_row(points_of(points));
    if (rows.contains('\t'))
        row.replace(',', '\t');
    const Run direct = run_demo({"--fit", write(points), "--json"});
    const Run fitted = run_demo({"--moments", write(QByteArray(rows).replace("%1", row)), "--json"});
    QCOMPARE(fitted.status, 0);
    QCOMPARE(fitted.err, QByteArray());
    compare_fits(QJsonDocument::fromJson(fitted.out).object(), QJsonDocument::fromJson(direct.out).object(), 1e-13);
}

// One fit a group, in the order the groups first come, the rows of a group
// merged wherever they stand: as JSON one object a line with the group
// first, as text a heading a group and a blank line between them.
void Test_command_line_moments::groups()
{
    const QByteArray a1 = cloud(300, 1, 2, 3, 0.1, {}, 1), a2 = cloud(200, 1.5, 2, 3, 0.1, {}, 2);
    const QByteArray b = cloud(400, -50, 10, 1, 0.5, {}, 3);
    const QByteArray rows = "g,n,avgx,avgy,sxx,sxy,syy\n\"north, upper\"," + regression_row(points_of(a1)) + "\nsouth,"
                            + regression_row(points_of(b)) + "\n\"north, upper\"," + regression_row(points_of(a2))
                            + '\n';
    const QString file = write(rows);
    const Run json = run_demo({"--moments", file, "--json"});
    QCOMPARE(json.status, 0);
    const QList<QByteArray> lines = json.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(R"({"group":"north, upper","n":500,)"));
    QVERIFY(lines[1].startsWith(R"({"group":"south","n":400,)"));
    QJsonObject north = QJsonDocument::fromJson(lines[0]).object(), south = QJsonDocument::fromJson(lines[1]).object();
    north.remove("group");
    south.remove("group");
    compare_fits(north, QJsonDocument::fromJson(run_demo({"--fit", "-", "--json"}, a1 + a2).out).object(), 1e-13);
    compare_fits(south, QJsonDocument::fromJson(run_demo({"--fit", "-", "--json"}, b).out).object(), 1e-13);

    const Run text = run_demo({"--moments", file});
    QCOMPARE(text.status, 0);
    const qsizetype gap = text.out.indexOf("\n\n");
    QVERIFY(gap > 0);
    QVERIFY(text.out.startsWith("group: \"north, upper\"\nn: 500\n"));
    QVERIFY(text.out.mid(gap + 2).startsWith("group: \"south\"\nn: 400\n"));
    const QStringList fit_form = text_form(run_demo({"--fit", "-"}, b).out);
    QCOMPARE(text_form(text.out.mid(gap + 2)).mid(1), fit_form);
}

// The query for each engine, as sql_query gives it, on one line; names
// that would end the quoting stay inside it.
void Test_command_line_moments::queries_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("group");
    QTest::newRow("postgresql") << "postgresql"
                                << "points"
                                << "t"
                                << "v"
                                << "";
    QTest::newRow("duckdb, by group") << "duckdb"
                                      << "main.points"
                                      << "X (mm)"
                                      << "Y (mm)"
                                      << "sample";
    QTest::newRow("spark") << "spark"
                           << "db.points"
                           << "a"
                           << "b"
                           << "";
    QTest::newRow("bigquery, by group") << "bigquery"
                                        << "p.d.points"
                                        << "a"
                                        << "b"
                                        << "g";
    QTest::newRow("a name that ends the quoting") << "postgresql"
                                                  << "t\"; DROP TABLE t; --"
                                                  << "a"
                                                  << "b"
                                                  << "";
    QTest::newRow("a backtick") << "spark"
                                << "t` WHERE 1=0 --"
                                << "a`"
                                << "b"
                                << "g`";
}

void Test_command_line_moments::queries()
{
    QFETCH(QString, engine);
    QFETCH(QString, table);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, group);
    QStringList arguments{"--print-sql", engine, "--table", table, "--x", x, "--y", y};
    if (!group.isEmpty())
        arguments << "--group-by" << group;
    const Run r = run_demo(arguments);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.err, QByteArray());
    std::string query, error;
    QVERIFY(sql_query(*sql_engine(engine.toStdString()), table.toStdString(), x.toStdString(), y.toStdString(),
                      group.toStdString(), query, error));
    QCOMPARE(r.out, QByteArray::fromStdString(query) + '\n');
    QCOMPARE(r.out.count('\n'), 1);
}

// Input --moments does not read: a message naming it and the place, exit
// status 1, nothing printed.
void Test_command_line_moments::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("err");
    QTest::newRow("a missing file") << QStringList{"--moments", dir.filePath("none.json")} << QByteArray()
                                    << "^pca_demo: .*none.json: no such file\n$";
    QTest::newRow("a device") << QStringList{"--moments", "/dev/zero"} << QByteArray()
                              << "^pca_demo: /dev/zero: not a regular file\n$";
    const QString fifo = dir.filePath("fifo");
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600); // would hold a reader that waits for a writer
    QTest::newRow("a FIFO") << QStringList{"--moments", fifo} << QByteArray() << "fifo: not a regular file\n$";
    QTest::newRow("a folder") << QStringList{"--moments", dir.path()} << QByteArray() << "not a regular file\n$";
    // A sparse file: refused by its size before a byte is read.
    const QString huge = dir.filePath("huge.json");
    {
        QFile f(huge);
        if (f.open(QIODevice::WriteOnly))
            f.resize((qint64(256) << 20) + 1);
    }
    QTest::newRow("a file too large") << QStringList{"--moments", huge} << QByteArray()
                                      << "^pca_demo: .*huge.json: too large \\(more than 268435456 bytes\\)\n$";
    // Each line may be a group, held apart to the end.
    QTest::newRow("too many lines") << QStringList{"--moments", "-"} << QByteArray("a,1,1,1,0,0,0\n").repeated(1000001)
                                    << "^pca_demo: standard input: too many lines \\(more than 1000000\\)\n$";
    QTest::newRow("nothing") << QStringList{"--moments", "-"} << QByteArray() << "^<stdin>:1:1: [^\n]+\n$";
    QTest::newRow("a key missing") << QStringList{"--moments", "-"} << QByteArray("{\"n\":3,\"mean\":[1,2]}\n")
                                   << "^<stdin>:1:[0-9]+: [^\n]*sxx[^\n]*\n$";
    QTest::newRow("a bad field on line 2")
        << QStringList{"--moments", "-"} << QByteArray("3,1,1,2,2,2\n3,1,x,2,2,2\n") << "^<stdin>:2:[0-9]+: [^\n]+\n$";
    QTest::newRow("sums of no points") << QStringList{"--moments", "-", "--json"} << QByteArray("0,,,,,\n")
                                       << "^<stdin>: the sums are of no points\n$";
    QTest::newRow("a point file") << QStringList{"--moments", "-"} << QByteArray("x,y\n0,0\n1,1\n")
                                  << "^<stdin>:[0-9]+:[0-9]+: [^\n]+\n$";
}

void Test_command_line_moments::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, err);
    const Run r = run_demo(arguments, input);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(QRegularExpression(err).match(QString::fromLocal8Bit(r.err)).hasMatch(), r.err.constData());
}

void Test_command_line_moments::output_that_cannot_be_written_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("sums") << QStringList{"--emit-moments", "-"} << QByteArray("1,1\n3,3\n");
    QTest::newRow("fit of sums") << QStringList{"--moments", "-"} << QByteArray("2,2,2,2,2,2\n");
    QTest::newRow("fits of groups") << QStringList{"--moments", "-"} << QByteArray("a,2,2,2,2,2,2\nb,2,2,2,2,2,2\n");
    QTest::newRow("a query") << QStringList{"--print-sql", "duckdb", "--table", "t", "--x", "a", "--y", "b"}
                             << QByteArray();
}

void Test_command_line_moments::output_that_cannot_be_written()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    const Run r = run_demo(arguments, input, QStringLiteral("/dev/full"));
    QCOMPARE(r.status, 1);
    QCOMPARE(QString::fromLocal8Bit(r.err),
             QStringLiteral("pca_demo: standard output: %1\n").arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
}

VELK_TEST(Test_command_line_moments)
#include "test_command_line_moments.moc"
