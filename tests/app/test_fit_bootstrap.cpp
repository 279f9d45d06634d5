// The fit panel's bootstrap of the angle: the run on the drawing threads
// gives the kernel's angles to the bit whatever its parts, shows progress,
// can be cancelled, and ends with its window; the panel asks for the
// replicates and the seed, shows the interval, the replicates and the seed
// (and Copy with them), the same for the same seed, at the level chosen,
// and drops them when the points change.
#include "fit_view_fixtures.h"
#include "velk_test.h"

#include "app/fit_panel.h"
#include "app/fit_panel_bootstrap.h"
#include "app/fit_panel_level.h"
#include "app/seed_field.h"
#include "app/settings.h"
#include "kernel/bootstrap_angle.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace app_test;
using namespace fit_view_test;

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// An elongated cloud of n points, the same at every run: spread 1 along
// 25°, 0.3 across, from a fixed sequence.
QList<QPointF> cloud(int n)
{
    QList<QPointF> points;
    const double c = std::cos(25 * 3.14159265358979323846 / 180), s = std::sin(25 * 3.14159265358979323846 / 180);
    for (int i = 0; i < n; ++i) {
        const double u = std::sin(i * 0.7) + std::cos(i * 2.3) * 0.4, v = 0.3 * std::cos(i * 1.9 + 0.5);
        points.append({c * u - s * v, s * u + c * v});
    }
    return points;
}

std::vector<Plain_point> plain(const QList<QPointF>& points)
{
    std::vector<Plain_point> out;
    for (const QPointF& p : points)
        out.push_back({p.x(), p.y()});
    return out;
}

// Answers the panel's next bootstrap dialog with replicates and seed.
void answer_dialog(QObject* context, int replicates, const QString& seed, bool* seen, QString* offered = nullptr)
{
    QTimer::singleShot(0, context, [=] {
        auto* d = qobject_cast<Bootstrap_dialog*>(QApplication::activeModalWidget());
        *seen = d != nullptr;
        if (!d)
            return;
        if (offered)
            *offered = d->findChild<QLineEdit*>("seed")->text();
        d->findChild<QSpinBox*>("replicates")->setValue(replicates);
        d->findChild<QLineEdit*>("seed")->setText(seed);
        d->accept();
    });
}

// The panel's rows as the kernel's bootstrap of the store's points gives
// them: the same angles, interval, replicates and seed.
QString expected_text(std::uint64_t seed, std::size_t replicates, double alpha)
{
    const Fit_stats& s = Store_cache::shared().statistics();
    std::vector<Plain_point> points;
    for (const Point& p : point_store)
        points.push_back({p.x(), p.y()});
    std::vector<double> angles(replicates);
    VELK::bootstrap_angles(points.cbegin(), points.size(), seed, 0, replicates, angles.data());
    Fit_readout readout;
    readout.alpha = alpha;
    readout.bootstrap = Fit_bootstrap{VELK::bootstrap_interval(angles, s.angle_degrees, seed, 1 - alpha), replicates};
    return fit_panel_text(fit_panel_rows(s, readout));
}

} // namespace

