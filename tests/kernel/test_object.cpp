// Object carries one value of any type by a shared, counted wrapper; assign
// takes it out again when the type matches.
#include "allocation_count.h"
#include "velk_test.h"

#include "kernel/cartesian.h"
#include "kernel/object.h"
#include "kernel/point_2.h"
#include "kernel/vector_2.h"

#include <QtTest>
#include <typeinfo>

using K = VELK::Cartesian<double>;
using Point = VELK::Point_2<K>;
using Vector = VELK::Vector_2<K>;
using velk_test::Allocation_probe;

class Test_kernel_object : public QObject {
    Q_OBJECT

private slots:
    void wrapsACopyOfTheHandle()
    {
        const Point p(0.5, -0.25);
        const VELK::Object o = VELK::make_object(p);
        QCOMPARE(o.use_count(), 1);
        QCOMPARE(p.use_count(), 2u); // the wrapper shares the point
        QVERIFY(o.rep()->type() == typeid(Point));
        const auto* held = static_cast<const Point*>(o.rep()->object_ptr());
        QVERIFY(held->identical(p));

        // An Object built empty holds nothing at all.
        const VELK::Object empty;
        QVERIFY(empty.rep()->type() == typeid(void));
        QVERIFY(empty.rep()->object_ptr() == nullptr);
    }

    void copiesShareOneWrapper()
    {
        Point p(1, 2);
        {
            const VELK::Object o = VELK::make_object(p);
            Allocation_probe probe;
            VELK::Object copy(o);
            VELK::Object assigned;
            assigned = copy;
            VELK::Object& alias = assigned;
            assigned = alias;
            QCOMPARE(probe.allocations(), 1u);   // the empty Object's own wrapper
            QCOMPARE(probe.deallocations(), 1u); // ... freed by the assignment
            QVERIFY(copy.rep() == o.rep() && assigned.rep() == o.rep());
            QCOMPARE(o.use_count(), 3);
            QCOMPARE(p.use_count(), 2u);
        }
        // The last copy deleted the wrapper, which released the point.
        QCOMPARE(p.use_count(), 1u);

        Allocation_probe probe;
        {
            VELK::Object o = VELK::make_object(Point(3, 4));
        }
        QCOMPARE(probe.allocations(), 2u);
        QCOMPARE(probe.deallocations(), 2u); // wrapper and the point nobody else held
    }

    void assignTakesThePointOut()
    {
        const VELK::Object o = VELK::make_object(Point(0.5, -0.25));
        const Point& held = *static_cast<const Point*>(o.rep()->object_ptr());
        Point target;

        Allocation_probe probe;
        QVERIFY(VELK::assign(target, o));
        QCOMPARE(probe.allocations(), 0u);
        QCOMPARE(probe.deallocations(), 1u); // the default-constructed representation
        QVERIFY(target.identical(held));
        QCOMPARE(held.use_count(), 2u);
        QVERIFY(target.x() == 0.5 && target.y() == -0.25);
    }

    void assignRefusesAnotherType_data()
    {
        QTest::addColumn<int>("held");
        QTest::newRow("vector") << 0;
        QTest::newRow("double") << 1;
        QTest::newRow("empty") << 2;
    }

    void assignRefusesAnotherType()
    {
        QFETCH(int, held);
        const VELK::Object object = held == 0   ? VELK::make_object(Vector(1, 1))
                                    : held == 1 ? VELK::make_object(2.0)
                                                : VELK::Object();
        Point target(7, 8);
        const Point before(target);
        QVERIFY(!VELK::assign(target, object));
        QVERIFY(target.identical(before));
        QCOMPARE(before.use_count(), 2u);
        QVERIFY(target.x() == 7 && target.y() == 8);
    }
};

VELK_TEST(Test_kernel_object)
#include "test_object.moc"
