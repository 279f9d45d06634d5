// The points' extras and the points left out of the fit follow every step:
// after each step of a sequence of edits, and of its undo and redo, the
// store, the extras and the excluded points are those of a plain model (every
// row of the data in its order, with a flag for the excluded ones), and the
// shared fit is a fresh fit of the included points, weighted where a weight
// is not 1 and to the bit today's where every weight is 1.
#include "app_fixture.h"
#include "fit_values.h"
#include "velk_test.h"

#include "app/point_extras.h"
#include "point_data_model.h"
#include "kernel/fit_from_moments.h"
#include "kernel/moments_batch.h"

#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <string>
#include <vector>

using namespace app_test;
using namespace point_data_model;

namespace {

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same(const Point_extra& a, const Point_extra& b)
{
    return same(a.weight, b.weight) && same(a.sx, b.sx) && same(a.sy, b.sy) && a.row == b.row;
}

// The weighted fit of the model's included points worked out plainly, in
// long double and two passes: a weight w counts as w points.
struct Weighted {
    long double w = 0, cx = 0, cy = 0, xx = 0, xy = 0, yy = 0;
};

Weighted weighted_fit(const Model& m)
{
    Weighted f;
    for (const Row& r : m)
        if (!r.excluded) {
            f.w += r.extra.weight;
            f.cx += r.extra.weight * (long double)r.x;
            f.cy += r.extra.weight * (long double)r.y;
        }
    f.cx /= f.w;
    f.cy /= f.w;
    for (const Row& r : m)
        if (!r.excluded) {
            const long double dx = r.x - f.cx, dy = r.y - f.cy;
            f.xx += r.extra.weight * dx * dx;
            f.xy += r.extra.weight * dx * dy;
            f.yy += r.extra.weight * dy * dy;
        }
    f.xx /= f.w;
    f.xy /= f.w;
    f.yy /= f.w;
    return f;
}

bool close(double a, long double b) { return std::abs((long double)a - b) <= 1e-12L * (1 + std::abs(b)); }

} // namespace

class Test_point_extras : public QObject {
    Q_OBJECT

    const std::size_t first_budget = point_edit::history_budget();

    void reset()
    {
        reset_shared_state();
        point_extras.clear();
        excluded_points.clear();
        point_source.reset();
    }

    // The store, the extras, the excluded points and the fit are the model's.
    void check(const Model& m, const QString& step)
    {
        const auto fail = [&](const char* what) { QFAIL(qPrintable(step + ": " + what)); };
        std::size_t included = 0;
        auto p = point_store.cbegin();
        auto e = excluded_points.cbegin();
        bool plain = true;
        for (const Row& r : m) {
            if (r.excluded) {
                if (e == excluded_points.cend())
                    return fail("an excluded point is missing");
                if (!same(e->p.x(), r.x) || !same(e->p.y(), r.y) || !same(e->extra, r.extra))
                    return fail("an excluded point is not the model's");
                if (e->before != included)
                    return fail("an excluded point stands at the wrong place");
                ++e;
                continue;
            }
            if (p == point_store.cend())
                return fail("a point of the store is missing");
            if (!same(p->x(), r.x) || !same(p->y(), r.y))
                return fail("a point of the store is not the model's");
            if (point_extras.empty() ? !r.extra.plain() : !same(point_extras[included], r.extra))
                return fail("a point's extras are not the model's");
            plain = plain && r.extra.weight == 1;
            ++p;
            ++included;
        }
        if (p != point_store.cend() || e != excluded_points.cend())
            return fail("more points than the model's");
        if (!point_extras.empty() && point_extras.size() != point_store.size())
            return fail("the extras are not one per point");
        if (all_points_count() != m.size())
            return fail("all_points_count is not the model's");

        // The data's order as Save walks it.
        std::size_t i = 0;
        bool in_order = true;
        for_each_data_point([&](const Point& q, const Point_extra& x, bool excluded) {
            in_order = in_order && i < m.size() && same(q.x(), m[i].x) && same(q.y(), m[i].y) && same(x, m[i].extra)
                       && excluded == m[i].excluded;
            ++i;
        });
        if (!in_order || i != m.size())
            return fail("for_each_data_point does not walk the model's rows");

        // The fit: today's to the bit with every weight 1, else weighted.
        const Fit_stats& f = Store_cache::shared().statistics();
        if (plain) {
            const Point_list fresh(point_store.begin(), point_store.end());
            if (!same_bits(values(f), values(VELK::fit_statistics_2(fresh.begin(), fresh.end()))))
                return fail("the fit with weights 1 is not today's to the bit");
            return;
        }
        // Continued over appended points or not, the sums of the included
        // points in their order.
        // Blocks of sum_block() points summed a batch at a time, merged in
        // order.
        const std::size_t block = Store_cache::shared().sum_block();
        VELK::Moments_2 sums;
        VELK::Moments_2_batch part;
        std::size_t in_part = 0;
        for (const Row& r : m) {
            if (r.excluded)
                continue;
            part.add(r.x, r.y, r.extra.weight);
            if (++in_part == block) {
                sums.merge(part.sums());
                part.clear();
                in_part = 0;
            }
        }
        sums.merge(part.sums());
        const Fit_stats fresh = VELK::fit_statistics_from_moments<Rep>(sums);
        if (!same_bits(values(f), values(fresh)))
            return fail("the weighted fit is not the fit of the included points' sums");
        const Weighted w = weighted_fit(m);
        if (!close(f.centroid.x(), w.cx) || !close(f.centroid.y(), w.cy) || !close(f.xx, w.xx) || !close(f.xy, w.xy)
            || !close(f.yy, w.yy))
            return fail("the weighted fit is not the points' weighted fit");
    }

private slots:
    void init()
    {
        reset();
        point_edit::set_history_budget(first_budget);
    }

