// The cache of what is derived from the point store follows every step in
// place and is never wrong: after each step of a sequence of edits, its copy
// is the store point for point and its numbers are, to the bit, those of a
// fit of the store itself; the copy is made anew from the list only where a
// step replaced everything, the code changed the list behind the steps'
// back, or the store crossed the size from which it is copied.
#include "app_fixture.h"
#include "fit_values.h"
#include "velk_test.h"

#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <list>
#include <vector>

using namespace app_test;

namespace {

// Small, so that the sequences cross it.
constexpr std::size_t copy_from = 8;

// A point of the k-th edit: spread out and never on one line.
Point point_of(int k) { return Point(std::sin(k * 0.77) * 0.9 + k * 1e-3, std::cos(k * 1.31) * 0.4); }

Point_list points_of(int from, int count)
{
    Point_list out;
    for (int k = from; k < from + count; ++k)
        out.push_back(point_of(k));
    return out;
}

} // namespace

class Test_store_cache : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset_shared_state();
        Store_cache::shared().set_copy_from(copy_from);
    }

    void cleanup()
    {
        Store_cache::shared().set_copy_from(Store_cache::default_copy_from);
        reset_shared_state();
    }

    void follows_every_step_data()
    {
        // The edits, one letter each, an index after d and m (f the first
        // point, l the last, c the middle): a append one point, A three,
        // d delete, m move, g a drag of three moves, u undo, r redo,
        // R replace by n + 1 points, N "New", x the last point changed
        // behind the steps' back (and nothing read before the next step).
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("edits");
        QTest::newRow("appends across the size of the copy") << 5 << "aaaaaaauuuuuurrrr";
        QTest::newRow("several at once across it") << 6 << "AAuurrAuA";
        QTest::newRow("deletes across it") << 10 << "dldfdcdcdcuuuuurrr";
        QTest::newRow("moves at either end and the middle") << 9 << "mfmlmcuuurrmf";
        QTest::newRow("drags and their undo") << 9 << "gcgfurglu";
        QTest::newRow("delete and undo of the first and last") << 8 << "dfudlumfdl";
        QTest::newRow("replace and back") << 9 << "RaudcRuuurrr";
        QTest::newRow("new and its undo") << 12 << "NuaNuu";
        QTest::newRow("behind the steps' back") << 9 << "xaxdcxmcxmlxdlxu";
        QTest::newRow("interleaved below the size") << 3 << "amcdfgcauuruA";
        QTest::newRow("interleaved at the size") << 8 << "dcadlmcAuuurdfgluuraAdc";
        QTest::newRow("interleaved well above it") << 40 << "AdcmfgcaudlRuurdfAuxmlu";
    }

    void follows_every_step()
    {
        QFETCH(int, start);
        QFETCH(QString, edits);
        Store_cache& cache = Store_cache::shared();
        point_edit::add_points(points_of(1000, start), QStringLiteral("start"));
        point_edit::forget_steps();
        check_against_the_store("start");
        // What each step on the stack did, to know which ones copy anew.
        std::vector<QChar> done;
        std::size_t at = 0;
        int k = 0;
        bool behind = false;
        for (int i = 0; i < edits.size(); ++i) {
            const QChar e = edits[i];
            const std::size_t n = point_store.size();
            const std::size_t copies = cache.copies();
            const std::size_t rewrites = cache.rewrites();
            const Point_list was = point_store;
            auto index = [&]() -> std::size_t {
                const QChar where = edits[++i];
                return where == 'f' ? 0 : where == 'l' ? n - 1 : n / 2;
            };
            QChar kind = e;
            bool pushed = true;
            switch (e.toLatin1()) {
            case 'a':
                point_edit::add_point(point_of(++k));
                break;
            case 'A':
                point_edit::add_points(points_of(k += 3, 3), QStringLiteral("three"));
                break;
            case 'd':
                QVERIFY(point_edit::delete_point(index()));
                break;
            case 'm':
                QVERIFY(point_edit::move_point(index(), point_of(++k)));
                break;
            case 'g': {
                const std::size_t j = index();
                const int drag = point_edit::new_drag();
                for (int step = 0; step < 3; ++step)
                    QVERIFY(point_edit::move_point(j, point_of(++k), drag));
                break;
            }
            case 'R':
                QVERIFY(point_edit::replace_points(points_of(k += 100, int(n) + 1), QStringLiteral("Open Points")));
                break;
            case 'N':
                QVERIFY(point_edit::replace_points({}, point_edit::new_name));
                break;
            case 'u':
                QVERIFY(point_undo_stack().canUndo());
                point_undo_stack().undo();
                kind = done[--at];
                pushed = false;
                break;
            case 'r':
                QVERIFY(point_undo_stack().canRedo());
                point_undo_stack().redo();
                kind = done[at++];
                pushed = false;
                break;
            case 'x':
                QVERIFY(n > 0);
                point_store.back() = point_of(++k);
                behind = true;
                continue;
            default:
                QFAIL("no such edit");
            }
            if (pushed) {
                done.resize(at);
                done.push_back(kind);
                ++at;
            }
            const bool behind_before = behind;
            const QString step = edits.left(i + 1);
            check_against_the_store(step);
            if (QTest::currentTestFailed())
                return;
            // In place, unless everything changed or the copy began here.
            const bool anew = kind == 'R' || kind == 'N' || behind || n < copy_from;
            behind = false;
            if (!anew)
                QVERIFY2(cache.copies() == copies, qPrintable(step + ": the copy was made anew"));
            // Points appended at the end (an undone delete of the last
            // point among them) leave the copy's first points as they
            // were; every other change is counted as touching them.
            const bool appended = point_store.size() > n && !behind_before
                                  && std::equal(was.begin(), was.end(), point_store.begin(),
                                                [](const Point& p, const Point& q) { return p.identical(q); });
            if (appended && n >= copy_from)
                QVERIFY2(cache.rewrites() == rewrites, qPrintable(step + ": an append counted as a rewrite"));
            else if (!appended)
                QVERIFY2(cache.rewrites() != rewrites, qPrintable(step + ": a change not counted as a rewrite"));
        }
    }

    // A move of a point of a large store neither copies it again nor walks
    // the list for the point while a drag goes on; the drag's undo puts the
    // point back.
    void a_drag_moves_one_point()
    {
        point_edit::add_points(points_of(0, 100), QStringLiteral("start"));
        Store_cache& cache = Store_cache::shared();
        const std::vector<double> before = values(cache.statistics());
        const std::size_t copies = cache.copies();
        const int drag = point_edit::new_drag();
        for (int step = 0; step < 20; ++step) {
            QVERIFY(point_edit::move_point(60, Point(step * 0.01, 0.5), drag));
            check_against_the_store(QString::number(step));
        }
        QCOMPARE(std::next(point_store.begin(), 60)->x(), 0.19);
        QCOMPARE(cache.copies(), copies);
        point_undo_stack().undo();
        check_against_the_store("undo");
        QVERIFY(same_bits(values(cache.statistics()), before));
    }

    // A large store is copied by two walks of the list, one from each end,
    // into memory backed before it is written: every point in its place,
    // for odd and even sizes, a copy made anew larger and smaller.
    void a_large_store_is_copied_from_both_ends_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("just below both walks") << QList<int>{65535};
        QTest::newRow("both walks, odd and even") << QList<int>{65536, 65537, 200001};
        QTest::newRow("memory backed first, then smaller") << QList<int>{1100001, 1100000, 70000};
    }

    void a_large_store_is_copied_from_both_ends()
    {
        QFETCH(QList<int>, sizes);
        for (const int n : sizes) {
            point_edit::replace_points(points_of(n, n), QStringLiteral("replace"));
            check_against_the_store(QString::number(n));
        }
    }

    // Points appended to a store past the fit's sample of its first points
    // continue the last fit's sums, to the same bits as a fresh fit; any
    // other change, or appends that take the fit another way (its centre
    // far off), fit the copy anew. Round, long and nearly straight clouds:
    // the last read the copy again for the distances from the line.
    void appends_continue_the_fit_data()
    {
        QTest::addColumn<double>("across");
        QTest::newRow("round") << 1.0;
        QTest::newRow("long") << 0.05;
        QTest::newRow("nearly straight") << 1e-9;
    }

    void appends_continue_the_fit()
    {
        QFETCH(double, across);
        const auto cloud = [across](int from, int count, double shift) {
            Point_list out;
            for (int k = from; k < from + count; ++k)
                out.push_back(Point(shift + std::sin(k * 0.77) + k * 1e-4, shift + across * std::cos(k * 1.31)));
            return out;
        };
        Store_cache& cache = Store_cache::shared();
        point_edit::add_points(cloud(0, 3000, 0), QStringLiteral("start"));
        check_against_the_store("start");
        std::size_t appended = cache.appended_fits();
        const auto step = [&](const QString& what, bool continued) {
            check_against_the_store(what);
            QVERIFY2(cache.appended_fits() == appended + (continued ? 1 : 0),
                     qPrintable(what + (continued ? ": fitted anew" : ": continued")));
            appended = cache.appended_fits();
        };
        for (int i = 0; i < 4; ++i) {
            point_edit::add_point(cloud(5000 + i, 1, 0).front());
            step(QStringLiteral("click %1").arg(i), true);
        }
        point_edit::add_points(cloud(6000, 50, 0), QStringLiteral("paste"));
        step(QStringLiteral("paste"), true);
        point_undo_stack().undo();
        step(QStringLiteral("undo of the paste"), false);
        point_undo_stack().redo();
        step(QStringLiteral("its redo"), true);
        QVERIFY(point_edit::move_point(10, Point(0.5, 0.5)));
        step(QStringLiteral("a move"), false);
        point_edit::add_point(Point(0.25, 0.0));
        step(QStringLiteral("a click after the move"), true);
        // Far more points far off: the sums about the first points' centre
        // would cancel, so the fit reads the copy again.
        point_edit::add_points(cloud(7000, 9000, 1e6), QStringLiteral("far"));
        step(QStringLiteral("far points"), false);
        point_edit::add_point(Point(1e6, 1e6));
        check_against_the_store(QStringLiteral("a click after the far points"));
    }

