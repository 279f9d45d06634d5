// The command line: what the parser makes of the arguments, and the program
// run without a display, its exit statuses and its fit in JSON against
// values computed here independently.
#include "run_demo.h"
#include "velk_test.h"

#include "app/command_line.h"
#include "app/fit_summary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <sys/stat.h>

namespace {

using Mode = Command_line::Mode;

// Writes v in the fewest digits that read back to the same double. json_values reads each printed
// number and passes it through here, so a spelling such as 0.10 would come back as 0.1 and fail.
// The two point file builders use it to write coordinates without loss.
QString shortest(double v)
{
    // The longest shortest form of a double has 24 characters, so 32 are enough. to_chars writes
    // no terminating zero, which is why the length is taken from the returned pointer.
    char buf[32];
    return QString::fromLatin1(buf, std::to_chars(buf, buf + sizeof buf, v).ptr - buf);
}

// The fit's numbers from first principles, in long double: two-pass
// centroid and covariance, the closed-form eigen system.
struct Expected {
    // l1 is the larger eigenvalue and l2 the smaller; angle is in degrees.
    long double cx = 0, cy = 0, l1 = 0, l2 = 0, angle = 0;
};

// Computes the reference that json_values holds the program's output against, with none of the
// program's own fitting code. The sums are divided by n and not n - 1, as the output's divisor "n"
// says. points must not be empty, since the centroid is divided by its size.
Expected expected_fit(const std::vector<std::pair<double, double>>& points)
{
    Expected e;
    const long double n = points.size();
    for (auto [x, y] : points) {
        e.cx += x;
        e.cy += y;
    }
    e.cx /= n;
    e.cy /= n;
    // The second pass starts only when the centroid is final. The deviations are then small
    // numbers even for a cloud near (10000, -2000), where products of raw coordinates would cancel
    // and lose digits.
    long double xx = 0, xy = 0, yy = 0;
    for (auto [x, y] : points) {
        xx += (x - e.cx) * (x - e.cx);
        xy += (x - e.cx) * (y - e.cy);
        yy += (y - e.cy) * (y - e.cy);
    }
    xx /= n;
    xy /= n;
    yy /= n;
    // The eigenvalues of a symmetric 2 by 2 matrix are mean ± radius. For the points (2,0), (2,1),
    // (2,3), xx = xy = 0 and yy = 14/9, so mean and radius are both 7/9, which gives l1 = 14/9 and
    // l2 = 0.
    const long double mean = (xx + yy) / 2, radius = std::hypot((xx - yy) / 2, xy);
    e.l1 = mean + radius;
    e.l2 = mean - radius;
    // Half of atan2's angle is the direction of the larger spread. A vertical line has xy = 0 and
    // xx - yy < 0, so atan2 gives 180 degrees and the half is 90. The sums start at +0 and so
    // never end as -0, which would turn that into -90.
    e.angle = std::atan2(2 * xy, xx - yy) / 2 * 180 / M_PIl; // in (-90, 90]
    return e;
}

} // namespace

// Qt Test runs the private slots in the order declared, and calls each slot named with _data first
// to fill a table; the slot of the same name without it then runs once for each row. The rows that
// need a file create it through write(), either in the _data slot or in the test itself.
class Test_command_line : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void exit_statuses_data();
    void exit_statuses();
    void json_values_data();
    void json_values();
    void printed_fit_data();
    void printed_fit();
    void output_that_cannot_be_written_data();
    void output_that_cannot_be_written();
    void started_name_data();
    void started_name();
    void named_as_started_data();
    void named_as_started();
    void window_and_command_line_agree_data();
    void window_and_command_line_agree();

private:
    // One folder serves all the tests of the class and is removed with the object, so files made
    // while a table is filled still exist when its rows run.
    QTemporaryDir dir;
    // Returns the full path of the file written, or an empty string when it could not be opened or
    // was written short. An existing file of that name is replaced, which lets the rows of one
    // test share a name.
    QString write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return {};
        return f.fileName();
    }
};

