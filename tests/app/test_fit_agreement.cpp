// One rule everywhere: for each kind of point set, the command line's
// `--fit --json` (the built program) and the window's read-out (the status
// bar's summary, the fit panel's rows and what Copy puts on the clipboard)
// make the same decision on whether the points fix a direction, and show
// the same interval and p, to the digits the window shows.
#include "fit_view_fixtures.h"
#include "run_demo.h"
#include "velk_test.h"

#include "app/fit_panel.h"
#include "app/fit_panel_level.h"
#include "app/generator_dialog.h"
#include "app/settings.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <list>

using namespace app_test;
using namespace fit_view_test;

namespace {

// What a point set allows. none: no angle at all; two_points: an angle, but no test and no
// interval; determined: angle, p and interval; chance: a p above alpha, where the command line
// still gives an angle but the window says there is no preferred direction.
enum class Kind { none, two_points, determined, chance };

// Generated points, the same for the same seed.
QList<QPointF> generated(Generator_choices::Shape shape, double ratio, std::uint64_t seed)
{
    Generator_choices c;
    c.count = 200;
    c.shape = shape;
    c.spread_ratio = ratio;
    c.angle_degrees = 30;
    c.seed = seed;
    QList<QPointF> points;
    for (const Point& p : generate_points(c))
        points.append({p.x(), p.y()});
    return points;
}

// Whether shown is value written with shown's digits: its decimals in the
// fixed form, its significant digits in the exponent form.
bool shown_as(double value, QString shown)
{
    shown.remove(QChar(0x00b0));
    if (shown.contains('e')) {
        // The sign and the point are dropped to count significant digits: "1.2e-05" has the
        // mantissa "12", so the value is written with 2 digits.
        const QString mantissa = shown.section('e', 0, 0).remove('-').remove('.');
        return QString::number(value, 'g', int(mantissa.size())) == shown;
    }
    // For "12.35" this is 5 - 2 - 1 = 2 decimals; a text without a point has none.
    const int decimals = shown.contains('.') ? int(shown.size() - shown.indexOf('.') - 1) : 0;
    QString text = QString::number(value, 'f', decimals);
    // A value of -0.001 at two decimals becomes "-0.00". Only zeros and the point follow the sign,
    // so the sign is dropped and "0.00" is compared.
    if (text.startsWith('-') && text.mid(1).remove('0').remove('.').isEmpty())
        text = text.mid(1); // the window writes no negative zero
    return text == shown;
}

// The two ends of "a° … b°".
QStringList ends(const QString& interval) { return interval.split(QStringLiteral(" … ")); }

} // namespace