    void cleanup()
    {
        Store_cache::shared().set_copy_from(Store_cache::default_copy_from);
        Store_cache::shared().set_sum_block(Store_cache::default_sum_block);
        point_edit::set_history_budget(first_budget);
        reset();
    }

    void every_step_keeps_the_points_data()
    {
        // Steps apart by blanks: open (weighted file) or open1 (every weight
        // 1), click, paste (weighted, with excluded points), heavy (one point
        // of weight 2), outs (two excluded points alone), plain (three points
        // without extras), dN delete the N-th included point, mN move it, gN
        // drag it, x.A.B exclude included points, i.A.B include excluded
        // ones, new, undo (all steps back, one by one) and redo (all forward).
        // Each sequence runs on a store too small to be copied and on a
        // copied one, with the weighted sums in blocks of two and three.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("copy_from");
        QTest::addColumn<int>("sum_block");
        const auto row = [](const char* name, const char* steps) {
            const int list = int(Store_cache::default_copy_from);
            const int block = int(Store_cache::default_sum_block);
            QTest::newRow(name) << QString::fromLatin1(steps) << list << block;
            QTest::newRow(qPrintable(QStringLiteral("%1, copied").arg(QLatin1String(name))))
                << QString::fromLatin1(steps) << 2 << 3;
            QTest::newRow(qPrintable(QStringLiteral("%1, blocks of 2").arg(QLatin1String(name))))
                << QString::fromLatin1(steps) << list << 2;
        };
        row("open, undo, redo", "open undo redo");
        row("delete between excluded points", "open d1 d0 undo redo");
        row("delete the last included point", "open d4 d3 undo redo");
        row("click and paste after excluded points", "open click paste click undo redo");
        row("move keeps the extras", "open m2 m2 m0 undo redo");
        row("drags", "open g4 g0 click g5 undo redo");
        row("exclude scattered", "open x.0.2.4 undo redo");
        row("exclude one and bring it back", "open x.3 i.3 x.0 i.0 undo redo");
        row("include scattered", "open i.0.2.5 i.0 undo redo");
        row("exclude everything", "open x.0.1.2.3.4 click d0 undo redo");
        row("include everything", "open i.0.1.2.3.4 undo redo");
        row("the table's sequence", "open click d1 m2 x.0.3.4 i.1 paste d2 x.1 i.0.2 undo redo");
        row("every weight 1", "open1 click d1 x.0.2 i.1 m1 undo redo");
        row("a weight after weights 1", "open1 click heavy click undo redo");
        row("a weight brought back last", "open1 heavy x.5 i.5 undo redo");
        row("plain points beside extras", "open plain d0 x.5.6 undo redo");
        row("extras beside plain points", "plain click paste d1 x.0.3 i.0 undo redo");
        row("new and back", "open x.1 new click undo redo");
        row("open over an open", "open x.0 open1 i.0 undo redo");
        row("excluded points alone", "outs i.1 open outs click outs d5 i.6.7 undo redo");
        // Long seeded sequences, with undo and redo of everything between.
        for (unsigned seed = 1; seed <= 4; ++seed) {
            const std::string steps = random_steps(seed);
            const std::string name = "seeded " + std::to_string(seed);
            row(name.c_str(), steps.c_str());
        }
    }