void Test_command_line::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("fit_file");
    QTest::addColumn<bool>("json");

    // The modes travel through the table as int, a type Qt's test data already knows, so the
    // enumeration needs no registration as a metatype.
    const int window = int(Mode::window), fit = int(Mode::fit), usage = int(Mode::usage_error);
    QTest::newRow("nothing") << QStringList{} << window << QStringList{} << QString() << false;
    QTest::newRow("files") << QStringList{"a.csv", "b c.csv"} << window << QStringList{"a.csv", "b c.csv"} << QString()
                           << false;
    // -platform takes the argument after it, so offscreen must not turn up among the files;
    // --style=fusion carries its own value and -reverse has none. Only a.csv is left.
    QTest::newRow("toolkit options left to it")
        << QStringList{"-platform", "offscreen", "a.csv", "--style=fusion", "-reverse"} << window
        << QStringList{"a.csv"} << QString() << false;
    QTest::newRow("settings reset") << QStringList{"--reset-settings", "a.csv"} << window << QStringList{"a.csv"}
                                    << QString() << false;
    QTest::newRow("a file named like an option after --")
        << QStringList{"--", "--fit"} << window << QStringList{"--fit"} << QString() << false;
    QTest::newRow("fit") << QStringList{"--fit", "a.csv"} << fit << QStringList{} << "a.csv" << false;
    // The lone dash is handed on as the file name and is not taken for an option.
    QTest::newRow("fit json from standard input")
        << QStringList{"--json", "--fit", "-"} << fit << QStringList{} << "-" << true;
    QTest::newRow("fit with a value after =")
        << QStringList{"--fit=a.csv", "--json"} << fit << QStringList{} << "a.csv" << true;
    QTest::newRow("help") << QStringList{"-h"} << int(Mode::help) << QStringList{} << QString() << false;
    QTest::newRow("version") << QStringList{"--version"} << int(Mode::version) << QStringList{} << QString() << false;
    // For the usage errors from here on, the columns after the mode are fillers: parses() returns
    // before it compares them.
    QTest::newRow("fit of two files") << QStringList{"--fit", "a", "b"} << usage << QStringList{} << QString() << false;
    QTest::newRow("fit twice") << QStringList{"--fit", "a", "--fit", "b"} << usage << QStringList{} << QString()
                               << false;
    QTest::newRow("fit without a file") << QStringList{"--fit"} << usage << QStringList{} << QString() << false;
    QTest::newRow("json alone") << QStringList{"--json", "a.csv"} << usage << QStringList{} << QString() << false;
    QTest::newRow("unknown option") << QStringList{"--fitt", "a.csv"} << usage << QStringList{} << QString() << false;
}

void Test_command_line::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QStringList, files);
    QFETCH(QString, fit_file);
    QFETCH(bool, json);
    // The parser expects the program's name as the first argument, as in argv, so one is put in
    // front of the row's arguments.
    const Command_line c = parse_command_line(QStringList{"pca_demo"} + arguments);
    QCOMPARE(int(c.mode), mode);
    // An error text must be there exactly when the mode is a usage error: both sides are booleans,
    // so a missing message and a superfluous one fail alike.
    QCOMPARE(c.error.isEmpty(), mode != int(Mode::usage_error));
    if (c.mode == Mode::usage_error)
        return;
    QCOMPARE(c.files, files);
    QCOMPARE(c.fit_file, fit_file);
    QCOMPARE(c.json, json);
}

// The rows fix the meaning of the statuses: 0 for output given, 1 for data or a file that cannot
// be used, 2 for wrong usage. The patterns for both streams match anywhere in the text, so a row
// that wants a stream empty has to say ^$.
void Test_command_line::exit_statuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a pattern the output must match
    QTest::addColumn<QString>("err"); // the standard error's pattern

    // The mean of y is 3.5 / 3, printed as 1.1666666666666667 in the text row below.
    const QString good = write("good.csv", "x,y\n0,0\n1,1\n2,2.5\n");
    const QString bad = write("bad.csv", "x,y\n1,2\n3,oops\nnan,4\n");
    QTest::newRow("fit as text") << QStringList{"--fit", good} << QByteArray() << 0
                                 << "^n: 3\ncentroid: 1 1.1666666666666667\n"
                                 << "^$";
    QTest::newRow("fit from standard input")
        << QStringList{"--fit", "-", "--json"} << QByteArray("1,1\n3,3\n") << 0 << R"(^\{"n":2,"centroid":\[2,2\],)"
        << "^$";
    QTest::newRow("bad data") << QStringList{"--fit", bad} << QByteArray() << 1 << "^$"
                              << "^" + QRegularExpression::escape(bad) + ":3: field 2 \\('y'\\): not a number: 'oops'\n"
                                     + QRegularExpression::escape(bad)
                                     + ":4: field 1 \\('x'\\): not a finite number: 'nan'\n$";
    QTest::newRow("bad standard input") << QStringList{"--fit", "-"} << QByteArray("") << 1 << "^$"
                                        << "^<stdin>:1:1: the file is empty\n$";
    QTest::newRow("missing file") << QStringList{"--fit", dir.filePath("none.csv")} << QByteArray() << 1 << "^$"
                                  << "^pca_demo: .*none.csv: no such file\n$";
    // /dev/zero has no end, so a program that began to read it would run into run_demo's time
    // limit and show status -1 instead of 1.
    QTest::newRow("a device") << QStringList{"--fit", "/dev/zero"} << QByteArray() << 1 << "^$"
                              << "not a regular file";
    const QString fifo = dir.filePath("fifo");
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600); // would block a reader that waits for a writer
    QTest::newRow("a FIFO") << QStringList{"--fit", fifo} << QByteArray() << 1 << "^$"
                            << "fifo: not a regular file";
    QTest::newRow("a folder") << QStringList{"--fit", dir.path()} << QByteArray() << 1 << "^$"
                              << "not a regular file";
    QTest::newRow("json without fit") << QStringList{"--json"} << QByteArray() << 2 << "^$"
                                      << "^pca_demo: --json goes with --fit or --moments\n";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << QByteArray() << 2 << "^$"
                                    << "^pca_demo: Unknown option 'bogus'";
    QTest::newRow("two files to fit") << QStringList{"--fit", good, good} << QByteArray() << 2 << "^$"
                                      << "exactly one file";
    // The dot does not match a line break by default, so (.|\n)* is what lets the pattern span the
    // lines between the two parts of the help.
    QTest::newRow("help") << QStringList{"--help"} << QByteArray() << 0 << "Exit status(.|\n)*--fit <FILE>"
                          << "^$";
    QTest::newRow("version") << QStringList{"--version"} << QByteArray() << 0 << "^pca_demo \\d+\\.\\d+"
                             << "^$";
}

