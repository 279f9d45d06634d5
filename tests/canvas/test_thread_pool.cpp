// The drawing threads' pool: every part of a range, list, array or range of
// integers, is handed out once, to one thread, at its place, whatever the
// range's size and however often the pool runs; a job that throws ends its run on every thread before the
// exception goes on.
#include "velk_test.h"

#include <QProcess>
#include <QtTest>

#include "canvas/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Run with VELK_POOL_EXIT_CHECK set, this program starts the pool of the
// process and ends before any test runs; at the very end, after the pool's
// destructor, it says in its exit status whether the pool could still be
// found (3) or not (0). What is registered with atexit before the pool is
// made runs after the pool is gone.
const bool pool_exit_check = [] {
    if (!std::getenv("VELK_POOL_EXIT_CHECK"))
        return false;
    std::atexit([] { std::_Exit(VELK::Thread_pool::shared_if_started() ? 3 : 0); });
    VELK::Thread_pool::shared();
    std::exit(0);
}();

// A list's iterator whose step throws when it would step past element
// `fails_at`.
struct Failing_iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = const int&;

    std::list<int>::const_iterator it;
    int index = 0;
    int fails_at = -1;

    reference operator*() const { return *it; }
    Failing_iterator& operator++()
    {
        if (index == fails_at)
            throw std::runtime_error("the walk");
        ++it;
        ++index;
        return *this;
    }
    bool operator==(const Failing_iterator& o) const { return it == o.it; }
    bool operator!=(const Failing_iterator& o) const { return it != o.it; }
};

// The kinds of range for_parts splits: a list is walked, an array and a
// range of integers split at once.
enum Range_kind { list_range, array_range, index_range };

const char* kind_name(int kind)
{
    static const char* const names[] = {"list", "array", "indices"};
    return names[kind];
}

// What one for_parts over the elements 0 to length - 1 did: how often each
// element and each part came to a job, whether an element came at another
// place than its own or a part had another length than the one promised,
// and how often after() ran on each thread.
struct Visits {
    Visits(std::size_t length, std::size_t parts, int threads) : seen(length), parts_seen(parts), afters(threads) {}
    std::vector<std::atomic<int>> seen, parts_seen;
    std::vector<std::atomic<int>> afters;
    std::atomic<bool> misplaced{false}, wrong_length{false};
};

// Runs pool.for_parts over [first, beyond), said to hold `count`, in parts
// of `part`, into v; value(it) is the element at it, expected_length(k) the
// length promised for part k.
template <class Iterator, class Value, class Expected>
void visit_parts(VELK::Thread_pool& pool, Iterator first, Iterator beyond, std::size_t count, std::size_t part,
                 const Value& value, const Expected& expected_length, Visits& v)
{
    const std::size_t step = std::max<std::size_t>(part, 1); // a part of 0 is taken as 1
    pool.for_parts(
        first, beyond, count, part,
        [&](int, std::size_t k, Iterator it, std::size_t n) {
            if (k >= v.parts_seen.size() || n != expected_length(k)) {
                v.wrong_length = true;
                return;
            }
            ++v.parts_seen[k];
            for (std::size_t i = 0; i < n && it != beyond; ++i, ++it) {
                const int e = value(it);
                if (e != int(k * step + i) || e < 0 || std::size_t(e) >= v.seen.size()) {
                    v.misplaced = true;
                    return;
                }
                ++v.seen[std::size_t(e)];
            }
        },
        [&](int thread) { ++v.afters[std::size_t(thread)]; }, true);
}

// Counts a thread's leaving of a job, by a return or an exception.
struct Leaving {
    std::atomic<int>& left;
    ~Leaving() { ++left; }
};

} // namespace

