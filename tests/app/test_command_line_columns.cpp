// The command line's choice of columns and rows: the options that choose
// them, and a table of files as people have them through --fit, each giving
// the fit, the note on the columns read or the message a user expects.
#include "run_demo.h"
#include "velk_test.h"

#include "app/command_line.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

using Mode = Command_line::Mode;

// The three points every file of the table holds, in one form or another,
// as a plain file of two fields and no header.
const QByteArray plain = "0,0\n1,1\n2,2.5\n";

} // namespace

// Checks how the command line picks its columns and rows, first in the parser alone and then
// through whole runs of the program. Qt Test runs each _data slot before the slot of the same name
// and calls that slot once per row, so a case is added by adding a row. options() calls
// parse_command_line() directly, while files(), weights() and help() start the program with
// run_demo() and look at its status and output. files() and weights() get their input from
// write(), which puts each text in a numbered file of one temporary directory. The expected
// messages are regular expressions, so literal brackets in them are escaped.
class Test_command_line_columns : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void files_data();
    void files();
    void weights_data();
    void weights();
    void help();

private:
    QTemporaryDir dir;
    // Counts across all rows and slots, since one test object serves them all; the first file is
    // points-1.csv.
    int files_written = 0;
    // Each call takes a new number, so a later file does not overwrite an earlier one; weights()
    // relies on this, as it needs two files. The path is empty if the file does not open or takes
    // fewer bytes than given. The QFile is closed, and its buffer written out, when it goes out of
    // scope on return, before the caller hands the path to another process.
    QString write(const QByteArray& text)
    {
        QFile f(dir.filePath(QStringLiteral("points-%1.csv").arg(++files_written)));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return {};
        return f.fileName();
    }
};

void Test_command_line_columns::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("columns"); // x, y, weights, sx, sy, rxy, excluded as parsed
    QTest::addColumn<bool>("skip");
    QTest::addColumn<QString>("error"); // the usage error's pattern; empty: none

    const QStringList fit{"--fit", "a.csv"};
    // Seven empty strings, one for each column; refused rows carry it too, as filler that
    // options() does not compare.
    const QStringList none{"", "", "", "", "", "", ""};
    QTest::newRow("none") << fit << none << false << QString();
    QTest::newRow("x and y by name") << fit + QStringList{"--x", "time", "--y", "X (mm)"}
                                     << QStringList{"time", "X (mm)", "", "", "", "", ""} << false << QString();
    QTest::newRow("by field number, after =")
        << fit + QStringList{"--x=2", "--y=3"} << QStringList{"2", "3", "", "", "", "", ""} << false << QString();
    // Field numbers stay text after parsing: '4' is expected back as '4', beside names such as
    // 'w'.
    QTest::newRow("every column") << fit + QStringList{"--x",   "a",    "--y",        "b",    "--weights",
                                                       "w",     "--sx", "4",          "--sy", "5",
                                                       "--rxy", "r",    "--excluded", "out",  "--skip-bad-rows"}
                                  << QStringList{"a", "b", "w", "4", "5", "r", "out"} << true << QString();
    QTest::newRow("with --emit-moments") << QStringList{"--emit-moments", "-", "--y", "2", "--skip-bad-rows"}
                                         << QStringList{"", "2", "", "", "", "", ""} << true << QString();
    const auto refused = [&](const char* name, const QStringList& arguments, const QString& error) {
        QTest::newRow(name) << arguments << none << false << error;
    };
    // Both markers are filled in one call: column.arg("y", "0") gives "^--y takes a name of the
    // header line or a field number from 1, not '0'$".
    const QString column = "^--%1 takes a name of the header line or a field number from 1, not '%2'$";
    refused("x empty", fit + QStringList{"--x="}, column.arg("x", ""));
    refused("field 0", fit + QStringList{"--y", "0"}, column.arg("y", "0"));
    refused("field 00", fit + QStringList{"--weights", "00"}, column.arg("weights", "00"));
    // The 23 digits exceed any 64-bit integer; the value must be refused as a number, not taken
    // for a header name.
    refused("field beyond every count", fit + QStringList{"--sx", "99999999999999999999999"},
            column.arg("sx", "99999999999999999999999"));
    refused("x twice", fit + QStringList{"--x", "1", "--x", "2"}, "^--x is given more than once$");
    // The parser sees the clash because both texts are the same; a number and a name for one field
    // can be matched up only against the header, which a row of files_data() covers.
    refused("one column for x and y", fit + QStringList{"--x", "t", "--y", "t"},
            "^--x and --y name the same column 't'$");
    refused("one column for y and the weights", fit + QStringList{"--y", "3", "--weights", "3"},
            "^--y and --weights name the same column '3'$");
    refused("x without a fit", {"--x", "1", "a.csv"}, "^--x goes with --fit, --emit-moments or --print-sql$");
    refused("weights with --moments", {"--moments", "-", "--weights", "w"},
            "^--weights goes with --fit or --emit-moments$");
    refused("excluded with --print-sql",
            {"--print-sql", "duckdb", "--table", "t", "--x", "a", "--y", "b", "--excluded", "e"},
            "^--excluded goes with --fit or --emit-moments$");
    refused("one column for sy and rxy", fit + QStringList{"--sy", "r", "--rxy", "r"},
            "^--sy and --rxy name the same column 'r'$");
    refused("rxy with --moments", {"--moments", "-", "--rxy", "r"}, "^--rxy goes with --fit or --emit-moments$");
    refused("skipping without a fit", {"--skip-bad-rows"}, "^--skip-bad-rows goes with --fit or --emit-moments$");
}