// run_demo gives status -1 when the program does not start, crashes or takes longer than 30
// seconds. No row expects that value, so such a run fails at the first comparison.
void Test_command_line::exit_statuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run r = run_demo(arguments, input);
    QCOMPARE(r.status, status);
    QVERIFY2(QRegularExpression(out).match(QString::fromLocal8Bit(r.out)).hasMatch(), r.out.constData());
    QVERIFY2(QRegularExpression(err).match(QString::fromLocal8Bit(r.err)).hasMatch(), r.err.constData());
}

// The second column says whether the angle's standard error is a number. It is not for two points,
// nor for the square, whose eigenvalues are equal and would make the formula divide by zero.
void Test_command_line::json_values_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("stderr_defined");

    // A seeded cloud along a slanted line, far from the origin.
    std::mt19937_64 random(7);
    // The standard fixes the numbers of the generator but not how a normal distribution uses them,
    // so the cloud may differ between libraries. That does no harm here, because the expected
    // values are computed from the same text the program reads.
    std::normal_distribution<double> along(0, 3), across(0, 0.5);
    QByteArray cloud = "x,y\n";
    for (int i = 0; i < 500; ++i) {
        const double t = along(random), s = across(random);
        // t runs along the unit vector (0.6, 0.8) and s along its perpendicular (-0.8, 0.6), so
        // the line rises at about 53 degrees. With 17 digits the text reads back to the same
        // doubles.
        cloud += QByteArray::number(1e4 + 0.6 * t - 0.8 * s, 'g', 17) + ','
                 + QByteArray::number(-2e3 + 0.8 * t + 0.6 * s, 'g', 17) + '\n';
    }
    QTest::newRow("slanted cloud") << cloud << true;
    QTest::newRow("falling line") << QByteArray("0,1\n1,0.5\n2,0.1\n3,-0.6\n") << true;
    // The spread across the line is zero, so the standard error is defined and equals 0.
    QTest::newRow("vertical") << QByteArray("2,0\n2,1\n2,3\n") << true;
    QTest::newRow("two points") << QByteArray("0,0\n1,2\n") << false;
    QTest::newRow("square, no direction") << QByteArray("0,0\n1,0\n0,1\n1,1\n") << false;
}