    void every_step_keeps_the_points()
    {
        QFETCH(QString, steps);
        QFETCH(int, copy_from);
        QFETCH(int, sum_block);
        Store_cache::shared().set_copy_from(std::size_t(copy_from));
        Store_cache::shared().set_sum_block(std::size_t(sum_block));
        QUndoStack& stack = point_undo_stack();
        Model m;
        // The model after each step the stack holds: states[stack.index()].
        std::vector<Model> states{m};
        check(m, QStringLiteral("start"));
        QString done;
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            done += step + QLatin1Char(' ');
            if (step == QLatin1String("undo") || step == QLatin1String("redo")) {
                const bool undo = step == QLatin1String("undo");
                while (undo ? stack.canUndo() : stack.canRedo()) {
                    const std::int32_t count = change_count;
                    undo ? stack.undo() : stack.redo();
                    const QString at = done + QString::number(stack.index());
                    QVERIFY2(change_count == count + 1, qPrintable(at + ": the change count did not move by one"));
                    check(states[std::size_t(stack.index())], at);
                    if (QTest::currentTestFailed())
                        return;
                }
                continue;
            }
            const std::int32_t count = change_count;
            const int index = stack.index();
            int changes = 1; // a drag's moves are one step, each a change
            const QString number = step.mid(1);
            if (step == QLatin1String("open") || step == QLatin1String("open1")) {
                m = file_rows(step == QLatin1String("open"));
                QVERIFY(point_edit::replace_points(data_of(m), QStringLiteral("Open Points"), QStringLiteral("f")));
            } else if (step == QLatin1String("click")) {
                const Row r{-1.5 + double(m.size()), 7, Point_extra(), false};
                m.push_back(r);
                point_edit::add_point(Point(r.x, r.y));
            } else if (step == QLatin1String("paste")) {
                const Model p = pasted_rows();
                for (Row r : p) {
                    r.extra.row = no_row; // rows of another file are not kept
                    m.push_back(r);
                }
                QVERIFY(point_edit::add_points(data_of(p), QStringLiteral("Paste Points")));
            } else if (step == QLatin1String("outs")) {
                Model p = pasted_rows();
                p.erase(std::remove_if(p.begin(), p.end(), [](const Row& r) { return !r.excluded; }), p.end());
                for (Row& r : p) {
                    r.extra.row = no_row;
                    m.push_back(r);
                }
                QVERIFY(point_edit::add_points(data_of(p), QStringLiteral("Paste Points")));
            } else if (step == QLatin1String("heavy")) {
                m.push_back({3, -4, extra_of(2), false});
                QVERIFY(point_edit::add_points(data_of({m.back()}), QStringLiteral("Paste Points")));
            } else if (step == QLatin1String("plain")) {
                Point_list three;
                for (int i = 0; i < 3; ++i) {
                    m.push_back({double(i), -double(i * i), Point_extra(), false});
                    three.push_back(Point(m.back().x, m.back().y));
                }
                QVERIFY(point_edit::add_points(std::move(three), QStringLiteral("Paste Points")));
            } else if (step == QLatin1String("new")) {
                m.clear();
                QVERIFY(point_edit::replace_points({}, point_edit::new_name));
            } else if (step.startsWith(QLatin1Char('d'))) {
                const std::size_t k = number.toULongLong();
                m.erase(m.begin() + std::ptrdiff_t(row_of(m, k, false)));
                QVERIFY(point_edit::delete_point(k));
            } else if (step.startsWith(QLatin1Char('g'))) {
                const std::size_t k = number.toULongLong();
                Row& r = m[row_of(m, k, false)];
                const int drag = point_edit::new_drag();
                changes = 3;
                for (int i = 0; i < 3; ++i) {
                    r.x -= 0.5;
                    r.y += 0.125 * i;
                    QVERIFY(point_edit::move_point(k, Point(r.x, r.y), drag));
                }
            } else if (step.startsWith(QLatin1Char('m'))) {
                const std::size_t k = number.toULongLong();
                Row& r = m[row_of(m, k, false)];
                r.x += 0.25;
                r.y -= 1.5;
                QVERIFY(point_edit::move_point(k, Point(r.x, r.y)));
            } else if (step.startsWith(QLatin1Char('x')) || step.startsWith(QLatin1Char('i'))) {
                const bool exclude = step.startsWith(QLatin1Char('x'));
                std::vector<std::size_t> places, rows;
                for (const QString& s : step.mid(2).split(QLatin1Char('.'))) {
                    places.push_back(s.toULongLong());
                    rows.push_back(row_of(m, places.back(), !exclude));
                }
                for (std::size_t r : rows)
                    m[r].excluded = exclude;
                QVERIFY(exclude ? point_edit::exclude_points(places) : point_edit::include_points(places));
                QCOMPARE(stack.undoText(), exclude ? point_edit::exclude_points_name : point_edit::include_points_name);
            } else {
                QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
            }
            QVERIFY2(stack.index() == index + 1, qPrintable(done + ": not one step"));
            QVERIFY2(change_count == count + changes, qPrintable(done + ": the change count did not move by one"));
            states.resize(std::size_t(index) + 1);
            states.push_back(m);
            check(m, done);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // A weight counts as that many points: a point of weight 3 fits as the
    // point three times, the angle's standard error included; weights of
    // 1 fit as no weights, to the bit.
    void weights_count_points_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<int>("copy_from");
        QTest::newRow("weight 3") << 3.0 << int(Store_cache::default_copy_from);
        QTest::newRow("weight 3, copied") << 3.0 << 2;
        QTest::newRow("weight 1") << 1.0 << int(Store_cache::default_copy_from);
        QTest::newRow("weight 1, copied") << 1.0 << 2;
    }