class Test_thread_pool : public QObject {
    Q_OBJECT

private slots:
    void every_element_once_at_its_place_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("count"); // what the caller says the range holds; a list's parts follow it
        QTest::addColumn<int>("part");
        struct Size {
            const char* name;
            int length, count, part;
        };
        const Size sizes[] = {
            {"empty", 0, 0, 4},
            {"one", 1, 1, 4},
            {"a part less one", 3, 3, 4},
            {"one part", 4, 4, 4},
            {"a part and one", 5, 5, 4},
            {"many parts", 1003, 1003, 16},
            {"parts of one", 50, 50, 1},
            {"part 0 taken as 1", 7, 7, 0},
            {"counted short", 100, 10, 4},
            {"counted long", 10, 100, 4},
        };
        for (const int kind : {list_range, array_range, index_range})
            for (const int workers : {0, 3})
                for (const Size& size : sizes)
                    QTest::addRow("%s, %d workers, %s", kind_name(kind), workers, size.name)
                        << kind << workers << size.length << size.count << size.part;
    }

    void every_element_once_at_its_place()
    {
        // Every element comes to a job once, as element i of part k at
        // k * part + i. A list's parts are as many as the caller's count
        // makes, the last running on to the list's end (counted short) or
        // the parts beyond its end empty (counted long); an array and a
        // range of integers are measured, every part as long as it is, the
        // last one shorter. after() runs once on every thread.
        QFETCH(int, kind);
        QFETCH(int, workers);
        QFETCH(int, length);
        QFETCH(int, count);
        QFETCH(int, part);
        const std::size_t n = std::size_t(length);
        const std::size_t step = std::size_t(std::max(part, 1));
        const std::size_t parts = kind == list_range ? std::max<std::size_t>(1, (std::size_t(count) + step - 1) / step)
                                                     : (n + step - 1) / step;
        VELK::Thread_pool pool(workers);
        Visits v(n, parts, workers + 1);
        auto measured = [&](std::size_t k) { return std::min(step, n - k * step); };
        if (kind == list_range) {
            std::list<int> elements;
            for (int i = 0; i < length; ++i)
                elements.push_back(i);
            visit_parts(
                pool, elements.cbegin(), elements.cend(), std::size_t(count), std::size_t(part),
                [](std::list<int>::const_iterator it) { return *it; },
                [&](std::size_t k) { return k + 1 < parts ? step : SIZE_MAX; }, v);
        } else if (kind == array_range) {
            std::vector<int> elements;
            for (int i = 0; i < length; ++i)
                elements.push_back(i);
            visit_parts(
                pool, elements.cbegin(), elements.cend(), std::size_t(count), std::size_t(part),
                [](std::vector<int>::const_iterator it) { return *it; }, measured, v);
        } else {
            visit_parts(
                pool, 0, length, std::size_t(count), std::size_t(part), [](int i) { return i; }, measured, v);
        }
        QVERIFY(!v.wrong_length);
        QVERIFY(!v.misplaced);
        for (std::size_t i = 0; i < n; ++i)
            QCOMPARE(v.seen[i].load(), 1);
        for (std::size_t k = 0; k < parts; ++k)
            QCOMPARE(v.parts_seen[k].load(), 1);
        for (const std::atomic<int>& a : v.afters)
            QCOMPARE(a.load(), 1);
    }

    void awake_only_when_a_run_follows()
    {
        // Told a run follows, the threads wait for it awake, and say so for
        // that moment; after a run that nothing follows they sleep. Here the
        // moment lasts long enough that, however busy the machine, every
        // thread gets to it before it ends.
        VELK::Thread_pool none(0);
        none.run([](int) {}, true);
        QVERIFY(!none.awake());

        VELK::Thread_pool pool(3, std::chrono::minutes(10));
        pool.run([](int) {});
        QVERIFY(!pool.awake());
        pool.run([](int) {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(pool.awake(), 120000);
        // Every thread leaves its awake wait to take a run, and this one
        // sends none of them back.
        pool.run([](int) {});
        QVERIFY(!pool.awake());
    }

    void a_throwing_job_ends_on_every_thread_data()
    {
        QTest::addColumn<QList<int>>("throwing"); // the threads whose share throws
        QTest::addColumn<int>("arriving");        // the thread whose exception run() throws
        QTest::newRow("the caller's share") << QList<int>{0} << 0;
        QTest::newRow("a pool thread's share") << QList<int>{2} << 2;
        QTest::newRow("the caller's and a pool thread's") << QList<int>{3, 0} << 0;
    }

    void a_throwing_job_ends_on_every_thread()
    {
        QFETCH(QList<int>, throwing);
        QFETCH(int, arriving);
        VELK::Thread_pool pool(3);
        // The pool's threads wait for a gate that another thread opens
        // later: a run() that did not wait for them would return first.
        std::atomic<bool> gate{false};
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate = true;
        });
        const auto join = qScopeGuard([&] { opener.join(); });
        std::atomic<int> left{0};
        QString caught;
        try {
            pool.run([&](int thread) {
                const Leaving leaving{left};
                while (thread != 0 && !gate)
                    std::this_thread::yield();
                if (throwing.contains(thread))
                    throw std::runtime_error(std::to_string(thread));
            });
        } catch (const std::runtime_error& e) {
            caught = QString::fromLatin1(e.what());
        }
        QCOMPARE(left.load(), pool.workers() + 1);
        QCOMPARE(caught, QString::number(arriving));

        // The pool runs on as before, and the exception is not thrown again.
        std::atomic<int> calls{0};
        pool.run([&](int) { ++calls; }, true);
        pool.run([&](int) { ++calls; });
        QCOMPARE(calls.load(), 2 * (pool.workers() + 1));
    }

    void a_throwing_part_ends_the_parts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("walk_fails_at"); // the element the walk cannot step past, or -1
        QTest::addColumn<int>("job_fails_at");  // the part whose job throws, or -1
        struct Failure {
            const char* name;
            int walk_fails_at, job_fails_at;
        };
        const Failure walks[] = {
            {"the walk's first step", 0, -1},
            {"the walk, at the end of the first part", 15, -1},
            {"the walk, in the middle", 500, -1},
            {"the walk's last step, to the last part", 991, -1},
        };
        const Failure jobs[] = {
            {"the first part's job", -1, 0},
            {"a middle part's job", -1, 31},
            {"the last part's job", -1, 62},
        };
        for (const int workers : {0, 3}) {
            for (const Failure& f : walks)
                QTest::addRow("list, %d workers, %s", workers, f.name)
                    << int(list_range) << workers << f.walk_fails_at << f.job_fails_at;
            for (const int kind : {list_range, array_range, index_range})
                for (const Failure& f : jobs)
                    QTest::addRow("%s, %d workers, %s", kind_name(kind), workers, f.name)
                        << kind << workers << f.walk_fails_at << f.job_fails_at;
        }
    }

    void a_throwing_part_ends_the_parts()
    {
        // The exception of a job, or of the walk of a list, comes out of
        // for_parts; no part comes to a job twice, and the pool runs on. On
        // the caller's thread alone no part follows the failure.
        QFETCH(int, kind);
        QFETCH(int, workers);
        QFETCH(int, walk_fails_at);
        QFETCH(int, job_fails_at);
        std::list<int> list;
        std::vector<int> array;
        for (int i = 0; i < 1000; ++i) {
            list.push_back(i);
            array.push_back(i);
        }
        VELK::Thread_pool pool(workers);
        std::vector<std::atomic<int>> started(63); // 1000 elements in parts of 16
        std::atomic<int> left{0};
        auto job = [&](int, std::size_t k, auto, std::size_t) {
            ++started[k];
            if (int(k) == job_fails_at)
                throw std::runtime_error("the job");
        };
        auto after = [&](int) { ++left; };
        QString caught;
        try {
            if (kind == list_range)
                pool.for_parts(Failing_iterator{list.cbegin(), 0, walk_fails_at},
                               Failing_iterator{list.cend(), 1000, -1}, list.size(), 16, job, after, true);
            else if (kind == array_range)
                pool.for_parts(array.cbegin(), array.cend(), 0, 16, job, after, true);
            else
                pool.for_parts(0, 1000, 0, 16, job, after, true);
        } catch (const std::runtime_error& e) {
            caught = QString::fromLatin1(e.what());
        }
        QCOMPARE(caught, walk_fails_at >= 0 ? QString("the walk") : QString("the job"));
        // The threads whose share did not throw went on to their end.
        QVERIFY(left.load() <= pool.workers());
        for (std::size_t k = 0; k < started.size(); ++k)
            QVERIFY2(started[k].load() <= 1, qPrintable(QString("part %1").arg(k)));
        if (workers == 0) {
            // This thread walks the list whole before it takes a part.
            const int last = walk_fails_at >= 0 ? -1 : job_fails_at;
            for (std::size_t k = 0; k < started.size(); ++k)
                QCOMPARE(started[k].load(), int(k) <= last ? 1 : 0);
        }

        std::atomic<int> calls{0};
        pool.run([&](int) { ++calls; });
        QCOMPARE(calls.load(), pool.workers() + 1);
    }

    void the_pool_of_the_process_is_not_found_after_its_end()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELK_POOL_EXIT_CHECK", "1");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    void runs_back_to_back()
    {
        // Runs that follow at once, awake, and runs after a pause, asleep:
        // each job runs once on every thread, and none is lost.
        VELK::Thread_pool pool(3);
        std::atomic<int> calls{0};
        for (int round = 0; round < 2000; ++round) {
            pool.run([&](int) { ++calls; }, round % 3 != 0);
            if (round % 500 == 0)
                QTest::qSleep(2);
        }
        QCOMPARE(calls.load(), 2000 * (pool.workers() + 1));
    }
};

VELK_TEST(Test_thread_pool)
#include "test_thread_pool.moc"
