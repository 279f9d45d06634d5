#pragma once
#include "kernel/cartesian.h"
#include "kernel/handle.h"
#include "kernel/small_blocks.h"
#include "kernel/vector_2.h"

#include <cstddef>
#include <cstdint>

namespace VELK {

template <class K>
struct Point_2_rep {
    // Zero until set: a default-constructed value is assigned before it is read.
    typename K::FT x = 0, y = 0;
    std::uint32_t count = 1;

    // A program holds millions of points: each representation is a small
    // block (kernel/small_blocks.h) when it fits one, not a heap block of
    // its own. Made and freed on any thread.
    static void* operator new(std::size_t bytes)
    {
        return small_blocks::allocate_one<Point_2_rep, small_blocks::Kind::representation>(bytes);
    }
    static void operator delete(void* p, std::size_t bytes) noexcept { small_blocks::free_one<Point_2_rep>(p, bytes); }
};

template <class K>
class Point_2 : public Handle<Point_2_rep<K>> {
    using Base = Handle<Point_2_rep<K>>;

public:
    using FT = typename K::FT;

    // Coordinates unset: only ever assigned to before being read.
    Point_2() : Base(std::in_place) {}
    Point_2(FT x, FT y) : Base(std::in_place, x, y) {}
    // The point at the tip of a position vector.
    explicit Point_2(const Vector_2<K>& v) : Point_2(v.x(), v.y()) {}

    FT x() const { return this->rep().x; }
    FT y() const { return this->rep().y; }

    // The position vector of the point.
    Vector_2<K> to_vector() const { return Vector_2<K>(x(), y()); }
};

template <class K>
Vector_2<K> operator-(const Point_2<K>& p, const Point_2<K>& q)
{
    return Vector_2<K>(p.x() - q.x(), p.y() - q.y());
}

template <class K>
Point_2<K> operator+(const Point_2<K>& p, const Vector_2<K>& v)
{
    return Point_2<K>(p.x() + v.x(), p.y() + v.y());
}

} // namespace VELK
