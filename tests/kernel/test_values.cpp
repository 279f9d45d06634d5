// Points, vectors and lines: handles to shared, counted representations, and
// the values their operations compute.
#include "allocation_count.h"
#include "velk_test.h"

#include "kernel/cartesian.h"
#include "kernel/line_2.h"
#include "kernel/point_2.h"
#include "kernel/vector_2.h"

#include <QtTest>
#include <cmath>

using K = VELK::Cartesian<double>;
using Point = VELK::Point_2<K>;
using Vector = VELK::Vector_2<K>;
using Line = VELK::Line_2<K>;
using velk_test::Allocation_probe;

namespace {

// A value of each handle type, and another one, so the rules run for all three.
template <class T>
T first_value();
template <class T>
T second_value();
template <>
Point first_value<Point>()
{
    return Point(1, 2);
}
template <>
Point second_value<Point>()
{
    return Point(3, 4);
}
template <>
Vector first_value<Vector>()
{
    return Vector(1, 2);
}
template <>
Vector second_value<Vector>()
{
    return Vector(3, 4);
}
template <>
Line first_value<Line>()
{
    return Line(1, 2, 3);
}
template <>
Line second_value<Line>()
{
    return Line(4, 5, 6);
}

template <class T>
void check_handle_rules()
{
    {
        Allocation_probe probe;
        T fresh = first_value<T>();
        QCOMPARE(probe.allocations(), 1u);
        QCOMPARE(fresh.use_count(), 1u);
    }
    {
        // Default construction also gets a representation of its own.
        Allocation_probe probe;
        T unset;
        QCOMPARE(probe.allocations(), 1u);
        QCOMPARE(unset.use_count(), 1u);
    }

    T p = first_value<T>();
    {
        Allocation_probe probe;
        T copy(p);
        QCOMPARE(probe.allocations(), 0u);
        QVERIFY(copy.identical(p));
        QCOMPARE(p.use_count(), 2u);
    }
    QCOMPARE(p.use_count(), 1u); // the copy's release only counted down

    // Assignment shares the source and frees the representation held before
    // when it was the last handle to it.
    T target = second_value<T>();
    {
        Allocation_probe probe;
        target = p;
        QCOMPARE(probe.allocations(), 0u);
        QCOMPARE(probe.deallocations(), 1u);
    }
    QVERIFY(target.identical(p));
    QCOMPARE(p.use_count(), 2u);

    // Assigning a handle to itself, or to a handle of the same representation,
    // keeps the representation and its count.
    T& alias = p;
    {
        Allocation_probe probe;
        p = alias;
        p = target;
        QCOMPARE(probe.allocations(), 0u);
        QCOMPARE(probe.deallocations(), 0u);
    }
    QCOMPARE(p.use_count(), 2u);
    QVERIFY(p.identical(target));

    // The last handle to go frees the representation.
    {
        Allocation_probe probe;
        {
            T last = second_value<T>();
            T other(last);
        }
        QCOMPARE(probe.allocations(), 1u);
        QCOMPARE(probe.deallocations(), 1u);
    }
}

bool same(double got, double expected) { return got == expected || (std::isnan(got) && std::isnan(expected)); }

} // namespace

class Test_kernel_values : public QObject {
    Q_OBJECT

private slots:
    void handleRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("Point_2") << 0;
        QTest::newRow("Vector_2") << 1;
        QTest::newRow("Line_2") << 2;
    }

    void handleRules()
    {
        QFETCH(int, type);
        switch (type) {
        case 0:
            check_handle_rules<Point>();
            break;
        case 1:
            check_handle_rules<Vector>();
            break;
        case 2:
            check_handle_rules<Line>();
            break;
        }
    }

    void defaultValuesReadAsZero()
    {
        // Never read in the program before being assigned; still defined.
        QCOMPARE(Point().x(), 0.0);
        QCOMPARE(Vector().y(), 0.0);
        QCOMPARE(Line().c(), 0.0);
    }

    void arithmetic()
    {
        const Point p(5, 7);
        const Point q(2, 3);
        const Vector v(0.5, -1);
        const Vector w(2, 4);

        const Vector d = p - q;
        QVERIFY(d.x() == 3 && d.y() == 4);
        const Point moved = p + v;
        QVERIFY(moved.x() == 5.5 && moved.y() == 6);
        const Vector sum = v + w;
        QVERIFY(sum.x() == 2.5 && sum.y() == 3);
        const Vector half = w / 2.0;
        QVERIFY(half.x() == 1 && half.y() == 2);
        const Vector position = p.to_vector();
        QVERIFY(position.x() == 5 && position.y() == 7);
        const Point tip(w);
        QVERIFY(tip.x() == 2 && tip.y() == 4);
        const Vector null = Vector::null_vector();
        QVERIFY(null.x() == 0 && null.y() == 0);

        // Unchecked division follows the floating-point rules.
        const Vector inf = w / 0.0;
        QVERIFY(std::isinf(inf.x()) && inf.x() > 0);

        // Every result is a value of its own.
        QCOMPARE(p.use_count(), 1u);
        QCOMPARE(sum.use_count(), 1u);
    }

    void line_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("px");
        QTest::addColumn<double>("py");
        QTest::addColumn<double>("vx");
        QTest::addColumn<double>("vy");
        QTest::newRow("y = 3") << 0.0 << 1.0 << -3.0 << 1.0 << 3.0 << 1.0 << 0.0;
        QTest::newRow("x = 2") << -1.0 << 0.0 << 2.0 << 2.0 << 1.0 << 0.0 << 1.0;
        QTest::newRow("slanted") << -4.0 << 3.0 << -2.0 << 1.0 << 2.0 << 3.0 << 4.0;
        QTest::newRow("no direction") << 0.0 << 0.0 << 1.0 << -qInf() << 1.0 << 0.0 << -0.0;
        QTest::newRow("no direction, no offset") << 0.0 << 0.0 << 0.0 << qQNaN() << 1.0 << 0.0 << -0.0;
    }

    void line()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, c);
        QFETCH(double, px);
        QFETCH(double, py);
        QFETCH(double, vx);
        QFETCH(double, vy);
        const Line l(a, b, c);
        const Point p = l.point();
        const Vector v = l.to_vector();
        QVERIFY2(same(p.x(), px) && same(p.y(), py), qPrintable(QString("point (%1, %2)").arg(p.x()).arg(p.y())));
        QVERIFY(same(v.x(), vx) && same(v.y(), vy));
    }

    void lineThroughPointAlongVector()
    {
        const Line l(Point(1, 2), Vector(3, 4));
        QVERIFY(l.a() == -4 && l.b() == 3 && l.c() == -2);
        const Point p = l.point();
        QVERIFY(p.x() == 1 && p.y() == 2);
        const Vector v = l.to_vector();
        QVERIFY(v.x() == 3 && v.y() == 4);

        // The coefficients are kept as computed, not normalised.
        const Line scaled(Point(1, 2), Vector(30, 40));
        QVERIFY(scaled.a() == -40 && scaled.b() == 30 && scaled.c() == -20);
    }
};

VELK_TEST(Test_kernel_values)
#include "test_values.moc"
