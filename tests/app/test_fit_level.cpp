// The level of the fit's test and intervals: kept in the settings (what is
// not one of the offered levels costs the default, 5 %), chosen in any
// window's fit panel, and read by every window's status bar and panel at
// once.
#include "fit_view_fixtures.h"
#include "velk_test.h"

#include "app/fit_panel.h"
#include "app/fit_panel_level.h"
#include "app/fit_summary_label.h"
#include "app/settings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

using namespace app_test;
using namespace fit_view_test;

namespace {

// The settings file holding text as it is.
void write_settings(const QByteArray& text)
{
    QDir().mkpath(QFileInfo(settings_file_path()).path());
    QFile f(settings_file_path());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Eight points of an ellipse with axes 1 and 0.45, turned by 30°: r = 0.2025,
// W = 4r/(1 + r)² = 0.5602, p = W³ = 0.176 (worked out on its own), so the
// direction is determined at no offered level; with axes 1 and 0.25,
// p = 0.0109: determined at 5 % and 10 %, not at 1 %.
QList<QPointF> ellipse(double across)
{
    QList<QPointF> points;
    const double turn = 30 * 3.14159265358979323846 / 180;
    for (int i = 0; i < 8; ++i) {
        const double t = i * 3.14159265358979323846 / 4;
        const double u = std::cos(t), v = across * std::sin(t);
        points.append({u * std::cos(turn) - v * std::sin(turn), u * std::sin(turn) + v * std::cos(turn)});
    }
    return points;
}

} // namespace

class Test_fit_level : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset_shared_state();
        forget_the_level();
    }
    void cleanup() { forget_the_level(); }

    // Only the text of an offered level is read back; anything else is the
    // default, and keeping a level not offered keeps nothing.
    void kept_level_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<double>("alpha");
        QTest::newRow("nothing kept") << QByteArray() << 0.05;
        QTest::newRow("1 %") << QByteArray("[fit]\nalpha=0.01\n") << 0.01;
        QTest::newRow("10 %") << QByteArray("[fit]\nalpha=0.1\n") << 0.1;
        QTest::newRow("5 %") << QByteArray("[fit]\nalpha=0.05\n") << 0.05;
        QTest::newRow("not offered") << QByteArray("[fit]\nalpha=0.2\n") << 0.05;
        QTest::newRow("near an offered one") << QByteArray("[fit]\nalpha=0.010000001\n") << 0.05;
        QTest::newRow("trailing zero") << QByteArray("[fit]\nalpha=0.10\n") << 0.05;
        QTest::newRow("decimal comma") << QByteArray("[fit]\nalpha=\"0,01\"\n") << 0.05;
        QTest::newRow("percent") << QByteArray("[fit]\nalpha=1 %\n") << 0.05;
        QTest::newRow("zero") << QByteArray("[fit]\nalpha=0\n") << 0.05;
        QTest::newRow("one") << QByteArray("[fit]\nalpha=1\n") << 0.05;
        QTest::newRow("NaN") << QByteArray("[fit]\nalpha=nan\n") << 0.05;
        QTest::newRow("a list") << QByteArray("[fit]\nalpha=0.01, 0.1\n") << 0.05;
        QTest::newRow("bytes") << QByteArray("[fit]\nalpha=@ByteArray(0.01)\n") << 0.05;
        QTest::newRow("empty") << QByteArray("[fit]\nalpha=\n") << 0.05;
    }

    void kept_level()
    {
        QFETCH(QByteArray, file);
        QFETCH(double, alpha);
        if (!file.isEmpty())
            write_settings(file);
        QCOMPARE(kept_fit_alpha(), alpha);
        Fit_level::instance().reload();
        QCOMPARE(Fit_level::instance().alpha(), alpha);
    }

    void keeping_a_level()
    {
        keep_fit_alpha(0.1);
        QCOMPARE(kept_fit_alpha(), 0.1);
        keep_fit_alpha(0.2);
        keep_fit_alpha(std::nan(""));
        QCOMPARE(kept_fit_alpha(), 0.1);
        QSignalSpy changed(&Fit_level::instance(), &Fit_level::changed);
        Fit_level::instance().set_alpha(0.3);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(Fit_level::instance().alpha(), 0.05);
        Fit_level::instance().set_alpha(0.01);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(kept_fit_alpha(), 0.01);
    }

    // A level chosen in one window's panel changes both windows' status
    // bars and panels at once (the points stay, nothing redraws), and
    // comes back at the next start.
    void choosing_a_level_changes_every_window()
    {
        MyWindow a(500, 500);
        MyWindow b(500, 500);
        show_and_settle(a);
        show_and_settle(b);
        set_points(a, ellipse(0.25));
        QTRY_COMPARE(b.get_seen_change_count(), change_count);
        for (MyWindow* w : {&a, &b}) {
            QVERIFY2(w->get_fit_summary()->text().contains("(95 % "), qPrintable(w->get_fit_summary()->text()));
            QVERIFY(w->get_fit_panel()->text().contains("Angle interval (95 %): "));
        }
        auto* level = a.get_fit_panel()->findChild<QComboBox*>("level");
        QVERIFY(level);
        QCOMPARE(level->currentData().toDouble(), 0.05);
        QCOMPARE(level->count(), 3);

        // At 1 % the test no longer rejects: no interval anywhere.
        level->setCurrentIndex(level->findData(0.01));
        emit level->activated(level->currentIndex());
        for (MyWindow* w : {&a, &b}) {
            QVERIFY2(w->get_fit_summary()->text().contains("no preferred direction (p = 0.011)"),
                     qPrintable(w->get_fit_summary()->text()));
            QVERIFY(w->get_fit_panel()->text().contains("Angle interval (99 %): any"));
            QCOMPARE(w->get_fit_panel()->findChild<QComboBox*>("level")->currentData().toDouble(), 0.01);
        }
        // At 10 %: an interval at 90 %.
        auto* other = b.get_fit_panel()->findChild<QComboBox*>("level");
        other->setCurrentIndex(other->findData(0.10));
        emit other->activated(other->currentIndex());
        for (MyWindow* w : {&a, &b}) {
            QVERIFY2(w->get_fit_summary()->text().contains("(90 % "), qPrintable(w->get_fit_summary()->text()));
            QVERIFY(w->get_fit_panel()->text().contains("Angle interval (90 %): "));
        }
        QCOMPARE(kept_fit_alpha(), 0.10);
        MyWindow c(500, 500);
        QCOMPARE(c.get_fit_panel()->findChild<QComboBox*>("level")->currentData().toDouble(), 0.10);
    }

    // A cloud round enough for no offered level: no interval at any.
    void round_at_every_level()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_points(w, ellipse(0.45));
        for (double alpha : fit_alphas) {
            Fit_level::instance().set_alpha(alpha);
            QVERIFY2(w.get_fit_summary()->text().contains("no preferred direction (p = 0.18)"),
                     qPrintable(w.get_fit_summary()->text()));
        }
    }

    // The panel's width stays as it is whatever the level: its labels'
    // column fits the labels of every level.
    void panel_width_stays_at_every_level()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        view_entry(w, "&Fit Panel")->trigger();
        set_points(w, ellipse(0.25));
        QCoreApplication::processEvents();
        const int width = w.get_fit_panel()->width();
        for (double alpha : {0.01, 0.10, 0.05}) {
            Fit_level::instance().set_alpha(alpha);
            QCoreApplication::processEvents();
            if (QLayout* l = w.layout())
                l->activate();
            QCOMPARE(w.get_fit_panel()->width(), width);
        }
    }
};

VELK_TEST(Test_fit_level)
#include "test_fit_level.moc"
