// The point store's list nodes and the points' representations come from
// the kernel's slabs of small blocks (kernel/small_blocks.h,
// app/point_node_allocator.h): blocks handed out on one thread and freed on
// another, lists built on several threads spliced into one, points made on
// worker threads and freed on others, copies sharing one block, and every
// slab unmapped once its blocks are freed and its thread has left it, so
// that the memory of a store replaced, cleared or churned point by point
// goes back.
#include "app_fixture.h"
#include "velk_test.h"

#include "app/point_node_allocator.h"
#include "kernel/cartesian.h"
#include "kernel/point_2.h"
#include "kernel/small_blocks.h"

#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <initializer_list>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

using namespace app_test;

namespace {

// The slabs a thread takes from at once: one of list nodes, one of points'
// representations.
constexpr std::size_t slabs_a_thread = 2;

// More nodes than a slab holds.
constexpr std::size_t slab_nodes = VELK::small_blocks::slab_size / VELK::small_blocks::block_size;

// The slabs mapped once this thread has left its own: what no list holds.
std::size_t slabs_held()
{
    VELK::small_blocks::leave_slab();
    return VELK::small_blocks::slabs_in_use();
}

// count points (first + i, -first - i), built on this thread.
Point_list column(std::size_t first, std::size_t count)
{
    Point_list out;
    for (std::size_t i = 0; i < count; ++i)
        out.emplace_back(double(first + i), -double(first + i));
    return out;
}

bool is_column(const Point_list& points, std::size_t first)
{
    std::size_t i = 0;
    for (const Point& p : points) {
        if (p.x() != double(first + i) || p.y() != -double(first + i))
            return false;
        ++i;
    }
    return true;
}

// count points (first + i, -first - i) in an array, built on this thread:
// their representations are blocks, the array is the heap's.
std::vector<Point> row_of(std::size_t first, std::size_t count)
{
    std::vector<Point> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.emplace_back(double(first + i), -double(first + i));
    return out;
}

bool is_row(const std::vector<Point>& points, std::size_t first)
{
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].x() != double(first + i) || points[i].y() != -double(first + i))
            return false;
    return true;
}

// The blocks this thread takes and frees while it lives.
class Block_probe {
public:
    std::size_t taken() const { return VELK::small_blocks::taken_on_this_thread() - taken_before; }
    std::size_t freed() const { return VELK::small_blocks::freed_on_this_thread() - freed_before; }

private:
    std::size_t taken_before = VELK::small_blocks::taken_on_this_thread();
    std::size_t freed_before = VELK::small_blocks::freed_on_this_thread();
};

// The store replaced by ten points, its undo steps forgotten, then
// cleared: the slabs of what it held are unmapped, back to those held
// before.
void small_store_gives_the_slabs_back(std::size_t before)
{
    QVERIFY(point_edit::replace_points(column(1, 10), QStringLiteral("Open Points")));
    point_edit::forget_steps();
    QVERIFY(is_column(point_store, 1));
    QVERIFY(VELK::small_blocks::slabs_in_use() <= before + slabs_a_thread);
    point_store.clear();
    QCOMPARE(slabs_held(), before);
}

// A node taken by a thread-local object's destructor, after the thread's
// own slab was left at its end.
void* taken_at_thread_end = nullptr;
struct Takes_at_thread_end {
    bool made = false;
    ~Takes_at_thread_end() { taken_at_thread_end = VELK::small_blocks::allocate(VELK::small_blocks::Kind::node); }
};
thread_local Takes_at_thread_end takes_at_thread_end;

} // namespace

