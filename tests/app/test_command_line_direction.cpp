// The command line's direction verdict: --alpha, --bootstrap and --seed as
// parsed and refused, and --fit's verdict keys on a table of small sets,
// against values worked out by hand.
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
#include <random>

namespace {

using Mode = Command_line::Mode;

// Output that is not valid JSON gives an empty object here, so a key looked up in it is neither
// null, a number nor an array.
QJsonObject json(const Run& r) { return QJsonDocument::fromJson(r.out).object(); }

// The value of key in the text form's line "key: value".
QString text_value(const QByteArray& out, const QString& key)
{
    // The multiline option lets ^ and $ match at each line's ends, so looking up angle_ci_deg does
    // not stop at the line bootstrap_angle_ci_deg, which merely ends in that name.
    const QRegularExpressionMatch m =
        QRegularExpression("^" + QRegularExpression::escape(key) + ": (.*)$", QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1) : QString();
}

// A seeded normal cloud of 200 points along 35°, 0.1 of its variance across.
QByteArray elongated_cloud()
{
    // The fixed seed repeats the engine's sequence, but how normal_distribution draws from it is
    // left to the standard library. The tests therefore hold this cloud's results to bounds or to
    // a second run, not to exact digits.
    std::mt19937_64 random(31);
    // The second parameter is a standard deviation, hence the root: √0.1 ≈ 0.316 gives the
    // variance 0.1.
    std::normal_distribution<double> along(0, 1), across(0, std::sqrt(0.1));
    const double c = std::cos(35 * M_PI / 180), s = std::sin(35 * M_PI / 180);
    QByteArray text;
    for (int i = 0; i < 200; ++i) {
        const double u = along(random), v = across(random);
        // This rotates (u, v) by 35°: u = 1, v = 0 lands at (0.819, 0.574). Seventeen significant
        // digits are enough for a double to be read back unchanged.
        text += QByteArray::number(c * u - s * v, 'g', 17) + ',' + QByteArray::number(s * u + c * v, 'g', 17) + '\n';
    }
    return text;
}

// Eight points on a ring: no direction is preferred.
QByteArray ring()
{
    QByteArray text;
    // At steps of 45° the squares of x and of y both sum to 4 and the products x·y cancel, so the
    // two variances are equal but for rounding.
    for (int k = 0; k < 8; ++k)
        text += QByteArray::number(std::cos(k * M_PI / 4), 'g', 17) + ','
                + QByteArray::number(std::sin(k * M_PI / 4), 'g', 17) + '\n';
    return text;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data adds. The option
// tests call the parser directly; the others run the program through run_demo and read what it
// prints.
class Test_command_line_direction : public QObject {
    Q_OBJECT

private slots:
    void optionValues_data()
    {
        // A row must stream its values in the order and with the types of these columns, as
        // optionValues fetches them by the same name and type.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<int>("bootstrap");
        // As text, a seed left out stays distinct from the seed 0, and 2^64 − 1, too large for an
        // int column, still fits.
        QTest::addColumn<QString>("seed");  // empty: none given
        QTest::addColumn<QString>("error"); // the usage error's pattern; empty: none
        const QStringList fit{"--fit", "a.csv"};
        QTest::newRow("defaults") << fit << 0.05 << 0 << QString() << QString();
        QTest::newRow("alpha") << fit + QStringList{"--alpha", "0.01"} << 0.01 << 0 << QString() << QString();
        QTest::newRow("alpha after =") << QStringList{"--fit=a.csv", "--alpha=0.2"} << 0.2 << 0 << QString()
                                       << QString();
        QTest::newRow("bootstrap and seed") << fit + QStringList{"--bootstrap", "999", "--seed", "18446744073709551615"}
                                            << 0.05 << 999 << "18446744073709551615" << QString();
        QTest::newRow("bootstrap, no seed")
            << fit + QStringList{"--bootstrap", "1000000"} << 0.05 << 1000000 << QString() << QString();
        QTest::newRow("seed 0") << fit + QStringList{"--bootstrap", "1", "--seed", "0"} << 0.05 << 1 << "0"
                                << QString();
        // The numbers and the empty seed only fill their columns: optionValues returns after
        // checking the error and never compares them.
        const auto refused = [&](const char* name, const QStringList& arguments, const QString& error) {
            QTest::newRow(name) << arguments << 0.0 << 0 << QString() << error;
        };
        // The pattern is anchored at both ends, so the whole message has to match. Parentheses,
        // and the dots in the values put in for %1, are escaped to stand for themselves.
        const QString level = "^--alpha takes a level between 0 and 1 \\(both excluded\\), not '%1'$";
        refused("alpha 0", fit + QStringList{"--alpha", "0"}, level.arg("0"));
        refused("alpha 1", fit + QStringList{"--alpha", "1"}, level.arg("1"));
        refused("alpha negative", fit + QStringList{"--alpha", "-0.1"}, level.arg("-0\\.1"));
        // Comparisons with NaN are false, so a test for a level at or below 0 or at or above 1
        // would not catch it.
        refused("alpha nan", fit + QStringList{"--alpha", "nan"}, level.arg("nan"));
        refused("alpha with a tail", fit + QStringList{"--alpha", "0.05x"}, level.arg("0\\.05x"));
        refused("alpha with a comma", fit + QStringList{"--alpha", "0,05"}, level.arg("0,05"));
        refused("alpha empty", fit + QStringList{"--alpha="}, level.arg(""));
        refused("alpha twice", fit + QStringList{"--alpha", "0.1", "--alpha", "0.2"},
                "^--alpha is given more than once$");
        refused("alpha without fit", {"--alpha", "0.1"}, "^--alpha goes with --fit or --moments$");
        const QString count = "^--bootstrap takes a number of replicates from 1 to 1000000, not '%1'$";
        refused("bootstrap 0", fit + QStringList{"--bootstrap", "0"}, count.arg("0"));
        // One above the largest count, which the row "bootstrap, no seed" expects to be accepted.
        refused("bootstrap too many", fit + QStringList{"--bootstrap", "1000001"}, count.arg("1000001"));
        refused("bootstrap negative", fit + QStringList{"--bootstrap=-5"}, count.arg("-5"));
        refused("bootstrap in exponent form", fit + QStringList{"--bootstrap", "1e3"}, count.arg("1e3"));
        refused("bootstrap without fit", {"--bootstrap", "9"}, "^--bootstrap goes with --fit or --moments$");
        const QString seed = "^--seed takes an integer from 0 to 18446744073709551615, not '%1'$";
        // This is 2^64, one more than the largest seed accepted above; a conversion that wrapped
        // round would turn it into 0.
        refused("seed beyond 64 bits", fit + QStringList{"--bootstrap", "9", "--seed", "18446744073709551616"},
                seed.arg("18446744073709551616"));
        refused("seed negative", fit + QStringList{"--bootstrap", "9", "--seed=-1"}, seed.arg("-1"));
        refused("seed in hexadecimal", fit + QStringList{"--bootstrap", "9", "--seed", "0x10"}, seed.arg("0x10"));
        refused("seed with a blank", fit + QStringList{"--bootstrap", "9", "--seed", " 1"}, seed.arg(" 1"));
        refused("seed without bootstrap", fit + QStringList{"--seed", "1"},
                "^--seed goes with --bootstrap or --model robust$");
    }

    void optionValues()
    {
        QFETCH(QStringList, arguments);
        QFETCH(double, alpha);
        QFETCH(int, bootstrap);
        QFETCH(QString, seed);
        QFETCH(QString, error);
        const Command_line c = parse_command_line(QStringList{"pca_demo"} + arguments);
        // A pattern in the error column marks a row that must be refused; the rows without one go
        // on to the parsed values.
        if (!error.isEmpty()) {
            QCOMPARE(int(c.mode), int(Mode::usage_error));
            QVERIFY2(QRegularExpression(error).match(c.error).hasMatch(), qPrintable(c.error));
            return;
        }
        QCOMPARE(int(c.mode), int(Mode::fit));
        QCOMPARE(c.alpha, alpha);
        QCOMPARE(int(c.bootstrap), bootstrap);
        // This compares whether a seed was given, not its value, so --seed 0 counts as given. The
        // seed is dereferenced below only when there is one.
        QCOMPARE(bool(c.seed), !seed.isEmpty());
        if (c.seed)
            QCOMPARE(QString::number(*c.seed), seed);
    }

    // The table of sets: which have a direction, an angle, a test and an
    // interval. Fewer than two distinct points: no direction and no angle
    // (exit 0); two: the line through them, untested; a round set: a
    // direction by chance, no interval.
    void smallSets_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("angle");      // direction and angle_deg given
        QTest::addColumn<bool>("tested");     // isotropy_p given
        QTest::addColumn<bool>("determined"); // and angle_ci_deg given
        QTest::newRow("one point") << QByteArray("1,2\n") << false << false << false;
        QTest::newRow("two points") << QByteArray("0,0\n2,1\n") << true << false << false;
        // Three rows but one distinct point. Neither 0.1 nor 0.7 is exact in binary, so the
        // computed mean may differ from them in the last digit, and that must not pass for
        // scatter.
        QTest::newRow("equal points") << QByteArray("0.1,0.7\n0.1,0.7\n0.1,0.7\n") << false << false << false;
        // About the centre (0.5, 0.5) both variances are 1/4 and the covariance is 0, so no axis
        // is longer than another.
        QTest::newRow("square corners") << QByteArray("0,0\n1,0\n1,1\n0,1\n") << true << true << false;
        QTest::newRow("eight points on a ring") << ring() << true << true << false;
        QTest::newRow("elongated cloud") << elongated_cloud() << true << true << true;
        // With x constant there is no scatter across the line, yet four distinct points are enough
        // for the test and the interval.
        QTest::newRow("vertical line") << QByteArray("2,0\n2,1\n2,5\n2,-3\n") << true << true << true;
    }

    void smallSets()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, angle);
        QFETCH(bool, tested);
        QFETCH(bool, determined);
        const Run r = run_demo({"--fit", "-", "--json"}, text);
        QCOMPARE(r.status, 0);
        const QJsonObject o = json(r);
        QCOMPARE(o["direction"].isArray(), angle);
        QCOMPARE(o["angle_deg"].isDouble(), angle);
        QCOMPARE(o["isotropy_p"].isDouble(), tested);
        QCOMPARE(o["determined"].toBool(), determined);
        QCOMPARE(o["angle_ci_deg"].isArray(), determined);
        // toBool() gives false for a missing key as well, so the key's presence is checked
        // separately.
        QVERIFY(o["determined"].isBool());
        if (!angle)
            QVERIFY(o["angle_stderr_deg"].isNull());
        if (determined) {
            // The interval must hold the angle between its ends as plain numbers, so one that
            // reaches past ±90° may not wrap round. It is at most 180° wide, since a line's
            // direction repeats after that.
            const QJsonArray ci = o["angle_ci_deg"].toArray();
            const double a = o["angle_deg"].toDouble();
            QVERIFY(ci[0].toDouble() <= a && a <= ci[1].toDouble() && ci[1].toDouble() - ci[0].toDouble() <= 180);
        }
        // The text form says the same, one key a line.
        const Run t = run_demo({"--fit", "-"}, text);
        QCOMPARE(text_value(t.out, "determined"), QString(determined ? "true" : "false"));
        QCOMPARE(text_value(t.out, "angle_deg") == "undefined", !angle);
        QCOMPARE(text_value(t.out, "direction") == "undefined", !angle);
        QCOMPARE(text_value(t.out, "angle_ci_deg") == "undefined", !determined);
        QCOMPARE(text_value(t.out, "divisor"), QStringLiteral("n"));
    }

    // A rhombus with l1 = 2, l2 = 1/2: W = 0.64 and p = W^1 = 0.64, so
    // chance at 5 %, determined at 70 %, where z = 0.38532… and s = 1/3 give
    // θ̂ ± 7.3794641584940856°.
    void alphaDecides()
    {
        // The squares sum to 8 along x and 2 along y; divided by n = 4 they give l1 = 2 and l2 =
        // 1/2. Then W = 4·l1·l2/(l1 + l2)² = 4/6.25 = 0.64.
        const QByteArray rhombus("2,0\n-2,0\n0,1\n0,-1\n");
        const QJsonObject at5 = json(run_demo({"--fit", "-", "--json"}, rhombus));
        QVERIFY(std::fabs(at5["isotropy_p"].toDouble() - 0.64) < 1e-15);
        QCOMPARE(at5["determined"].toBool(), false);
        QCOMPARE(at5["alpha"].toDouble(), 0.05);
        // p = 0.64 lies above 0.05 but below 0.7, so the same points change verdict with the level
        // alone.
        const QJsonObject at70 = json(run_demo({"--fit", "-", "--json", "--alpha", "0.7"}, rhombus));
        QCOMPARE(at70["determined"].toBool(), true);
        QCOMPARE(at70["alpha"].toDouble(), 0.7);
        const QJsonArray ci = at70["angle_ci_deg"].toArray();
        // The long axis lies along x, so the angle is 0 and the ends are opposite numbers. The
        // half-width is the arcsine of z·s: 0.38532/3 = 0.12844, giving 0.12880 rad or 7.379°.
        QVERIFY(std::fabs(ci[0].toDouble() + 7.3794641584940856) < 1e-12);
        QVERIFY(std::fabs(ci[1].toDouble() - 7.3794641584940856) < 1e-12);
        // l1's interval 2·e^(∓z·√(2/3)) at 70 %.
        const QJsonArray l1 = at70["eigenvalues_ci"].toArray()[0].toArray();
        // The exponent is 0.38532·0.81650 = 0.31461, so the ends are 2·0.73007 = 1.4601 and
        // 2·1.36973 = 2.7395.
        QVERIFY(std::fabs(l1[0].toDouble() - 1.4601429431234649) < 1e-12);
        QVERIFY(std::fabs(l1[1].toDouble() - 2.7394578173582099) < 1e-12);
    }

    // The same seed, the same interval to the digit; a run without a seed
    // prints the fresh one, and that seed makes the run again. Only a
    // determined direction is bootstrapped.
    void bootstrapReproducible()
    {
        const QByteArray cloud = elongated_cloud();
        const QStringList seeded{"--fit", "-", "--json", "--bootstrap", "999", "--seed", "12345"};
        const Run first = run_demo(seeded, cloud);
        QCOMPARE(first.status, 0);
        // The whole output is compared byte for byte, not just the interval.
        QCOMPARE(run_demo(seeded, cloud).out, first.out);
        const QJsonObject o = json(first);
        const QJsonObject b = o["bootstrap"].toObject();
        QCOMPARE(b["replicates"].toInt(), 999);
        QCOMPARE(b["seed"].toInteger(), 12345);
        const QJsonArray ci = b["angle_ci_deg"].toArray();
        const double angle = o["angle_deg"].toDouble();
        QVERIFY(ci[0].toDouble() < angle && angle < ci[1].toDouble() && ci[1].toDouble() - ci[0].toDouble() < 20);

        const Run fresh = run_demo({"--fit", "-", "--bootstrap", "200"}, cloud);
        const QString seed = text_value(fresh.out, "bootstrap_seed");
        bool ok = false;
        // The conversion stands left of && because it sets ok, which is read after it. Integers
        // below 2^53 are exact in a double, so such a seed survives a JSON reader that keeps
        // numbers as doubles.
        QVERIFY(seed.toULongLong(&ok) < (1ull << 53) && ok);
        QCOMPARE(text_value(fresh.out, "bootstrap_replicates"), QStringLiteral("200"));
        const Run again = run_demo({"--fit", "-", "--bootstrap", "200", "--seed", seed}, cloud);
        QCOMPARE(text_value(again.out, "bootstrap_angle_ci_deg"), text_value(fresh.out, "bootstrap_angle_ci_deg"));
        // Two undefined intervals would compare equal as well, so that case is ruled out here.
        QVERIFY(!text_value(again.out, "bootstrap_angle_ci_deg").contains("undefined"));

        const QJsonObject square =
            json(run_demo({"--fit", "-", "--json", "--bootstrap", "99", "--seed", "5"}, "0,0\n1,0\n1,1\n0,1\n"));
        // The square's direction is not determined, so 0 replicates are reported although 99 were
        // asked for, and the interval is null, which is what {} stands for here. The seed given is
        // still printed. Comparing whole objects also refuses any further key.
        QCOMPARE(square["bootstrap"].toObject(), QJsonObject({{"replicates", 0}, {"seed", 5}, {"angle_ci_deg", {}}}));
    }

    // --help names every new option and key and what the line's numbers mean.
    void helpDocumentsTheKeys()
    {
        const Run r = run_demo({"--help"});
        QCOMPARE(r.status, 0);
        const QString help = QString::fromUtf8(r.out);
        // The line's equation contains a character outside ASCII, so both the help and the words
        // are decoded as UTF-8 before the search; a failure prints the word not found.
        for (const char* word : {"--alpha <A>", "--bootstrap <N>", "--seed <S>", "a·x + b·y + c = 0", "divisor",
                                 "determined", "isotropy_p", "angle_ci_deg", "eigenvalues_ci", "divided by n"})
            QVERIFY2(help.contains(QString::fromUtf8(word)), word);
    }
};

VELK_TEST(Test_command_line_direction)
#include "test_command_line_direction.moc"