void Test_command_line::json_values()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, stderr_defined);
    // The row's name becomes the file's name, spaces and comma included; the path reaches the
    // program as one argument without a shell.
    const QString file = write(QStringLiteral("%1.csv").arg(QTest::currentDataTag()), text);
    const Run r = run_demo({"--fit", file, "--json"});
    QCOMPARE(r.status, 0);
    QVERIFY(r.err.isEmpty());

    QJsonParseError parse_error;
    const QJsonObject o = QJsonDocument::fromJson(r.out, &parse_error).object();
    QCOMPARE(parse_error.error, QJsonParseError::NoError);
    QStringList keys = o.keys();
    // A vertical line's x, and why a line that the data cannot support is
    // none, are there only then.
    for (const char* when : {"vertical_x", "model_why"})
        keys.removeOne(QLatin1String(when));
    keys.sort();
    // The orthogonal fit's statistics, and its model's line.
    QCOMPARE(keys, QStringList({"alpha",       "angle_ci_deg",   "angle_deg",    "angle_stderr_deg",
                                "centroid",    "determined",     "direction",    "divisor",
                                "eigenvalues", "eigenvalues_ci", "intercept",    "intercept_stderr",
                                "isotropy_p",  "line",           "model",        "n",
                                "n_used",      "quality",        "rms_residual", "slope",
                                "slope_stderr"}));

    // Every number in its shortest round-trip form.
    const QRegularExpression number(R"((?<=[:\[,])-?[0-9][-+0-9.eE]*)");
    // The search runs over the raw output, since parsed JSON no longer knows how a number was
    // spelled. Only digits right after a colon, bracket or comma start a match, so those inside
    // keys and words are passed over.
    for (auto it = number.globalMatch(QString::fromLatin1(r.out)); it.hasNext();) {
        const QString t = it.next().captured();
        QCOMPARE(shortest(t.toDouble()), t);
    }

    std::vector<std::pair<double, double>> points;
    // The points are read back from the text, so the reference sees the same rounded coordinates
    // as the program. The header fails the conversion, and the empty piece after the last line
    // break has one field, so both are skipped.
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split(',');
        bool ok_x, ok_y;
        // The comma operator makes the conversion run first and then tests the flag it has set.
        // The size is checked before the fields are touched.
        if (f.size() == 2 && (f[0].toDouble(&ok_x), ok_x) && (f[1].toDouble(&ok_y), ok_y))
            points.emplace_back(f[0].toDouble(), f[1].toDouble());
    }
    const Expected e = expected_fit(points);
    // The standard deviation along the line plus 1, so that tolerances built on it do not shrink
    // to zero for a coordinate of 0. For the square it is 0.5 + 1 = 1.5, and the centroid 0.5 may
    // be off by 1e-12 · 2 = 2e-12.
    const double scale = std::sqrt(double(e.l1)) + 1;
    // The tolerance is absolute, so callers scale it themselves. A NaN fails, as no comparison
    // with it is true.
    auto near = [](double actual, long double expected, double tolerance) {
        return std::abs(actual - double(expected)) <= tolerance;
    };

    QCOMPARE(o["n"].toInt(), int(points.size()));
    const QJsonArray c = o["centroid"].toArray(), d = o["direction"].toArray(), l = o["line"].toArray(),
                     ev = o["eigenvalues"].toArray();
    QVERIFY(near(c[0].toDouble(), e.cx, 1e-12 * (std::abs(double(e.cx)) + scale)));
    QVERIFY(near(c[1].toDouble(), e.cy, 1e-12 * (std::abs(double(e.cy)) + scale)));
    QVERIFY(near(ev[0].toDouble(), e.l1, 1e-9 * double(e.l1)));
    // The tolerance is measured by l1 and not by l2: l2 is the difference of two nearly equal
    // numbers for a thin cloud, and 0 for the vertical line, where a tolerance relative to itself
    // would allow no error.
    QVERIFY(near(ev[1].toDouble(), e.l2, 1e-9 * double(e.l1)));
    const double dx = d[0].toDouble(), dy = d[1].toDouble();
    QVERIFY(std::abs(std::hypot(dx, dy) - 1) < 1e-15);
    // A line has two opposite directions, and this picks one: to the right, or straight up when
    // vertical. It goes with the angle's range checked below, where 90 is allowed and -90 is not.
    QVERIFY(dx > 0 || (dx == 0 && dy == 1));
    const double angle = o["angle_deg"].toDouble();
    QVERIFY(angle > -90 && angle <= 90);
    QVERIFY(std::abs(angle - std::atan2(dy, dx) * 180 / M_PI) < 1e-9);
    // With equal eigenvalues no axis is better than another, so the reference angle means nothing.
    // The exact comparison works for the square, whose 0.5 and 0.25 are exact in binary.
    if (e.l1 != e.l2)
        QVERIFY2(near(angle, e.angle, 1e-7),
                 qPrintable(QString::number(angle) + " " + QString::number(double(e.angle))));

    // The line goes through the centroid along the direction; its residual
    // is measured here point by point.
    const double a = l[0].toDouble(), b = l[1].toDouble(), cc = l[2].toDouble(), norm = std::hypot(a, b);
    // (a, b) is normal to the line, so its product with the direction has to vanish.
    QVERIFY(std::abs(a * dx + b * dy) < 1e-12 * norm);
    // The terms that cancel here are as large as the centroid's coordinates, about 10000 for the
    // slanted cloud, so the tolerance grows with them.
    QVERIFY(std::abs(a * c[0].toDouble() + b * c[1].toDouble() + cc)
            < 1e-9 * norm * (1 + std::abs(double(e.cx)) + std::abs(double(e.cy))));
    long double squares = 0;
    for (auto [x, y] : points) {
        const long double residual = (a * (long double)x + b * (long double)y + cc) / norm;
        squares += residual * residual;
    }
    QVERIFY(near(o["rms_residual"].toDouble(), std::sqrt(squares / points.size()), 1e-7 * scale));
    QVERIFY(near(o["quality"].toDouble(), e.l1 == 0 ? 0 : 1 - e.l2 / e.l1, 1e-9));

    // An undefined value is null in the JSON, so isDouble() tells it from a real 0.
    QCOMPARE(o["angle_stderr_deg"].isDouble(), stderr_defined);
    if (stderr_defined) {
        const long double n = points.size();
        // For the falling line l1·l2 = 0.005625, n = 4 and l1 - l2 = 1.58542, so the root is
        // 0.02365 radians, or 1.355 degrees.
        const long double expected = std::sqrt(e.l1 * e.l2 / (n * (e.l1 - e.l2) * (e.l1 - e.l2))) * 180 / M_PIl;
        QVERIFY(near(o["angle_stderr_deg"].toDouble(), expected, 1e-7 * double(expected) + 1e-12));
    }

    // The test of a round cloud, W = 4·l1·l2/(l1 + l2)² and p = W^((n−2)/2),
    // and for a determined direction the angle ± arcsin(z·s) at 95 %.
    const long double n = points.size();
    // Two points always lie on a line and coinciding points have no spread, so neither says
    // anything about roundness; the program must print null for p.
    const bool tested = n >= 3 && e.l1 > 0;
    QCOMPARE(o["isotropy_p"].isDouble(), tested);
    QCOMPARE(o["alpha"].toDouble(), 0.05);
    QCOMPARE(o["divisor"].toString(), QStringLiteral("n"));
    const long double w = tested ? 4 * e.l1 * e.l2 / ((e.l1 + e.l2) * (e.l1 + e.l2)) : 1;
    // For the falling line W = 0.0225 / 2.53606 = 0.00887 and the exponent is 1, so p = 0.00887
    // and the direction counts as determined. The square has W = 1, hence p = 1, and does not.
    const long double p = std::pow(w, (n - 2) / 2);
    if (tested)
        QVERIFY2(near(o["isotropy_p"].toDouble(), p, 1e-9 * double(p) + 1e-15),
                 qPrintable(QString::number(o["isotropy_p"].toDouble(), 'g', 17)));
    const bool determined = tested && p <= 0.05;
    QCOMPARE(o["determined"].toBool(), determined);
    QCOMPARE(o["angle_ci_deg"].isArray(), determined);
    if (determined) {
        const long double s = std::sqrt(e.l1 * e.l2 / (n * (e.l1 - e.l2) * (e.l1 - e.l2)));
        // For the falling line z·s is 1.96 · 0.02365 = 0.04636, whose arcsine is 2.657 degrees:
        // the interval runs from -30.198 to -24.884 about the angle -27.541.
        const long double half = std::asin(1.959963984540054L * s) * 180 / M_PIl;
        const QJsonArray ci = o["angle_ci_deg"].toArray();
        // The interval is centred on the program's own angle, which was compared with the
        // reference before, and its ends are not folded back into the angle's range.
        QVERIFY(near(ci[0].toDouble(), angle - half, 1e-7) && near(ci[1].toDouble(), angle + half, 1e-7));
    }
}