void Test_command_line_columns::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, columns);
    QFETCH(bool, skip);
    QFETCH(QString, error);
    const Command_line c = parse_command_line(QStringList{"pca_demo"} + arguments);
    // A pattern marks a row that must be refused. The return keeps the parsed columns of a refused
    // command line out of the comparison.
    if (!error.isEmpty()) {
        QCOMPARE(int(c.mode), int(Mode::usage_error));
        QVERIFY2(QRegularExpression(error).match(c.error).hasMatch(), qPrintable(c.error));
        return;
    }
    QVERIFY2(c.mode != Mode::usage_error, qPrintable(c.error));
    const Column_names& n = c.columns;
    // The order here must be that of the lists in options_data(): x, y, weights, sx, sy, rxy,
    // excluded.
    QCOMPARE(QStringList({n.x, n.y, n.weights, n.sx, n.sy, n.rxy, n.excluded}), columns);
    QCOMPARE(c.skip_bad_rows, skip);
}

// Each file through --fit: the exit status; the output, the same as that of
// the plain file's (with the same options but the columns) when it reads
// the same points, and none when refused; the standard error's pattern, %1
// standing for the file's path.
void Test_command_line_columns::files_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");

    const auto same = [](const char* name, const QByteArray& text, const QStringList& arguments, const QString& err) {
        QTest::newRow(name) << text << arguments << 0 << err;
    };
    const auto refused = [](const char* name, const QByteArray& text, const QStringList& arguments,
                            const QString& err) { QTest::newRow(name) << text << arguments << 1 << err; };
    // The rows pass "%1" itself as the first argument, so the marker for the path survives until
    // files() fills it. With 'field 2' and 'field 3' the result is "^%1: read x from field 2, y
    // from field 3\n$".
    const QString note = "^%1: read x from %2, y from %3\n$";

    same("named x and y", "x,y\n0,0\n1,1\n2,2.5\n", {}, "^$");
    same("named in capitals", "X,Y\n0,0\n1,1\n2,2.5\n", {}, "^$");
    same("named among others", "id,y,x,comment\n1,0,0,a\n2,1,1,b\n3,2.5,2,c\n", {}, "^$");
    same("named with a weight of 1", "x,y,weight\n0,0,1\n1,1,1\n2,2.5,1\n", {}, "^$");
    same("other names: the first two, said", "time,temperature,humidity\n0,0,50\n1,1,51\n2,2.5,49\n", {},
         note.arg("%1", "'time' \\(field 1\\)", "'temperature' \\(field 2\\)"));
    same("chosen by name", "id,time,temperature\n7,0,0\n8,1,1\n9,2,2.5\n", {"--x", "time", "--y", "temperature"},
         note.arg("%1", "'time' \\(field 2\\)", "'temperature' \\(field 3\\)"));
    same("chosen by name in another case", "id,time,temperature\n7,0,0\n8,1,1\n9,2,2.5\n",
         {"--x", "TIME", "--y", "Temperature"}, note.arg("%1", "'time' \\(field 2\\)", "'temperature' \\(field 3\\)"));
    same("units in the names", "Sample,X (mm),Y (mm)\nS1,0,0\nS2,1,1\nS3,2,2.5\n", {"--x", "X (mm)", "--y", "Y (mm)"},
         note.arg("%1", "'X \\(mm\\)' \\(field 2\\)", "'Y \\(mm\\)' \\(field 3\\)"));
    // With semicolons between the fields the comma is a decimal one: '2,5' must read as 2.5 to
    // give the plain file's last point.
    same("names in quotes", "\"id\";\"t\";\"v\"\n7;0;0\n8;1;1\n9;2;2,5\n", {"--x", "t", "--y", "v"},
         note.arg("%1", "'t' \\(field 2\\)", "'v' \\(field 3\\)"));
    same("field numbers under a header", "a,b,c\n0,9,0\n1,9,1\n2.5,9,2\n", {"--x", "3", "--y", "1"},
         note.arg("%1", "'c' \\(field 3\\)", "'a' \\(field 1\\)"));
    same("field numbers without a header", "9,0,0\n9,1,1\n9,2,2.5\n", {"--x", "2", "--y", "3"},
         note.arg("%1", "field 2", "field 3"));
    same("three fields without a header: the first two, said", "0,0,9\n1,1,9\n2,2.5,9\n", {},
         note.arg("%1", "field 1", "field 2"));
    same("x and y swapped by number", "x,y\n0,0\n1,1\n2.5,2\n", {"--x", "2", "--y", "1"},
         note.arg("%1", "'y' \\(field 2\\)", "'x' \\(field 1\\)"));
    same("an excluded row", "x,y,excluded\n0,0,0\n1,1,0\n50,-7,1\n2,2.5,0\n", {},
         "^%1: 1 of 4 rows is excluded from the fit\n$");
    same("excluded rows chosen by name", "x,y,out\n0,0,0\n50,-7,1\n1,1,0\n-3,8,1\n2,2.5,0\n", {"--excluded", "out"},
         "^%1: 2 of 5 rows are excluded from the fit\n$");
    // The last row has an sy of 0, which is accepted, whereas a negative one is refused further
    // down.
    same("uncertainties, read and not fitted", "x,y,sx,sy\n0,0,0.1,0.2\n1,1,0.1,0.2\n2,2.5,1,0\n", {}, "^$");
    // The correlation of -1 lies on the edge of the allowed range, and the last row leaves the
    // field empty; both rows must still read.
    same("correlations, read and not fitted", "x,y,sx,sy,rxy\n0,0,0.1,0.2,0.5\n1,1,0.1,0.2,-1\n2,2.5,1,1,\n", {}, "^$");
    same("bad rows skipped", "x,y\n0,0\noops,1\n1,1\n2,2.5\n4,5,6\n", {"--skip-bad-rows"},
         "^%1: skipped 2 rows that do not read:\n%1:3: field 1 \\('x'\\): not a number: 'oops'\n%1:6: [^\n]+\n$");
    same("one bad row skipped", "x,y\n0,0\n1,1\noops,1\n2,2.5\n", {"--skip-bad-rows"},
         "^%1: skipped 1 row that does not read:\n%1:4: field 1 \\('x'\\): not a number: 'oops'\n$");
    // 25 bad rows between the first good row and the last two: the message must count all 25, and
    // {20} before the closing $ holds the list to exactly 20 lines.
    QByteArray many = "x,y\n0,0\n";
    for (int i = 0; i < 25; ++i)
        many += "1,bad\n";
    many += "1,1\n2,2.5\n";
    same("more bad rows skipped than are listed", many, {"--skip-bad-rows"},
         "^%1: skipped 25 rows that do not read; the first 20:\n(%1:[0-9]+: field 2 \\('y'\\): not a number: "
         "'bad'\n){20}$");
    // The bootstrap options are passed to the plain run as well, so the outputs agree only if the
    // excluded row leaves the resampling with the same seed unchanged.
    same("the bootstrap without the excluded rows", "x,y,excluded\n0,0,0\n9,9,1\n1,1,0\n2,2.5,0\n",
         {"--bootstrap", "50", "--seed", "3"}, "^%1: 1 of 4 rows is excluded from the fit\n$");

    refused("a bad row", "x,y\n0,0\noops,1\n1,1\n", {}, "^%1:3: field 1 \\('x'\\): not a number: 'oops'\n$");
    refused("bad rows without a header", "0,0\n1,x\n1,1\n", {}, "^%1:2: field 2: not a number: 'x'\n$");
    refused("too many fields", "x,y\n0,0\n1,1,1\n2,2.5\n", {}, "^%1:3: [^\n]+\n$");
    // No header name is x or y, so the first two fields are taken, and 'Name' holds text in every
    // row. The message must point to --x and --y instead of listing each row.
    refused("text columns", "id,Name,X (mm),Y (mm)\n1,Sample 1,0,0\n2,Sample 2,1,1\n3,Sample 3,2,2.5\n", {},
            "^%1: every row fails in field 2 \\('Name'\\)[^\n]*\\(--x, --y\\)\n$");
    refused("text columns chosen", "id,Name,X (mm),Y (mm)\n1,Sample 1,0,0\n2,Sample 2,1,1\n", {"--x", "2", "--y", "1"},
            "^%1: every row fails in field 2 \\('Name'\\)[^\n]*\\(--x, --y\\)\n$");
    refused("a name the header lacks", "x,y\n0,0\n1,1\n", {"--y", "z"}, "^%1[^\n]*'z'[^\n]*\n$");
    // Here '1' and 'x' differ as texts and pass the parser; they turn out to be one field once the
    // header is read, hence the position 1:1.
    refused("one field by number and by name", "x,y\n0,0\n1,1\n", {"--x", "1", "--y", "x"},
            "^%1:1:1: field 1 is chosen for both x and y\n$");
    refused("a negative weight", "x,y,weight\n0,0,1\n1,1,-1\n2,2,1\n", {}, "^%1:3: field 3 \\('weight'\\): [^\n]+\n$");
    refused("an excluded that is neither 0 nor 1", "x,y,excluded\n0,0,0\n1,1,2\n2,2,0\n", {},
            "^%1:3: field 3 \\('excluded'\\): [^\n]+\n$");
    // Each weight is a finite double, but 1e308 + 1e308 = 2e308 is above the largest one, about
    // 1.8e308.
    refused("weights summing beyond the doubles", "x,y,weight\n0,0,1e308\n1,1,1e308\n2,2.5,1\n", {},
            "^%1: the weights of 'weight' \\(field 3\\) sum beyond the largest number[^\n]*\n$");
    refused("every weight 0", "x,y,weight\n0,0,0\n1,1,0\n2,2.5,0\n", {},
            "^%1: every weight of 'weight' \\(field 3\\) is 0: no points to fit\n$");
    refused("a negative uncertainty", "x,y,sy\n0,0,1\n1,1,-0.5\n2,2,1\n", {}, "^%1:3: field 3 \\('sy'\\): [^\n]+\n$");
    refused("a correlation above 1", "x,y,r\n0,0,1\n1,1,1.5\n2,2,1\n", {"--rxy", "r"},
            "^%1:3: field 3 \\('r'\\): correlation outside \\[-1, 1\\]: '1.5'\n$");
    // Two lines are expected: the count of excluded rows is still reported before the refusal.
    refused("every row excluded", "x,y,excluded\n0,0,1\n1,1,1\n", {},
            "^%1: 2 of 2 rows are excluded from the fit\n%1: every row is excluded: no points to fit\n$");
    refused("every row skipped", "x,y\na,b\nc,d\n", {"--skip-bad-rows"}, "^%1[^\n]*\n");
    refused("the bootstrap with weights", "x,y,weight\n0,0,2\n1,1,1\n2,2.5,1\n", {"--bootstrap", "50"},
            "^%1: --bootstrap resamples points of weight 1: the weights of 'weight' \\(field 3\\) are not all 1\n$");
}