class Test_fit_bootstrap : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<std::vector<double>>(); }
    void init()
    {
        reset_shared_state();
        forget_the_level();
    }
    void cleanup() { forget_the_level(); }

    // The angles of the run, drawn on the pool's threads a part at a time,
    // are the kernel's for the whole range in one go, to the bit; a large
    // set goes in several parts; the progress told ends at the whole.
    void run_gives_the_kernels_angles_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("replicates");
        QTest::addColumn<bool>("several_parts");
        QTest::newRow("200 points, one part") << 200 << 999 << false;
        QTest::newRow("20000 points, parts") << 20000 << 101 << true;
    }

    void run_gives_the_kernels_angles()
    {
        QFETCH(int, points);
        QFETCH(int, replicates);
        QFETCH(bool, several_parts);
        const std::vector<Plain_point> set = plain(cloud(points));
        Bootstrap_run run;
        QSignalSpy progress(&run, &Bootstrap_run::progress);
        QSignalSpy finished(&run, &Bootstrap_run::finished);
        run.start(set, 2026, std::size_t(replicates));
        QVERIFY(run.running());
        QVERIFY(finished.wait(60000));
        QVERIFY(!run.running());
        const auto got = finished.first().first().value<std::vector<double>>();
        std::vector<double> expected(static_cast<std::size_t>(replicates));
        VELK::bootstrap_angles(set.cbegin(), set.size(), 2026, 0, expected.size(), expected.data());
        QCOMPARE(got.size(), expected.size());
        QVERIFY(std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)) == 0);
        QCOMPARE(run.parts() > 1, several_parts);
        QVERIFY(progress.count() >= 1);
        QCOMPARE(progress.last().at(0).value<std::size_t>(), std::size_t(replicates));
        QCOMPARE(progress.last().at(1).value<std::size_t>(), std::size_t(replicates));
    }

    // Cancelled, a run stops at once: cancelled() comes, its result never
    // does, and a run started after it gives its own.
    void cancelled_run_gives_nothing()
    {
        Bootstrap_run run;
        QSignalSpy progress(&run, &Bootstrap_run::progress);
        QSignalSpy finished(&run, &Bootstrap_run::finished);
        QSignalSpy cancelled(&run, &Bootstrap_run::cancelled);
        run.start(plain(cloud(100000)), 1, 100000);
        QVERIFY(progress.wait(60000));
        run.cancel();
        QVERIFY(!run.running());
        QCOMPARE(cancelled.count(), 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(finished.count(), 0);
        // Cancelling what is not running tells nothing.
        run.cancel();
        QCOMPARE(cancelled.count(), 1);

        run.start(plain(cloud(50)), 1, 20);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<std::vector<double>>().size(), std::size_t(20));
    }

    // A run going when its owner goes is stopped and waited for.
    void run_ends_with_its_owner()
    {
        auto* run = new Bootstrap_run;
        QSignalSpy progress(run, &Bootstrap_run::progress);
        run->start(plain(cloud(100000)), 1, 100000);
        QVERIFY(progress.wait(60000));
        delete run;
        QCoreApplication::sendPostedEvents();
    }

    // The dialog offers a fresh seed and 999 replicates, and refuses a
    // seed that is none.
    void dialog()
    {
        Bootstrap_choices start;
        start.seed = 77;
        Bootstrap_dialog d(start);
        QCOMPARE(d.findChild<QSpinBox*>("replicates")->value(), 999);
        auto* seed = d.findChild<QLineEdit*>("seed");
        QCOMPARE(seed->text(), QStringLiteral("77"));
        // The seed's label takes its key to the field beside New.
        const QList<QLabel*> labels = d.findChildren<QLabel*>();
        const auto seed_label =
            std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QLatin1String("S&eed:"); });
        QVERIFY(seed_label != labels.end());
        QCOMPARE((*seed_label)->buddy(), seed);
        auto* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        seed->setText("-3");
        QVERIFY(!ok->isEnabled());
        QCOMPARE(d.choices().seed, std::uint64_t(77));
        seed->setText("12345678901234567890");
        QVERIFY(ok->isEnabled());
        QCOMPARE(d.choices().seed, std::uint64_t(12345678901234567890ull));
        d.findChild<QPushButton*>("new seed")->click();
        QVERIFY(parse_seed(seed->text()) && seed->text() != "12345678901234567890");
    }

    // Through the panel: the interval, the replicates and the seed shown
    // and copied are the kernel's; the same seed gives the same text, to
    // the digit; a new level works the interval out again from the same
    // replicates; a change of the points drops it.
    void panel_shows_the_bootstrap()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, cloud(200));
        Fit_panel* panel = w.get_fit_panel();
        auto* button = panel->findChild<QPushButton*>("bootstrap");
        QVERIFY(button && button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Bootstrap…"));
        QVERIFY(!panel->text().contains("Bootstrap"));

        bool seen = false;
        QString offered;
        answer_dialog(&w, 199, "42", &seen, &offered);
        button->click();
        QVERIFY(seen);
        QVERIFY(parse_seed(offered));
        QTRY_VERIFY(!panel->bootstrap_running());
        const QString first = panel->text();
        QVERIFY2(first.contains("\nBootstrap: 199 replicates, seed 42\n"), qPrintable(first));
        QCOMPARE(first, expected_text(42, 199, 0.05));
        QGuiApplication::clipboard()->clear();
        panel->findChild<QPushButton*>("copy fit")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), first);

        // Again with the same seed: the same to the digit; another seed,
        // another interval. Each dialog offers a fresh seed.
        QString offered_again;
        answer_dialog(&w, 199, "42", &seen, &offered_again);
        button->click();
        QTRY_VERIFY(!panel->bootstrap_running());
        QCOMPARE(panel->text(), first);
        QVERIFY(offered_again != offered);
        answer_dialog(&w, 199, "43", &seen);
        button->click();
        QTRY_VERIFY(!panel->bootstrap_running());
        QVERIFY(panel->text() != first);
        QCOMPARE(panel->text(), expected_text(43, 199, 0.05));

        Fit_level::instance().set_alpha(0.10);
        QCOMPARE(panel->text(), expected_text(43, 199, 0.10));
        QVERIFY(panel->text().contains("Bootstrap interval (90 %): "));

        point_edit::add_point(Point(0.1, 0.1));
        QVERIFY(!panel->text().contains("Bootstrap"));
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QVERIFY(!panel->text().contains("Bootstrap"));
    }

    // The panel's Cancel stops a long run: no result comes; the progress
    // shows only while it runs. A change of the points stops one too.
    void panel_cancels_data()
    {
        QTest::addColumn<bool>("by_button");
        QTest::newRow("Cancel") << true;
        QTest::newRow("a change of the points") << false;
    }

    void panel_cancels()
    {
        QFETCH(bool, by_button);
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, cloud(100000));
        Fit_panel* panel = w.get_fit_panel();
        auto* progress = panel->findChild<QProgressBar*>("bootstrap progress");
        auto* cancel = panel->findChild<QPushButton*>("cancel bootstrap");
        QVERIFY(progress && cancel);
        view_entry(w, "&Fit Panel")->trigger();
        QVERIFY(!progress->isVisible() && !cancel->isVisible());
        bool seen = false;
        answer_dialog(&w, 100000, "5", &seen);
        panel->findChild<QPushButton*>("bootstrap")->click();
        QVERIFY(panel->bootstrap_running());
        QVERIFY(progress->isVisible() && cancel->isVisible());
        QVERIFY(!panel->findChild<QPushButton*>("bootstrap")->isEnabled());
        QTRY_VERIFY(progress->value() > 0);
        if (by_button)
            cancel->click();
        else
            point_edit::add_point(Point(0.1, 0.1));
        QVERIFY(!panel->bootstrap_running());
        QVERIFY(!progress->isVisible());
        QCoreApplication::sendPostedEvents();
        QVERIFY(!panel->text().contains("Bootstrap"));
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QVERIFY(panel->findChild<QPushButton*>("bootstrap")->isEnabled());
    }

    // Only a direction the test fixes is bootstrapped.
    void button_only_for_a_direction()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        auto* button = w.get_fit_panel()->findChild<QPushButton*>("bootstrap");
        QVERIFY(!button->isEnabled());
        set_points(w, {{0, 0}, {1, 1}});
        QVERIFY(!button->isEnabled());
        set_points(w, {{1, 1}, {3, 1}, {3, 3}, {1, 3}});
        QVERIFY(!button->isEnabled());
        set_points(w, cloud(50));
        QVERIFY(button->isEnabled());
    }

    // Points that change to a round cloud while the dialog is open get no
    // bootstrap, and the panel says why; the next change takes the words away.
    void points_turn_round_during_the_dialog()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, cloud(50));
        Fit_panel* panel = w.get_fit_panel();
        bool seen = false;
        QTimer::singleShot(0, &w, [&] {
            auto* d = qobject_cast<Bootstrap_dialog*>(QApplication::activeModalWidget());
            seen = d != nullptr;
            if (!d)
                return;
            Point_list square{Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)};
            point_edit::replace_points(std::move(square), point_edit::new_name);
            d->accept();
        });
        panel->findChild<QPushButton*>("bootstrap")->click();
        QVERIFY(seen);
        QVERIFY(!panel->bootstrap_running());
        auto* message = panel->findChild<QLabel*>("bootstrap message");
        QVERIFY(!message->isHidden());
        QCOMPARE(message->text(), QStringLiteral("No bootstrap: the points no longer fix a direction."));
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        QVERIFY(!panel->text().contains("Bootstrap"));
        point_edit::add_point(Point(0.5, 0.5));
        QVERIFY(message->isHidden());
    }

    // A window closed while its bootstrap runs waits for the run's thread.
    void window_goes_while_running()
    {
        auto* w = new MyWindow(500, 500);
        show_and_settle(*w);
        set_points(*w, cloud(100000));
        bool seen = false;
        answer_dialog(w, 100000, "9", &seen);
        w->get_fit_panel()->findChild<QPushButton*>("bootstrap")->click();
        QVERIFY(w->get_fit_panel()->bootstrap_running());
        delete w;
        QCoreApplication::sendPostedEvents();
    }
};

VELK_TEST(Test_fit_bootstrap)
#include "test_fit_bootstrap.moc"