class Test_fit_agreement : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Default-constructed with the test object, so it holds the locale in force before
    // initTestCase() replaces it; cleanupTestCase() puts it back.
    QLocale before;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The expected texts use a decimal point, which another default locale could turn into a
        // comma.
        QLocale::setDefault(QLocale::c());
    }
    void cleanupTestCase() { QLocale::setDefault(before); }
    // Each row sets the level on the one Fit_level instance of the process, so the level is
    // forgotten before and after each row and none depends on the one before.
    void init()
    {
        reset_shared_state();
        forget_the_level();
    }
    void cleanup() { forget_the_level(); }

    void window_and_command_line_agree_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<int>("kind");
        // The kind travels through the table as an int and is turned back into a Kind in the test.
        const auto row = [](const char* name, const QList<QPointF>& points, double alpha, Kind kind) {
            QTest::newRow(name) << points << alpha << int(kind);
        };
        row("no points", {}, 0.05, Kind::none);
        row("one point", {{1, 2}}, 0.05, Kind::none);
        row("two points", {{0, 0}, {2, 1}}, 0.05, Kind::two_points);
        // Equal points have no spread in any direction, so no line is expected although there are
        // three of them.
        row("equal points", {{0.1, 0.7}, {0.1, 0.7}, {0.1, 0.7}}, 0.05, Kind::none);
        // The corners spread equally in x and y, 0.25 each when divided by n, with no covariance,
        // so no direction stands out at either level.
        row("square corners", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.05, Kind::chance);
        row("square corners at 10 %", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.10, Kind::chance);
        row("round cloud", generated(Generator_choices::uniform_disc, 1, 11), 0.05, Kind::chance);
        // The same seed gives the same points as the row above, so only the level differs; the
        // same holds for the elongated clouds.
        row("round cloud at 10 %", generated(Generator_choices::uniform_disc, 1, 11), 0.10, Kind::chance);
        row("elongated cloud", generated(Generator_choices::normal_scatter, 3, 12), 0.05, Kind::determined);
        row("elongated cloud at 1 %", generated(Generator_choices::normal_scatter, 3, 12), 0.01, Kind::determined);
        // With one x for all points there is no slope y over x, yet the direction is fully
        // determined.
        row("vertical line", {{2, 0}, {2, 1}, {2, 5}, {2, -3}}, 0.05, Kind::determined);
    }

    void window_and_command_line_agree()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, alpha);
        QFETCH(int, kind);
        const Kind expected = Kind(kind);

        // The command line, on the same numbers to the bit.
        const QString file = dir.filePath(QString("set-%1.csv").arg(QTest::currentDataTag()));
        {
            // The block closes the file, and so flushes it, before the program is started to read
            // it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 17 significant digits are enough to read any double back unchanged, so both sides
            // fit identical numbers.
            for (const QPointF& p : points)
                f.write(QByteArray::number(p.x(), 'g', 17) + ',' + QByteArray::number(p.y(), 'g', 17) + '\n');
        }
        const Run r = run_demo({"--fit", file, "--json", "--alpha", QString::number(alpha)});

        // The window at the same level.
        Fit_level::instance().set_alpha(alpha);
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, points);
        const QString summary = w.get_fit_summary()->text();
        Fit_panel* panel = w.get_fit_panel();
        // Cleared first, so that text left from an earlier row cannot pass for the result of this
        // click.
        QGuiApplication::clipboard()->clear();
        panel->findChild<QPushButton*>("copy fit")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), panel->text());
        QMap<QString, QString> rows;
        // Lines are split at the first ": " only; a value that contains another one stays whole.
        for (const QString& line : panel->text().split('\n', Qt::SkipEmptyParts))
            rows[line.section(QStringLiteral(": "), 0, 0)] = line.section(QStringLiteral(": "), 1);
        // Comparing doubles for equality works here because the table uses the same literals; 0.10
        // is the remaining case.
        const QString level = alpha == 0.01 ? "99 %" : alpha == 0.05 ? "95 %" : "90 %";
        // A label that the panel does not have yields an empty string, which fails the comparisons
        // below instead of passing as a dash.
        const QString interval = rows["Angle interval (" + level + ")"];
        // All texts of both sides in one string, so a failed check shows what each of them said.
        const QString what = summary + "\n" + panel->text() + "\n" + QString::fromUtf8(r.out + r.err);

        if (points.isEmpty()) {
            // Nothing to fit: the command line says so and fails, the
            // window has no line.
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains("empty"), r.err.constData());
            QCOMPARE(summary, QStringLiteral("n = 0: no line"));
            QCOMPARE(interval, QStringLiteral("–"));
            return;
        }
        QCOMPARE(r.status, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o["alpha"].toDouble(), alpha);
        // Repeated points count too: the row of equal points expects n = 3.
        QCOMPARE(o["n"].toInt(), int(points.size()));

        const bool determined = expected == Kind::determined;
        // Comparing with == checks both directions: the sign of a decision must be there when it
        // is expected and absent otherwise.
        QVERIFY2(o["determined"].toBool() == determined, qPrintable(what));
        QVERIFY2(summary.contains("(" + level + " ") == determined, qPrintable(what));
        QVERIFY2(summary.contains("no preferred direction (p = ") == (expected == Kind::chance), qPrintable(what));
        QVERIFY2(rows["Angle"].startsWith("no preferred direction (p = ") == (expected == Kind::chance),
                 qPrintable(what));
        QVERIFY2(!summary.contains("±"), qPrintable(what));
        // The JSON types carry the decision: an interval only when determined, a p also for
        // chance, and an angle for all but none.
        QCOMPARE(o["angle_ci_deg"].isArray(), determined);
        QCOMPARE(o["isotropy_p"].isDouble(), determined || expected == Kind::chance);
        QCOMPARE(o["angle_deg"].isDouble(), expected != Kind::none);

        switch (expected) {
        case Kind::none:
            QVERIFY2(summary.endsWith(": no line") || summary.contains("no direction"), qPrintable(what));
            QCOMPARE(interval, QStringLiteral("–"));
            QCOMPARE(rows["Isotropy test p"], QStringLiteral("–"));
            break;
        case Kind::two_points:
            // The line through them: its angle, no test, no interval.
            QVERIFY2(summary.contains(QRegularExpression("   angle -?[0-9.]+°   ")), qPrintable(what));
            QCOMPARE(interval, QStringLiteral("–"));
            QCOMPARE(rows["Isotropy test p"], QStringLiteral("–"));
            QVERIFY(shown_as(o["angle_deg"].toDouble(), rows["Angle"]));
            break;
        case Kind::chance: {
            QCOMPARE(interval, QStringLiteral("any"));
            const double p = o["isotropy_p"].toDouble();
            QVERIFY2(p > alpha, qPrintable(what));
            QVERIFY2(shown_as(p, rows["Isotropy test p"]), qPrintable(what));
            // Takes what stands between "(p = " and the next closing bracket, so "(p = 0.43)"
            // gives "0.43".
            const QString in_summary = summary.section("(p = ", 1).section(')', 0, 0);
            QVERIFY2(shown_as(p, in_summary), qPrintable(what));
            break;
        }
        case Kind::determined: {
            const QJsonArray ci = o["angle_ci_deg"].toArray();
            // A text without the separator, such as a dash or "any", splits into one part, so the
            // size checks must come before the ends are indexed.
            const QStringList in_panel = ends(interval);
            const QStringList in_summary = ends(summary.section("(" + level + " ", 1).section(')', 0, 0));
            QCOMPARE(in_panel.size(), 2);
            QCOMPARE(in_summary.size(), 2);
            for (int i = 0; i < 2; ++i) {
                // The panel and the summary may show different numbers of decimals; each is
                // compared with the JSON value at its own precision.
                QVERIFY2(shown_as(ci[i].toDouble(), in_panel[i]), qPrintable(what));
                QVERIFY2(shown_as(ci[i].toDouble(), in_summary[i]), qPrintable(what));
            }
            QVERIFY2(shown_as(o["isotropy_p"].toDouble(), rows["Isotropy test p"]), qPrintable(what));
            // The spreads' intervals, where both give one.
            const QJsonArray spreads = o["eigenvalues_ci"].toArray();
            const QStringList labels{"λ1 interval (" + level + ")", "λ2 interval (" + level + ")"};
            for (int i = 0; i < 2; ++i) {
                // One spread may lack an interval while the other has one. A null in the JSON must
                // then match a dash in the panel.
                if (spreads[i].isNull()) {
                    QCOMPARE(rows[labels[i]], QStringLiteral("–"));
                    continue;
                }
                const QStringList shown = ends(rows[labels[i]]);
                QCOMPARE(shown.size(), 2);
                QVERIFY2(shown_as(spreads[i][0].toDouble(), shown[0]), qPrintable(what));
                QVERIFY2(shown_as(spreads[i][1].toDouble(), shown[1]), qPrintable(what));
            }
            break;
        }
        }
        // Both sides must name the same divisor, since spreads divided by n and by n - 1 would
        // differ for the same points.
        QCOMPARE(o["divisor"].toString(), QStringLiteral("n"));
        QCOMPARE(rows["Spreads divided by"], QStringLiteral("n"));
    }
};

VELK_TEST(Test_fit_agreement)
#include "test_fit_agreement.moc"