    void weights_count_points()
    {
        QFETCH(double, weight);
        QFETCH(int, copy_from);
        Store_cache::shared().set_copy_from(std::size_t(copy_from));
        Point_data d;
        Point_list repeated;
        for (int i = 0; i < 40; ++i) {
            const Point p(i * 0.5 + std::sin(i), 0.25 * i + std::cos(i * 1.7));
            const double w = i % 4 == 1 ? weight : 1;
            d.points.push_back(p);
            d.extras.push_back(extra_of(w, NAN, std::size_t(i)));
            for (int k = 0; k < int(w); ++k)
                repeated.push_back(p);
        }
        QVERIFY(point_edit::replace_points(std::move(d), QStringLiteral("Open Points")));
        const Fit_stats f = Store_cache::shared().statistics();
        const Fit_stats r = VELK::fit_statistics_2(repeated.begin(), repeated.end());
        QCOMPARE(f.n, std::size_t(40));
        if (weight == 1) {
            QVERIFY(same_bits(values(f), values(r)));
            return;
        }
        QVERIFY(std::abs(f.centroid.x() - r.centroid.x()) < 1e-13);
        QVERIFY(std::abs(f.centroid.y() - r.centroid.y()) < 1e-13);
        QVERIFY(std::abs(f.xx - r.xx) < 1e-12 && std::abs(f.xy - r.xy) < 1e-12 && std::abs(f.yy - r.yy) < 1e-12);
        QVERIFY(std::abs(f.angle_degrees - r.angle_degrees) < 1e-10);
        QVERIFY(f.angle_stderr_degrees && r.angle_stderr_degrees);
        QVERIFY(std::abs(*f.angle_stderr_degrees / *r.angle_stderr_degrees - 1) < 1e-12);
    }

