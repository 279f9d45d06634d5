#include "app/view_all_box.h"

#include "app/point_extras.h"
#include "app/point_store.h"
#include "app/store_cache.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

// From this many points on the copy is walked beside the fit: below it the
// walk takes less than a thread takes to start.
constexpr std::size_t walked_beside_from = std::size_t(1) << 16;

// The box grown by one point at a time, from the first one's.
struct Box_walk {
    VELK::World_box b;

    template <class P>
    explicit Box_walk(const P& first) : b{first.x(), first.x(), first.y(), first.y()}
    {
    }
    template <class P>
    void take(const P& p)
    {
        b.x_min = std::min(b.x_min, p.x());
        b.x_max = std::max(b.x_max, p.x());
        b.y_min = std::min(b.y_min, p.y());
        b.y_max = std::max(b.y_max, p.y());
    }
    template <class Range>
    void take_all(const Range& points)
    {
        for (const auto& p : points)
            take(p);
    }
};

} // namespace

std::optional<VELK::World_box> view_all_box()
{
    if (point_store.empty() && excluded_points.empty())
        return std::nullopt;
    Box_walk walk(point_store.empty() ? excluded_points.front().p : point_store.front());
    Store_cache& cache = Store_cache::shared();
    const std::vector<Plain_point>* copy = point_store.size() >= walked_beside_from ? cache.points() : nullptr;
    bool walked = false;
    if (copy) {
        // The copy holds the store's points in its order, to the bit. Only
        // read while the walk goes on, here and by the fit.
        try {
            std::thread beside([&walk, copy] { walk.take_all(*copy); });
            cache.statistics();
            beside.join();
            walked = true;
        } catch (const std::system_error&) {
        }
    }
    if (!walked)
        walk.take_all(point_store);
    for (const Excluded_point& e : excluded_points)
        walk.take(e.p);
    return walk.b;
}
