// The drawing threads' pool: every part of a range is handed out once, to
// one thread, at its place, whatever the range's size and however often the
// pool runs.
#include "velk_test.h"

#include <QElapsedTimer>
#include <QtTest>

#include "canvas/thread_pool.h"

#include <atomic>
#include <list>
#include <mutex>
#include <vector>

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
        // that moment; after a run that nothing follows they sleep. A busy
        // machine may keep a thread from waiting at all, so the first is
        // tried more than once.
        VELK::Thread_pool none(0);
        none.run([](int) {}, true);
        QVERIFY(!none.awake());

        VELK::Thread_pool pool(3);
        pool.run([](int) {});
        QVERIFY(!pool.awake());
        bool seen = false;
        for (int round = 0; round < 200 && !seen; ++round) {
            pool.run([](int) {}, true);
            QElapsedTimer waited;
            waited.start();
            while (!seen && waited.nsecsElapsed() < 300000)
                seen = pool.awake();
        }
        QVERIFY(seen);
        pool.run([](int) {});
        QTest::qSleep(5);
        QVERIFY(!pool.awake());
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