void Test_command_line_columns::files()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, err);
    const QString file = write(text);
    const Run r = run_demo(QStringList{"--fit", file} + arguments);
    // The path is escaped because characters such as the dot in points-1.csv have a meaning in a
    // pattern. arg() replaces every %1, so a message of several lines gets the path in each. This
    // check comes before the status, so an unexpected failure shows the program's own message.
    QVERIFY2(
        QRegularExpression(err.arg(QRegularExpression::escape(file))).match(QString::fromLocal8Bit(r.err)).hasMatch(),
        r.err.constData());
    QCOMPARE(r.status, status);
    if (status != 0) {
        QCOMPARE(r.out, QByteArray());
        return;
    }
    // The options but those that choose what is read.
    QStringList rest;
    // The three column options are dropped along with their values, by the extra ++i;
    // --skip-bad-rows has no value and goes alone. So {"--x", "2", "--y", "3"} leaves nothing, and
    // {"--bootstrap", "50", "--seed", "3"} stays whole. A row of same() that uses another column
    // option, such as --weights, needs it added to this list.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (QStringList{"--x", "--y", "--excluded"}.contains(arguments[i]))
            ++i;
        else if (arguments[i] != QLatin1String("--skip-bad-rows"))
            rest << arguments[i];
    }
    // The outputs are compared byte for byte, so the fit must agree in every printed digit.
    const Run p = run_demo(QStringList{"--fit", "-"} + rest, plain);
    QCOMPARE(p.status, 0);
    QCOMPARE(r.out, p.out);
}