    // Weights that are all 0, or that sum past the largest double, leave
    // nothing to fit: the fit of no points, not a centroid and a line of
    // NaN; a point of weight 1 added brings the fit back.
    void weights_that_leave_nothing_to_fit_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<int>("copy_from");
        QTest::newRow("all 0") << 0.0 << int(Store_cache::default_copy_from);
        QTest::newRow("all 0, copied") << 0.0 << 2;
        QTest::newRow("summing past the doubles") << 1e308 << int(Store_cache::default_copy_from);
        QTest::newRow("summing past the doubles, copied") << 1e308 << 2;
    }

    void weights_that_leave_nothing_to_fit()
    {
        QFETCH(double, weight);
        QFETCH(int, copy_from);
        Store_cache::shared().set_copy_from(std::size_t(copy_from));
        Point_data d;
        for (int i = 0; i < 4; ++i) {
            d.points.push_back(Point(i, 2 * i + (i % 2)));
            d.extras.push_back(extra_of(weight, NAN, std::size_t(i)));
        }
        QVERIFY(point_edit::replace_points(std::move(d), QStringLiteral("Open Points")));
        const Fit_stats f = Store_cache::shared().statistics();
        const Fit_stats none = VELK::fit_statistics_2(point_store.end(), point_store.end());
        QCOMPARE(f.n, none.n);
        const std::vector<double> got = values(f), want = values(none);
        for (std::size_t i = 0; i < got.size(); ++i)
            if (!(got[i] == want[i] || (std::isnan(got[i]) && std::isnan(want[i]))))
                QFAIL(qPrintable(QStringLiteral("value %1: %2, not %3").arg(i).arg(got[i]).arg(want[i])));
        if (weight == 0) {
            point_edit::add_point(Point(10, 3));
            const Fit_stats one = Store_cache::shared().statistics();
            QCOMPARE(one.n, std::size_t(5));
            QCOMPARE(one.centroid.x(), 10.0);
            QCOMPARE(one.centroid.y(), 3.0);
        }
    }

    // One point left out or brought back is followed in place by the
    // store's copy, as a delete is; more at once make the copy anew.
    void one_toggle_keeps_the_copy()
    {
        Store_cache& cache = Store_cache::shared();
        cache.set_copy_from(2);
        Model m = file_rows(true);
        QVERIFY(point_edit::replace_points(data_of(m), QStringLiteral("Open Points")));
        cache.statistics();
        const std::size_t copies = cache.copies();
        QVERIFY(point_edit::exclude_points({2}));
        m[row_of(m, 2, false)].excluded = true;
        check(m, QStringLiteral("left out"));
        QVERIFY(point_edit::include_points({0}));
        m[row_of(m, 0, true)].excluded = false;
        check(m, QStringLiteral("brought back"));
        point_undo_stack().undo();
        point_undo_stack().undo();
        check(file_rows(true), QStringLiteral("undone"));
        QCOMPARE(cache.copies(), copies);
        QVERIFY(point_edit::exclude_points({0, 3}));
        cache.statistics();
        QCOMPARE(cache.copies(), copies + 1);
    }

    // Places past the end and repeated ones are left out; with none left,
    // no step.
    void bad_places_make_no_step()
    {
        QVERIFY(point_edit::replace_points(data_of(file_rows(true)), QStringLiteral("Open Points")));
        const int index = point_undo_stack().index();
        QVERIFY(!point_edit::exclude_points({}));
        QVERIFY(!point_edit::exclude_points({5, 99}));
        QVERIFY(!point_edit::include_points({5, 6}));
        QCOMPARE(point_undo_stack().index(), index);
        QVERIFY(point_edit::exclude_points({4, 1, 4, 1000}));
        QCOMPARE(point_store.size(), std::size_t(3));
        QCOMPARE(excluded_points.size(), std::size_t(7));
        QVERIFY(point_edit::include_points({6, 6, 2, 7}));
        QCOMPARE(point_store.size(), std::size_t(5));
        QCOMPARE(point_undo_stack().index(), index + 2);
    }

    // Data out of step is made whole: extras one a point, excluded points
    // in order and within the points; extras that are all plain are none.
    void data_out_of_step_is_made_whole()
    {
        Point_data d;
        for (int i = 0; i < 4; ++i)
            d.points.push_back(Point(i, i));
        d.extras = {extra_of(2), extra_of(3)};
        d.excluded = {{Point(9, 9), extra_of(1), 7}, {Point(8, 8), extra_of(1), 1}, {Point(7, 7), extra_of(1), 1}};
        QVERIFY(point_edit::replace_points(std::move(d), QStringLiteral("Open Points")));
        QCOMPARE(point_extras.size(), std::size_t(4));
        QCOMPARE(point_extras[1].weight, 3.0);
        QVERIFY(point_extras[3].plain());
        QCOMPARE(excluded_points.size(), std::size_t(3));
        QCOMPARE(excluded_points[0].p.x(), 8.0);
        QCOMPARE(excluded_points[1].p.x(), 7.0);
        QCOMPARE(excluded_points[2].before, std::size_t(4));
        Point_data plain;
        plain.points.push_back(Point(1, 2));
        plain.extras.resize(1);
        QVERIFY(point_edit::replace_points(std::move(plain), QStringLiteral("Open Points")));
        QVERIFY(point_extras.empty());
    }

    // An exclusion is a change of the document: the points are no longer
    // as the file holds them until it is undone.
    void an_exclusion_is_a_change()
    {
        QVERIFY(point_edit::replace_points(data_of(file_rows(true)), QStringLiteral("Open Points"),
                                           QStringLiteral("f.csv")));
        QVERIFY(!point_edit::changed_since_saved());
        QVERIFY(point_edit::exclude_points({0}));
        QVERIFY(point_edit::changed_since_saved());
        point_undo_stack().undo();
        QVERIFY(!point_edit::changed_since_saved());
        QVERIFY(point_edit::include_points({0, 1}));
        QVERIFY(point_edit::changed_since_saved());
        point_edit::saved_as(QStringLiteral("f.csv"));
        QVERIFY(!point_edit::changed_since_saved());
        point_undo_stack().undo();
        QVERIFY(point_edit::changed_since_saved());
    }

    // The file opened comes and goes with its points.
    void the_source_follows_open_and_undo()
    {
        auto source = std::make_shared<Point_source>();
        source->text = "x,y\n1,2\n";
        Point_data d = data_of(file_rows(false));
        d.source = source;
        QVERIFY(point_edit::replace_points(std::move(d), QStringLiteral("Open Points")));
        QCOMPARE(point_source.get(), source.get());
        QVERIFY(point_edit::replace_points({}, point_edit::new_name));
        QVERIFY(!point_source);
        QVERIFY(excluded_points.empty() && point_extras.empty());
        point_undo_stack().undo();
        QCOMPARE(point_source.get(), source.get());
        point_undo_stack().undo();
        QVERIFY(!point_source);
        QVERIFY(all_points_count() == 0);
    }

    // A budget that holds a thousand points held by a step does not hold
    // them with their extras: the step that held them is dropped.
    void the_history_budget_counts_the_extras_data()
    {
        QTest::addColumn<bool>("extras");
        QTest::newRow("plain points are kept") << false;
        QTest::newRow("points with extras are dropped") << true;
    }

    void the_history_budget_counts_the_extras()
    {
        QFETCH(bool, extras);
        Point_data d;
        for (int i = 0; i < 1000; ++i) {
            d.points.push_back(Point(i, i % 7));
            if (extras)
                d.extras.push_back(extra_of(2, 0.5, std::size_t(i)));
        }
        QVERIFY(point_edit::replace_points(std::move(d), QStringLiteral("Open Points")));
        // What a thousand plain points held by a step take, and a little.
        point_edit::set_history_budget(1000 * 64 + 1000);
        QVERIFY(point_edit::replace_points({}, point_edit::new_name));
        QCOMPARE(point_edit::older_steps_dropped(), extras);
        QVERIFY(point_edit::history_bytes() <= point_edit::history_budget());
        QCOMPARE(point_undo_stack().canUndo(), !extras);
    }
};

VELK_TEST(Test_point_extras)
#include "test_point_extras.moc"