// Point files that take each of the fit's ways through its points: a thin
// line whose first points lie far from the centroid (a pass about the
// centroid, and the residual summed from the distances), a thin cloud near
// the largest doubles (the scaled passes) and four points. Only exact
// arithmetic makes them, so they are the same on every machine.
QByteArray thin_line_text()
{
    QByteArray text = "x,y\n";
    for (int i = 0; i < 3000; ++i) {
        // 7919 has no factor in common with 1000, so each remainder occurs three times in 3000
        // points and s covers -0.0005 to 0.000499 evenly but out of order. The largest product,
        // 2999 · 7919, is below 24 million and fits an int.
        const double t = i * 0.01, s = ((i * 7919) % 1000 - 500) * 1e-6;
        text +=
            shortest(1e4 + 0.6 * t - 0.8 * s).toLatin1() + ',' + shortest(-2e3 + 0.8 * t + 0.6 * s).toLatin1() + '\n';
    }
    return text;
}

QByteArray huge_cloud_text()
{
    QByteArray text = "x,y\n";
    for (int i = 0; i < 1500; ++i) {
        // The coordinates stay below 1.9e299 and fit a double, but their squares would be near
        // 1e598 and do not. The line has a slope of about one half, with a scatter across it much
        // smaller than its length.
        const double t = (i % 37 - 18) * 1e298, s = ((i * 7919) % 101 - 50) * 1e296;
        text += shortest(t + s).toLatin1() + ',' + shortest(0.5 * t - s).toLatin1() + '\n';
    }
    return text;
}