// Weights enter the fit as the weighted sums: a point of weight k is k
// points, and one of weight 0 none, but for the count of points n.
void Test_command_line_columns::weights_data()
{
    QTest::addColumn<QByteArray>("weighted");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("repeated");

    // The weights 3, 1, 2 and 1 become seven lines in the repeated file.
    QTest::newRow("counts") << QByteArray("x,y,weight\n0,0,3\n1,1,1\n2,2.5,2\n4,3,1\n") << QStringList{}
                            << QByteArray("0,0\n0,0\n0,0\n1,1\n2,2.5\n2,2.5\n4,3\n");
    QTest::newRow("chosen by number, no header")
        << QByteArray("2,0,0\n1,1,1\n4,2,2.5\n") << QStringList{"--x", "2", "--y", "3", "--weights", "1"}
        << QByteArray("0,0\n0,0\n1,1\n2,2.5\n2,2.5\n2,2.5\n2,2.5\n");
    // The point 100,-3 lies far from the others, so any influence of its row would show in the
    // fit.
    QTest::newRow("a weight of 0") << QByteArray("x,y,w\n0,0,1\n1,1,1\n100,-3,0\n2,2.5,1\n")
                                   << QStringList{"--weights", "w"} << QByteArray("0,0\n1,1\n2,2.5\n");
    // The points differ by at most 2 at coordinates near 1e8. Their squares are near 1e16, where
    // neighbouring doubles are 2 apart, so a fit from plain sums of squares would lose the spread.
    QTest::newRow("far from the origin") << QByteArray(
        "x,y,weight\n1e8,1e8,2\n100000001,100000001.5,1\n1e8,100000002,3\n")
                                         << QStringList{}
                                         << QByteArray("1e8,1e8\n1e8,1e8\n100000001,100000001.5\n"
                                                       "1e8,100000002\n1e8,100000002\n1e8,100000002\n");
}

