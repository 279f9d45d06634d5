// The drawing threads' pool: every part of a range is handed out once, to
// one thread, at its place, whatever the range's size and however often the
// pool runs; a job that throws ends its run on every thread before the
// exception goes on.
#include "velk_test.h"

#include <QProcess>
#include <QtTest>

#include "canvas/thread_pool.h"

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
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("count"); // what the caller says the range holds
        QTest::addColumn<int>("part");
        QTest::newRow("empty") << 0 << 0 << 4;
        QTest::newRow("one") << 1 << 1 << 4;
        QTest::newRow("a part less one") << 3 << 3 << 4;
        QTest::newRow("one part") << 4 << 4 << 4;
        QTest::newRow("a part and one") << 5 << 5 << 4;
        QTest::newRow("many parts") << 1003 << 1003 << 16;
        QTest::newRow("parts of one") << 50 << 50 << 1;
        QTest::newRow("counted short: the last part runs on") << 100 << 10 << 4;
        QTest::newRow("counted long: the parts beyond are empty") << 10 << 100 << 4;
    }

    void every_element_once_at_its_place()
    {
        QFETCH(int, length);
        QFETCH(int, count);
        QFETCH(int, part);
        std::list<int> elements;
        for (int i = 0; i < length; ++i)
            elements.push_back(i);
        VELK::Thread_pool pool(3);
        std::vector<std::atomic<int>> seen(std::size_t(length) + 1);
        std::atomic<bool> misplaced{false};
        std::vector<int> afters(std::size_t(pool.workers()) + 1, 0);
        pool.for_parts(
            elements.cbegin(), elements.cend(), std::size_t(count), std::size_t(part),
            [&](int, std::size_t k, std::list<int>::const_iterator it, std::size_t n) {
                for (std::size_t i = 0; i < n && it != elements.cend(); ++i, ++it) {
                    if (*it != int(k * std::size_t(part) + i))
                        misplaced = true;
                    ++seen[std::size_t(*it)];
                }
            },
            [&](int thread) { ++afters[std::size_t(thread)]; }, true);
        QVERIFY(!misplaced);
        for (int i = 0; i < length; ++i)
            QCOMPARE(seen[std::size_t(i)].load(), 1);
        for (const int a : afters)
            QCOMPARE(a, 1);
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
        QTest::addColumn<int>("walk_fails_at"); // the element the walk cannot step past, or -1
        QTest::addColumn<int>("job_fails_at");  // the part whose job throws, or -1
        QTest::newRow("the walk's first step") << 0 << -1;
        QTest::newRow("the walk, at the end of the first part") << 15 << -1;
        QTest::newRow("the walk, in the middle") << 500 << -1;
        QTest::newRow("the walk's last step, to the last part") << 991 << -1;
        QTest::newRow("the first part's job") << -1 << 0;
        QTest::newRow("a middle part's job") << -1 << 31;
        QTest::newRow("the last part's job") << -1 << 62;
    }

    void a_throwing_part_ends_the_parts()
    {
        QFETCH(int, walk_fails_at);
        QFETCH(int, job_fails_at);
        std::list<int> elements;
        for (int i = 0; i < 1000; ++i)
            elements.push_back(i);
        VELK::Thread_pool pool(3);
        const Failing_iterator first{elements.cbegin(), 0, walk_fails_at};
        const Failing_iterator beyond{elements.cend(), 1000, -1};
        std::atomic<int> left{0};
        QString caught;
        try {
            pool.for_parts(
                first, beyond, elements.size(), 16,
                [&](int, std::size_t k, Failing_iterator, std::size_t) {
                    if (int(k) == job_fails_at)
                        throw std::runtime_error("the job");
                },
                [&](int) { ++left; }, true);
        } catch (const std::runtime_error& e) {
            caught = QString::fromLatin1(e.what());
        }
        QCOMPARE(caught, walk_fails_at >= 0 ? QString("the walk") : QString("the job"));
        // The threads whose share did not throw went on to their end.
        QVERIFY(left.load() <= pool.workers() + 1);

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
