#include "app/store_copy.h"

#include "canvas/qt_widget.h"
#include "canvas/thread_pool.h"

#include <list>
#include <new>
#include <optional>

namespace {

// Far beyond any store that fits in memory twice over: the list alone
// takes some 48 bytes a point.
constexpr std::size_t copied_up_to = std::size_t(1) << 27;

struct Store_copy {
    std::optional<Store_key> key;
    std::vector<Plain_point> points;

    void forget()
    {
        key.reset();
        std::vector<Plain_point>().swap(points);
    }
};

} // namespace

const std::vector<Plain_point>* store_copy()
{
    static Store_copy copy;
    const std::size_t from = VELK::Qt_widget::Point_batch::threads_from();
    const std::size_t n = point_store.size();
    if (from == 0 || n < from || n > copied_up_to) {
        copy.forget();
        return nullptr;
    }
    if (copy.key && copy.key->current())
        return &copy.points;
    copy.key.reset();
    try {
        copy.points.resize(n);
    } catch (const std::bad_alloc&) {
        copy.forget();
        return nullptr;
    }
    // Copied in parts on the drawing threads, as a redraw draws a list: a
    // change of a large store costs about one walk of its links.
    constexpr std::size_t part = 32768;
    Plain_point* const points = copy.points.data();
    VELK::Thread_pool::shared().for_parts(
        point_store.cbegin(), point_store.cend(), n, part,
        [&](int, std::size_t k, std::list<Point>::const_iterator it, std::size_t length) {
            Plain_point* to = points + k * part;
            for (std::size_t i = 0; i < length && it != point_store.cend(); ++i, ++it)
                *to++ = {it->x(), it->y()};
        },
        [](int) {}, true); // drawn on the threads next
    copy.key = Store_key::now();
    return &copy.points;
}

const VELK::Fit_statistics<Rep>& store_statistics()
{
    static std::optional<Store_key> key;
    static VELK::Fit_statistics<Rep> statistics;
    if (key && key->current())
        return statistics;
    if (const std::vector<Plain_point>* copy = store_copy())
        statistics = VELK::fit_statistics_2<std::vector<Plain_point>::const_iterator, Rep>(copy->begin(), copy->end());
    else
        statistics = VELK::fit_statistics_2(point_store.begin(), point_store.end());
    key = Store_key::now();
    return statistics;
}