void Test_command_line_columns::weights()
{
    QFETCH(QByteArray, weighted);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, repeated);
    const Run w = run_demo(QStringList{"--fit", write(weighted), "--json"} + arguments);
    const Run r = run_demo({"--fit", write(repeated), "--json"});
    QCOMPARE(w.status, 0);
    QCOMPARE(r.status, 0);
    const QJsonObject a = QJsonDocument::fromJson(w.out).object(), b = QJsonDocument::fromJson(r.out).object();
    // Both outputs must have the same keys, but the count of points is not compared below: in the
    // row 'counts' the files hold 4 and 7 points.
    QCOMPARE(a.keys(), b.keys());
    // The two fits add up different terms and so round differently; each value is allowed 1e-12 of
    // a scale that suits it, instead of exact equality.
    const auto near = [](const QJsonValue& u, const QJsonValue& v, double scale) {
        return std::abs(u.toDouble() - v.toDouble()) <= 1e-12 * scale;
    };
    // The 1 keeps the tolerance above zero for a centroid at the origin. Near 1e8 the scale is
    // about 2e8, which allows a difference of about 2e-4.
    const double centre = std::abs(b["centroid"][0].toDouble()) + std::abs(b["centroid"][1].toDouble()) + 1;
    const double spread = b["eigenvalues"][0].toDouble();
    for (int i = 0; i < 2; ++i) {
        QVERIFY(near(a["centroid"][i], b["centroid"][i], centre));
        // Compared component by component, so the two directions must agree in sign too.
        QVERIFY(near(a["direction"][i], b["direction"][i], 1));
        QVERIFY(near(a["eigenvalues"][i], b["eigenvalues"][i], spread));
    }
    QVERIFY(near(a["angle_deg"], b["angle_deg"], 90));
    QVERIFY(near(a["quality"], b["quality"], 1));
    // A residual is a length and an eigenvalue goes with the square of one, hence the root.
    QVERIFY(near(a["rms_residual"], b["rms_residual"], std::sqrt(spread)));
}

// --help lists the column options by the names they are given as.
void Test_command_line_columns::help()
{
    const Run r = run_demo({"--help"});
    QCOMPARE(r.status, 0);
    for (const char* option : {"--x <COL>", "--y <COL>", "--weights <COL>", "--sx <COL>", "--sy <COL>", "--rxy <COL>",
                               "--excluded <COL>", "--skip-bad-rows"})
        QVERIFY2(r.out.contains(QByteArray("\n  ") + option + ' '), option);
}

// The .moc file is included below because the class with Q_OBJECT is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
VELK_TEST(Test_command_line_columns)
#include "test_command_line_columns.moc"