private:
    // The cache's copy and numbers against a fresh copy and fit of the store.
    void check_against_the_store(const QString& step)
    {
        Store_cache& cache = Store_cache::shared();
        const std::vector<Plain_point>* copy = cache.points();
        const std::size_t n = point_store.size();
        if (n >= copy_from) {
            QVERIFY2(copy, qPrintable(step + ": no copy"));
            QVERIFY2(copy->size() == n, qPrintable(step + ": the copy's size"));
            std::size_t i = 0;
            for (const Point& p : point_store) {
                const Plain_point& c = (*copy)[i];
                const double x = p.x(), y = p.y();
                QVERIFY2(std::memcmp(&c.px, &x, sizeof x) == 0 && std::memcmp(&c.py, &y, sizeof y) == 0,
                         qPrintable(QStringLiteral("%1: point %2 of the copy").arg(step).arg(i)));
                ++i;
            }
        } else {
            QVERIFY2(!copy, qPrintable(step + ": a copy below the size"));
        }
        const Fit_stats fresh = VELK::fit_statistics_2(point_store.begin(), point_store.end());
        QVERIFY2(same_bits(values(cache.statistics()), values(fresh)), qPrintable(step + ": the numbers"));
    }
};

VELK_TEST(Test_store_cache)
#include "test_store_cache.moc"