// The expected text is joined from adjacent literals. In the JSON rows the final line break is an
// ordinary literal of its own, because a raw one would hold a backslash and an n.
void Test_command_line::printed_fit_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("json");
    QTest::addColumn<QByteArray>("printed");

    // The p of 0 is an underflow: W is about 4.4e-9 here and is raised to the power (3000 - 2) / 2
    // = 1499, far below the smallest double.
    QTest::newRow("thin line, text")
        << thin_line_text() << false
        << QByteArray(
               "n: 3000\ncentroid: 10008.9970004 -1988.0040003\ndirection: 0.6000000036000007 0.7999999972999994\n"
               "angle_deg: 53.13010209632492\nangle_stderr_deg: 3.486908521149227e-05\n"
               "line: -1.3333333208333307 1 15333.333209054177\neigenvalues: 74.99999166666662 8.333324848088802e-08\n"
               "quality: 0.99999999888889\nrms_residual: 0.000288674987626029\n"
               "determined: true\nisotropy_p: 0\nalpha: 0.05\nangle_ci_deg: 53.13003375417373 53.13017043847611\n"
               "eigenvalues_ci: 71.29837338594652 78.89378793470196 7.922034301098324e-08 8.765968485411176e-08\n"
               "divisor: n\n"
               "model: orthogonal\nslope: 1.3333333208333307\nintercept: -15333.333209054177\nslope_stderr: "
               "1.6905009355445493e-06\nintercept_stderr: 0.01692022107316324\nn_used: 3000\n");
    QTest::newRow("thin line, JSON")
        << thin_line_text() << true
        << QByteArray(
               R"({"n":3000,"centroid":[10008.9970004,-1988.0040003],"direction":[0.6000000036000007,0.7999999972999994],)"
               R"("angle_deg":53.13010209632492,"angle_stderr_deg":3.486908521149227e-05,)"
               R"("line":[-1.3333333208333307,1,15333.333209054177],"eigenvalues":[74.99999166666662,8.333324848088802e-08],)"
               R"("quality":0.99999999888889,"rms_residual":0.000288674987626029,)"
               R"("determined":true,"isotropy_p":0,"alpha":0.05,"angle_ci_deg":[53.13003375417373,53.13017043847611],)"
               R"("eigenvalues_ci":[[71.29837338594652,78.89378793470196],[7.922034301098324e-08,8.765968485411176e-08]],)"
               R"("divisor":"n")"
               R"(,"model":"orthogonal","slope":1.3333333208333307,"intercept":-15333.333209054177,)"
               R"("slope_stderr":1.6905009355445493e-06,"intercept_stderr":0.01692022107316324,"n_used":3000})"
               "\n");
    // The variances exceed the largest double and JSON has no infinity, so they and their
    // intervals are null. The angle, quality and p depend on ratios only and the residual is a
    // length, so these stay finite.
    QTest::newRow("near the largest doubles, JSON")
        << huge_cloud_text() << true
        << QByteArray(
               R"({"n":1500,"centroid":[-1.139133333333335e+297,-5.608666666666668e+296],)"
               R"("direction":[0.8948540310928342,0.4463588948782186],"angle_deg":26.51031329234131,)"
               R"("angle_stderr_deg":0.048525510638272304,"line":[-0.4988063744129374,1,-7.340301306258095e+294],)"
               R"("eigenvalues":[null,null],"quality":0.9989263736010399,"rms_residual":3.910263292535651e+297,)"
               R"("determined":true,"isotropy_p":0,"alpha":0.05,"angle_ci_deg":[26.415204995481293,26.605421589201324],)"
               R"("eigenvalues_ci":[null,null],"divisor":"n")"
               R"(,"model":"orthogonal","slope":0.4988063744129374,"intercept":7.340301306258095e+294,)"
               R"("slope_stderr":0.0010576527042313094,"intercept_stderr":null,"n_used":1500})"
               "\n");
    // Points on a horizontal line give a = -0 from the direction (1, 0): no
    // sign is printed on a zero.
    QTest::newRow("horizontal line, text")
        << QByteArray("0,4\n1,4\n2,4\n") << false
        << QByteArray("n: 3\ncentroid: 1 4\ndirection: 1 0\nangle_deg: 0\nangle_stderr_deg: 0\nline: 0 1 -4\n"
                      "eigenvalues: 0.6666666666666666 0\nquality: 1\nrms_residual: 0\n"
                      "determined: true\nisotropy_p: 0\nalpha: 0.05\nangle_ci_deg: 0 0\n"
                      "eigenvalues_ci: 0.09390899606214499 4.732714256154223 undefined undefined\ndivisor: n\n"
                      "model: orthogonal\nslope: 0\nintercept: 4\nslope_stderr: 0\nintercept_stderr: 0\nn_used: 3\n");
    // An undefined interval is a single null here, where the text form above prints the word
    // undefined for both ends. The other eigenvalue is the variance of 0, 1, 2, which is 2/3.
    QTest::newRow("horizontal line, JSON")
        << QByteArray("0,4\n1,4\n2,4\n") << true
        << QByteArray(R"({"n":3,"centroid":[1,4],"direction":[1,0],"angle_deg":0,"angle_stderr_deg":0,"line":[0,1,-4],)"
                      R"("eigenvalues":[0.6666666666666666,0],"quality":1,"rms_residual":0,"determined":true,)"
                      R"("isotropy_p":0,"alpha":0.05,"angle_ci_deg":[0,0],)"
                      R"("eigenvalues_ci":[[0.09390899606214499,4.732714256154223],null],"divisor":"n")"
                      R"(,"model":"orthogonal","slope":0,"intercept":4,)"
                      R"("slope_stderr":0,"intercept_stderr":0,"n_used":3})"
                      "\n");
    // Two equal points: no direction, no angle.
    QTest::newRow("negative zeros, JSON")
        << QByteArray("-0,-0\n0,0\n") << true
        << QByteArray(
               R"({"n":2,"centroid":[0,0],"direction":null,"angle_deg":null,"angle_stderr_deg":null,"line":[0,1,0],)"
               R"("eigenvalues":[0,0],"quality":0,"rms_residual":0,"determined":false,"isotropy_p":null,)"
               R"("alpha":0.05,"angle_ci_deg":null,"eigenvalues_ci":[null,null],"divisor":"n")"
               R"(,"model":"orthogonal","slope":null,"intercept":null,"slope_stderr":null,"intercept_stderr":null,)"
               R"("n_used":null,"model_why":"All points lie at one place, which fixes no line."})"
               "\n");
    // The points of json_values' falling line, so these digits are also covered by the independent
    // formulas there. The line has b = 1, hence the slope is -a and the intercept -c: 0.25 + 1.5 ·
    // 0.52148 = 1.03222.
    QTest::newRow("four points, JSON")
        << QByteArray("0,1\n1,0.5\n2,0.1\n3,-0.6\n") << true
        << QByteArray(
               R"({"n":4,"centroid":[1.5,0.25],"direction":[0.8866802028651725,-0.4623831937332676],)"
               R"("angle_deg":-27.54099787620269,"angle_stderr_deg":1.3552193559083348,)"
               R"("line":[0.5214768438938261,1,-1.032215265840739],"eigenvalues":[1.5889599485309869,0.0035400514690130357],)"
               R"("quality":0.9977720952171979,"rms_residual":0.05949833164898857,"determined":true,)"
               R"("isotropy_p":0.008872042960403578,"alpha":0.05,)"
               R"("angle_ci_deg":[-30.198131355616386,-24.883864396788997],)"
               R"("eigenvalues_ci":[[0.32070800539595407,7.8725621922609115],[0.0007145068991045419,0.017539318961044433]],)"
               R"("divisor":"n")"
               R"(,"model":"orthogonal","slope":-0.5214768438938261,"intercept":1.032215265840739,)"
               R"("slope_stderr":0.030085202532336115,"intercept_stderr":0.05623344431377906,"n_used":4})"
               "\n");
}