class Test_point_nodes : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset_shared_state();
        // The store's cache lives as long as the process, and the points of
        // its fit with it: made before any test counts the slabs.
        Store_cache::shared();
    }
    void cleanup() { reset_shared_state(); }

    // Nodes freed in these orders, on this thread, are each distinct while
    // held, lie on their slot's alignment, and keep what was written into
    // them; once all are freed and the thread leaves its slab, no slab
    // stays.
    void nodes_freed_in_any_order_leave_no_slab_data()
    {
        QTest::addColumn<int>("order");
        QTest::newRow("first to last") << 0;
        QTest::newRow("last to first") << 1;
        QTest::newRow("every other, then the rest") << 2;
        QTest::newRow("half, allocate again, all") << 3;
    }
    void nodes_freed_in_any_order_leave_no_slab()
    {
        QFETCH(int, order);
        const std::size_t before = slabs_held();
        const std::size_t n = 2 * slab_nodes + 1000;
        std::vector<void*> nodes;
        for (std::size_t i = 0; i < n; ++i) {
            nodes.push_back(VELK::small_blocks::allocate(VELK::small_blocks::Kind::node));
            *static_cast<std::size_t*>(nodes.back()) = i;
        }
        QVERIFY(VELK::small_blocks::slabs_in_use() >= before + 3);
        QCOMPARE(std::set<void*>(nodes.begin(), nodes.end()).size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            QCOMPARE(reinterpret_cast<std::uintptr_t>(nodes[i]) % VELK::small_blocks::block_align, std::uintptr_t(0));
            QCOMPARE(*static_cast<std::size_t*>(nodes[i]), i);
        }
        switch (order) {
        case 1:
            std::reverse(nodes.begin(), nodes.end());
            break;
        case 2: {
            std::vector<void*> odd_first;
            for (std::size_t parity : {1, 0})
                for (std::size_t i = parity; i < n; i += 2)
                    odd_first.push_back(nodes[i]);
            nodes.swap(odd_first);
            break;
        }
        case 3: {
            for (std::size_t i = 0; i < n / 2; ++i)
                VELK::small_blocks::free(nodes[i]);
            // Handed out again, the freed nodes are as distinct as the first.
            for (std::size_t i = 0; i < n / 2; ++i)
                nodes[i] = VELK::small_blocks::allocate(VELK::small_blocks::Kind::node);
            QCOMPARE(std::set<void*>(nodes.begin(), nodes.end()).size(), n);
            break;
        }
        default:
            break;
        }
        for (void* p : nodes)
            VELK::small_blocks::free(p);
        QCOMPARE(slabs_held(), before);
    }

    // Lists built on several threads at once, the threads ended, spliced
    // into one list on this thread: every point in its place; the list
    // cleared, no slab stays.
    void lists_built_on_threads_splice_into_one()
    {
        const std::size_t before = slabs_held();
        constexpr std::size_t parts = 6, each = slab_nodes + 777;
        std::vector<Point_list> built(parts);
        {
            std::vector<std::thread> threads;
            for (std::size_t k = 0; k < parts; ++k)
                threads.emplace_back([&built, k] { built[k] = column(k * each, each); });
            for (std::thread& t : threads)
                t.join();
        }
        Point_list whole;
        for (Point_list& part : built)
            whole.splice(whole.end(), part);
        QCOMPARE(whole.size(), parts * each);
        QVERIFY(is_column(whole, 0));
        QVERIFY(VELK::small_blocks::slabs_in_use() >= before + 2 * parts);
        whole.clear();
        QCOMPARE(slabs_held(), before);
    }

    // Lists built on this thread, freed on threads of their own at once,
    // while this thread goes on handing out nodes from the same slabs: the
    // counts of the slabs shared by the threads stay right, and what
    // TSan sees is ordered.
    void nodes_freed_on_other_threads_while_more_are_handed_out()
    {
        const std::size_t before = slabs_held();
        constexpr std::size_t parts = 4, each = slab_nodes / 3;
        std::vector<Point_list> lists;
        for (std::size_t k = 0; k < parts; ++k)
            lists.push_back(column(k * each, each));
        std::vector<std::thread> threads;
        for (Point_list& l : lists)
            threads.emplace_back([&l] { l.clear(); });
        Point_list more = column(0, 2 * slab_nodes);
        for (std::thread& t : threads)
            t.join();
        QVERIFY(is_column(more, 0));
        more.clear();
        QCOMPARE(slabs_held(), before);
    }

    // A thread that ends while a list it built lives on: its slabs (of the
    // nodes and of the points) stay until the list is freed here, then go.
    void a_thread_that_ends_leaves_its_slab_to_its_nodes()
    {
        const std::size_t before = slabs_held();
        Point_list kept;
        std::thread([&kept] { kept = column(5, 10); }).join();
        QCOMPARE(VELK::small_blocks::slabs_in_use(), before + slabs_a_thread);
        QVERIFY(is_column(kept, 5));
        kept.clear();
        QCOMPARE(VELK::small_blocks::slabs_in_use(), before);
    }

    // A node taken while an ending thread's objects are destroyed, after
    // the thread left its slab: it gets a slab of its own, which goes when
    // the node is freed.
    void a_node_taken_as_a_thread_ends_keeps_no_slab()
    {
        const std::size_t before = slabs_held();
        std::thread([] {
            // Made before the thread's slab, so destroyed after the thread
            // left it.
            takes_at_thread_end.made = true;
            VELK::small_blocks::free(VELK::small_blocks::allocate(VELK::small_blocks::Kind::node));
        }).join();
        QVERIFY(taken_at_thread_end != nullptr);
        QCOMPARE(VELK::small_blocks::slabs_in_use(), before + 1);
        VELK::small_blocks::free(taken_at_thread_end);
        taken_at_thread_end = nullptr;
        QCOMPARE(VELK::small_blocks::slabs_in_use(), before);
    }

    // Arrays and objects larger than a slot come from the heap, not from a
    // slab.
    void larger_objects_come_from_the_heap()
    {
        const std::size_t before = slabs_held();
        Point_node_allocator<double> small;
        double* array = small.allocate(100);
        array[99] = 1;
        struct Big {
            char bytes[4 * VELK::small_blocks::block_size];
        };
        Point_node_allocator<Big> big;
        Big* b = big.allocate(1);
        b->bytes[0] = 1;
        QCOMPARE(VELK::small_blocks::slabs_in_use(), before);
        big.deallocate(b, 1);
        small.deallocate(array, 100);
    }

    // A store of many points opened and replaced: once no step holds the
    // points any more, their slabs are unmapped.
    void a_replaced_store_gives_its_slabs_back()
    {
        const std::size_t before = slabs_held();
        QVERIFY(point_edit::replace_points(column(0, 4 * slab_nodes), QStringLiteral("Open Points")));
        QVERIFY(VELK::small_blocks::slabs_in_use() >= before + 4);
        small_store_gives_the_slabs_back(before);
    }

    // A point's representation is one block, made anew for each point
    // (default-constructed too) and freed with the last handle to it;
    // copies and assignments share it and take none. Points whose
    // representation is larger than a block (long double coordinates) take
    // theirs from the heap.
    void a_point_is_one_block_its_copies_share_it()
    {
        const std::size_t before = slabs_held();
        {
            Block_probe probe;
            const Point p(1, 2);
            Point unset;
            QCOMPARE(probe.taken(), std::size_t(2));
            Point copy(p);
            unset = p;
            QCOMPARE(probe.taken(), std::size_t(2));
            QCOMPARE(probe.freed(), std::size_t(1)); // the unset one's
            QVERIFY(copy.identical(p) && unset.identical(p));
            QCOMPARE(p.use_count(), 3u);
        }
        {
            Block_probe probe;
            {
                const Point last(3, 4);
            }
            QCOMPARE(probe.taken(), std::size_t(1));
            QCOMPARE(probe.freed(), std::size_t(1));
        }
        {
            using Wide = VELK::Point_2<VELK::Cartesian<long double>>;
            static_assert(!VELK::small_blocks::fits<VELK::Point_2_rep<VELK::Cartesian<long double>>>);
            Block_probe probe;
            const Wide w(0.5L, -0.25L);
            const Wide shared(w);
            QCOMPARE(probe.taken(), std::size_t(0));
            QVERIFY(w.x() == 0.5L && w.y() == -0.25L && shared.identical(w));
        }
        // Points enough for two slabs take them; freed, no slab stays.
        {
            const std::vector<Point> many = row_of(0, 2 * slab_nodes);
            QVERIFY(VELK::small_blocks::slabs_in_use() >= before + 2);
            QVERIFY(is_row(many, 0));
        }
        QCOMPARE(slabs_held(), before);
    }

    // Points made on worker threads at once (as a file's parts are read),
    // the threads ended, then freed on other threads at once, while this
    // thread makes and frees points of its own from the same slabs: every
    // point keeps its coordinates, and no slab stays.
    void points_made_on_workers_freed_on_others()
    {
        const std::size_t before = slabs_held();
        constexpr std::size_t parts = 6, each = slab_nodes + 333;
        std::vector<std::vector<Point>> made(parts);
        {
            std::vector<std::thread> threads;
            for (std::size_t k = 0; k < parts; ++k)
                threads.emplace_back([&made, k] { made[k] = row_of(k * each, each); });
            for (std::thread& t : threads)
                t.join();
        }
        for (std::size_t k = 0; k < parts; ++k)
            QVERIFY(is_row(made[k], k * each));
        QVERIFY(VELK::small_blocks::slabs_in_use() >= before + parts);
        // Copies made here share the workers' blocks and take none of this
        // thread's.
        std::vector<Point> copies;
        {
            Block_probe probe;
            copies.assign(made[0].begin(), made[0].begin() + 100);
            QCOMPARE(probe.taken(), std::size_t(0));
            QVERIFY(copies[99].identical(made[0][99]) && made[0][99].use_count() == 2u);
        }
        {
            std::vector<std::thread> threads;
            for (std::size_t k = 0; k < parts; ++k)
                threads.emplace_back([&made, k] { made[k].clear(); });
            std::vector<Point> mine = row_of(0, slab_nodes / 2);
            for (std::size_t i = 0; i < mine.size(); i += 2)
                mine[i] = Point(1, 1);
            for (std::thread& t : threads)
                t.join();
            QVERIFY(mine[1].x() == 1 && mine[1].y() == -1 && mine[2].x() == 1);
        }
        // The copies alone keep the first worker's first slab.
        QCOMPARE(copies[0].use_count(), 1u);
        QVERIFY(copies[99].x() == 99 && copies[99].y() == -99);
        QVERIFY(slabs_held() <= before + 1);
        copies.clear();
        QCOMPARE(slabs_held(), before);
    }

    // A store of points made on worker threads and spliced, replaced by a
    // small one: once no step holds the old points, the slabs of their
    // nodes and representations are unmapped.
    void a_store_made_on_threads_gives_its_slabs_back()
    {
        const std::size_t before = slabs_held();
        constexpr std::size_t parts = 4, each = slab_nodes;
        std::vector<Point_list> built(parts);
        {
            std::vector<std::thread> threads;
            for (std::size_t k = 0; k < parts; ++k)
                threads.emplace_back([&built, k] { built[k] = column(k * each, each); });
            for (std::thread& t : threads)
                t.join();
        }
        Point_list whole;
        for (Point_list& part : built)
            whole.splice(whole.end(), part);
        QVERIFY(point_edit::replace_points(std::move(whole), QStringLiteral("Open Points")));
        QVERIFY(is_column(point_store, 0));
        QVERIFY(VELK::small_blocks::slabs_in_use() >= before + 2 * parts);
        small_store_gives_the_slabs_back(before);
    }

    // Points added, deleted, undone and redone one by one, many times more
    // than a slab holds: the slabs mapped stay few (the steps the history
    // keeps hold their points, the rest are handed out again).
    void single_point_churn_stays_bounded()
    {
        const std::size_t before = slabs_held();
        QVERIFY(point_edit::replace_points(column(0, 1000), QStringLiteral("Open Points")));
        std::size_t most = 0;
        for (std::size_t i = 0; i < 2 * slab_nodes + 1000; ++i) {
            point_edit::add_point(Point(double(i), 1));
            QVERIFY(point_edit::delete_point(i % point_store.size()));
            if (i % 3 == 0) {
                point_undo_stack().undo();
                point_undo_stack().undo();
                point_undo_stack().redo();
                point_undo_stack().redo();
            }
            most = std::max(most, VELK::small_blocks::slabs_in_use());
        }
        QVERIFY2(most <= before + 2, qPrintable(QStringLiteral("%1 slabs, %2 before").arg(most).arg(before)));
        point_edit::forget_steps();
        point_store.clear();
        QCOMPARE(slabs_held(), before);
    }
};

VELK_TEST(Test_point_nodes)
#include "test_point_nodes.moc"
