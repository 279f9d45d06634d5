// The parts of leaving points out that need no window: the pixels a
// rectangle or an outline takes, and the fit's texts of "n = 180 of 200".
#include "velk_test.h"

#include "app/fit_summary.h"
#include "app/point_tools_exclude.h"

#include <QLocale>
#include <QPolygon>
#include <QRect>
#include <QtTest>

// Checks two window-free parts on plain values: the wording of the fitted count, and which pixels
// a selection holds. The count test runs once for each row of its data function and passes the
// same numbers to the status text and the panel's first row. The selection test builds rectangles
// and outlines from pixel corners and probes single pixels inside, on and outside them.
class Test_exclude_parts : public QObject {
    Q_OBJECT

private slots:
    void summary_counts_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("all");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("points");
        QTest::newRow("none left out") << 180 << 180 << "n = 180 "
                                       << "180";
        // A total of 0 stands for no total given, so the text is the plain count and not "180 of
        // 0".
        QTest::newRow("not told") << 180 << 0 << "n = 180 "
                                  << "180";
        QTest::newRow("20 left out") << 180 << 200 << "n = 180 of 200 "
                                     << "180 of 200";
        QTest::newRow("one fitted") << 1 << 5 << "n = 1 of 5: no line"
                                    << "1 of 5";
        // The four-digit total shows that the German locale puts no grouping dot in it: 1200, not
        // 1.200.
        QTest::newRow("all left out") << 0 << 1200 << "n = 0 of 1200: no line"
                                      << "0 of 1200";
    }

    void summary_counts()
    {
        QFETCH(int, n);
        QFETCH(int, all);
        QFETCH(QString, summary);
        QFETCH(QString, points);
        Fit_stats s;
        s.n = std::size_t(n);
        // These values are the same in every row, so "no line" can come only from n being below 2.
        s.l1 = 1;
        s.l2 = 0.5;
        s.quality = 0.5;
        const QLocale german(QLocale::German);
        // Only the start is compared; the space ending "n = 180 " keeps "n = 180 of 180" from
        // passing.
        QVERIFY2(fit_summary_text(s, german, 0.05, std::size_t(all)).startsWith(summary),
                 qPrintable(fit_summary_text(s, german, 0.05, std::size_t(all))));
        Fit_readout readout;
        readout.all_points = std::size_t(all);
        QCOMPARE(fit_panel_rows(s, readout, german).value(0).value, points);
    }

    // The pixel selections on their own: the rectangle's edges belong to it;
    // the outline's notch does not; far outside its bounds nothing does.
    void pixel_selection()
    {
        // The corners come bottom right first, so the selection has to put them in order itself.
        const Pixel_selection r = Pixel_selection::rectangle(QPoint(10, 20), QPoint(4, 2));
        QVERIFY(r.contains(QPoint(4, 2)) && r.contains(QPoint(10, 20)) && r.contains(QPoint(7, 11)));
        QVERIFY(!r.contains(QPoint(11, 20)) && !r.contains(QPoint(3, 10)));
        // A U with arms at x 0 to 10 and 20 to 30, joined below y = 20; (15, 10) lies in the
        // notch.
        const QPolygon u({{0, 0}, {0, 30}, {30, 30}, {30, 0}, {20, 0}, {20, 20}, {10, 20}, {10, 0}});
        const Pixel_selection s = Pixel_selection::outline(u, QRect(0, 0, 100, 100));
        QVERIFY(s.contains(QPoint(5, 5)) && s.contains(QPoint(25, 5)) && s.contains(QPoint(15, 25)));
        QVERIFY(!s.contains(QPoint(15, 10)));
        QVERIFY(s.contains(QPoint(0, 0)) && s.contains(QPoint(30, 30)));
        QVERIFY(!s.contains(QPoint(40, 5)) && !s.contains(QPoint(-1, 5)));
        // The bounds end at pixel 14 both ways, so (15, 25), inside the U, is cut off.
        const Pixel_selection clipped = Pixel_selection::outline(u, QRect(0, 0, 15, 15));
        QVERIFY(clipped.contains(QPoint(5, 5)) && !clipped.contains(QPoint(15, 25)));
        const Pixel_selection outside = Pixel_selection::outline(u, QRect(200, 200, 10, 10));
        QVERIFY(!outside.contains(QPoint(5, 5)));
        // Round a square twice, and a figure of eight: what they go round is
        // inside.
        const QPolygon twice({{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}, {20, 0}, {20, 20}, {0, 20}});
        // The centre is circled twice; an even-odd rule would call it outside.
        QVERIFY(Pixel_selection::outline(twice, QRect(0, 0, 100, 100)).contains(QPoint(10, 10)));
        // The edges cross at (10, 10), leaving a left and a right lobe wound in opposite
        // directions, so either direction has to count as inside.
        const QPolygon eight({{0, 0}, {20, 20}, {20, 0}, {0, 20}});
        const Pixel_selection lobes = Pixel_selection::outline(eight, QRect(0, 0, 100, 100));
        QVERIFY(lobes.contains(QPoint(3, 10)) && lobes.contains(QPoint(17, 10)));
        QVERIFY(!lobes.contains(QPoint(10, 3)) && !lobes.contains(QPoint(10, 17)));
    }
};

VELK_TEST(Test_exclude_parts)
#include "test_exclude_parts.moc"