// The printed fit, digit for digit: the same numbers as the fit over the
// point store gives, however the command reads its points.
void Test_command_line::printed_fit()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, json);
    QFETCH(QByteArray, printed);
    QStringList arguments{"--fit", write(QStringLiteral("printed.csv"), text)};
    if (json)
        arguments << "--json";
    const Run r = run_demo(arguments);
    QCOMPARE(r.status, 0);
    // Raw bytes are compared, so a changed last digit, a different order of the fields or a
    // missing final line break fails.
    QCOMPARE(r.out, printed);
}

// Output to a full device: the fit, the help and the version are not
// written, and standard error says why.
void Test_command_line::output_that_cannot_be_written_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString good = write("full.csv", "x,y\n0,0\n1,1\n2,2.5\n");
    QTest::newRow("fit as text") << QStringList{"--fit", good};
    QTest::newRow("fit as JSON") << QStringList{"--fit", good, "--json"};
    QTest::newRow("fit from standard input") << QStringList{"--fit", "-"};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("version") << QStringList{"--version"};
}

void Test_command_line::output_that_cannot_be_written()
{
    QFETCH(QStringList, arguments);
    // Linux offers this device, on which each write fails with "no space left"; elsewhere the test
    // is skipped instead of failed.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    // The input matters only to the row that reads standard input. Output goes straight to the
    // device, so r.out stays empty and only the status and standard error are compared.
    const Run r = run_demo(arguments, "1,1\n3,3\n", QStringLiteral("/dev/full"));
    QCOMPARE(r.status, 1);
    // The reason is taken from strerror and not written out, because its wording belongs to the C
    // library.
    QCOMPARE(QString::fromLocal8Bit(r.err),
             QStringLiteral("pca_demo: standard output: %1\n").arg(QString::fromLocal8Bit(std::strerror(ENOSPC))));
}

void Test_command_line::started_name_data()
{
    // The folders in front of the name are dropped. Without a name, or with an empty one, the
    // fallback is pca_demo with an underscore, unlike the installed name.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::newRow("installed") << QStringList{"/usr/bin/pca-demo", "--version"} << "pca-demo";
    QTest::newRow("from the build tree") << QStringList{"./build/pca_demo"} << "pca_demo";
    QTest::newRow("by its name alone") << QStringList{"pca-demo"} << "pca-demo";
    QTest::newRow("no arguments") << QStringList{} << "pca_demo";
    QTest::newRow("an empty name") << QStringList{""} << "pca_demo";
}

void Test_command_line::started_name()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    // The leading :: is needed: inside the class the bare name would find this test slot and not
    // the function under test.
    QCOMPARE(::started_name(arguments), name);
}

// Started through a link of another name, the program calls itself by that
// name in the version, the help's usage line and its messages.
void Test_command_line::named_as_started_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("version") << "pca-demo" << QStringList{"--version"} << 0 << "^pca-demo \\d+\\.\\d+\\.\\d+\n$"
                             << "^$";
    QTest::newRow("help") << "pca-demo" << QStringList{"--help"} << 0
                          << "^Usage: pca-demo \\[options\\] \\[FILE...\\]\n"
                          << "^$";
    QTest::newRow("usage error") << "pca-demo" << QStringList{"--bogus"} << 2 << "^$"
                                 << "^pca-demo: Unknown option 'bogus'.*\nTry 'pca-demo --help'";
    // The space shows that the name is kept whole, not cut at the first blank.
    QTest::newRow("another name") << "fit line" << QStringList{"--version"} << 0 << "^fit line \\d"
                                  << "^$";
}

void Test_command_line::named_as_started()
{
    QFETCH(QString, link);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // A new folder for each row, since three rows use the same link name and a link cannot be made
    // over an existing one. It outlives the run below, so the link is there while the program
    // works.
    QTemporaryDir bin;
    const QString program = bin.filePath(link);
    QVERIFY(QFile::link(QStringLiteral(PCA_DEMO_PATH), program));
    const Run r = run_demo(arguments, {}, {}, program);
    QCOMPARE(r.status, status);
    QVERIFY2(QRegularExpression(out).match(QString::fromLocal8Bit(r.out)).hasMatch(), r.out.constData());
    QVERIFY2(QRegularExpression(err).match(QString::fromLocal8Bit(r.err)).hasMatch(), r.err.constData());
}

// Points whose variances no double holds: --fit and the window's read-out
// of the same points give the same angle, and neither calls a defined
// direction undefined; the variances are refused (null), the quality is
// below 1 for points off a line, and the residual is the one measured here.
void Test_command_line::window_and_command_line_agree_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("rms");
    // The angles and residuals, computed in exact rational arithmetic from
    // the decimal points: of the same points at scale 1 for the first three
    // (neither depends on the scale but through it), and for the last, whose
    // line is y = 0.75 + 5e-301·x within 1e-600, residuals 0.25, 1.25, -0.75
    // and -0.75, RMS sqrt(2.25/4) = 0.75.
    QTest::newRow("four points at 1e155") << QByteArray("1e155,1e155\n-1e155,-1e155\n1e155,-1e155\n5e154,1e154\n")
                                          << 46.238056336854356 << 5.828171472717005e+154;
    // The squares, near 1e-600, vanish below the smallest double, just as those of the 1e155 row,
    // near 1e310, exceed the largest.
    QTest::newRow("four points at 1e-300")
        << QByteArray("1e-300,1e-300\n-1e-300,-1e-300\n1e-300,-1e-300\n5e-301,1e-301\n") << 46.238056336854356
        << 5.828171472717005e-301;
    // The points of the row above mirrored in x: the angle changes its sign and the residual
    // stays.
    QTest::newRow("four points at -1e-300")
        << QByteArray("-1e-300,1e-300\n1e-300,-1e-300\n-1e-300,-1e-300\n-5e-301,1e-301\n") << -46.238056336854356
        << 5.828171472717005e-301;
    QTest::newRow("1e300 along, 1 across")
        << QByteArray("1e300,1\n1e-300,2\n0,0\n-1e300,1e-300\n") << 2.8647889756541161e-299 << 0.75;
}

void Test_command_line::window_and_command_line_agree()
{
    QFETCH(QByteArray, text);
    QFETCH(double, angle);
    QFETCH(double, rms);
    const Run r = run_demo({"--fit", write(QStringLiteral("extreme.csv"), text), "--json"});
    QCOMPARE(r.status, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    // The tolerances are relative because the expected values go down to 1e-301: with an absolute
    // one a plain 0 would pass.
    QVERIFY(std::fabs(o["angle_deg"].toDouble() - angle) <= 1e-12 * std::fabs(angle));
    QVERIFY(std::fabs(o["rms_residual"].toDouble() - rms) <= 1e-12 * rms);
    // The larger eigenvalue must be null. The second is compared with itself, so it may be null or
    // a number, but the array must hold exactly two entries.
    QCOMPARE(o["eigenvalues"].toArray(), QJsonArray({QJsonValue::Null, o["eigenvalues"][1]}));
    QVERIFY(o["quality"].toDouble() < 1);

    std::vector<VELK::Point_2<Rep>> points;
    for (const QByteArray& line : text.split('\n'))
        if (const QList<QByteArray> f = line.split(','); f.size() == 2)
            points.emplace_back(f[0].toDouble(), f[1].toDouble());
    const Fit_stats s = VELK::fit_statistics_2(points.cbegin(), points.cend());
    // QCOMPARE lets doubles differ by a relative 1e-12 or so, so this asks for agreement between
    // the two ways of fitting and not for equal bits.
    QCOMPARE(s.quality, o["quality"].toDouble());
    QCOMPARE(s.rms_residual, o["rms_residual"].toDouble());
    // The C locale keeps the decimal point a dot, which the pattern below relies on.
    const QString summary = fit_summary_text(s, QLocale::c());
    // Four points of a cloud this wide do not fix a direction: no angle shown.
    if (!VELK::direction_verdict(s).determined()) {
        // The three rows of one shape at different scales end here. By json_values' formula their
        // W is about 0.74, and for four points p equals W, far above 0.05. Only the last row goes
        // on to the angle.
        QVERIFY2(summary.contains("no preferred direction"), qPrintable(summary));
        return;
    }
    // The summary rounds the angle to the digits its error leaves: the
    // number shown is the angle within half a unit of its last decimal.
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("angle (-?[0-9]+)(\\.([0-9]*))?°")).match(summary);
    QVERIFY2(shown.hasMatch(), qPrintable(summary));
    // The third group holds the decimals shown: two of them give 0.005, and none, with or without
    // the point, gives 0.5.
    const double half_unit = 0.5 * std::pow(10.0, -double(shown.captured(3).size()));
    // mid(6) skips the word angle and its blank, and chopped(1) drops the degree sign, which
    // leaves the number. The factor just above 1 allows for rounding when the shown value lies
    // exactly half a unit away.
    QVERIFY2(std::fabs(QStringView(shown.captured(0)).mid(6).chopped(1).toDouble() - angle) <= half_unit * (1 + 1e-9),
             qPrintable(summary));
}

VELK_TEST(Test_command_line)
#include "test_command_line.moc"
