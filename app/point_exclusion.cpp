#include "app/point_exclusion.h"

#include <iterator>
#include <utility>

namespace point_exclusion {

std::vector<std::size_t> exclude_at(const std::vector<std::size_t>& store_indices)
{
    const std::vector<std::size_t>& s = store_indices;
    const std::size_t m = s.size();
    std::vector<std::size_t> positions;
    if (m == 0)
        return positions;

    // The points leave the list in their order.
    std::vector<Excluded_point> taken(m);
    auto it = point_store.begin();
    std::size_t at = 0;
    for (std::size_t r = 0; r < m; ++r) {
        std::advance(it, std::ptrdiff_t(s[r] - at));
        taken[r].p = *it;
        it = point_store.erase(it);
        at = s[r] + 1;
    }

    // Their extras go with them; the others close up, from the first on.
    if (!point_extras.empty()) {
        std::size_t w = s[0];
        std::size_t r = 0;
        for (std::size_t i = s[0]; i < point_extras.size(); ++i) {
            if (r < m && s[r] == i)
                taken[r++].extra = point_extras[i];
            else
                point_extras[w++] = point_extras[i];
        }
        point_extras.resize(w);
    }

    // Merged with the excluded points in the data's order: one that stood
    // before store point s[r] (before <= s[r]) stays before it. Every point
    // then has before it the included points it had, less those that left:
    // the r points merged so far are the ones that left from before it.
    std::vector<Excluded_point> merged;
    merged.reserve(excluded_points.size() + m);
    positions.reserve(m);
    std::size_t r = 0;
    for (Excluded_point& e : excluded_points) {
        for (; r < m && s[r] < e.before; ++r) {
            taken[r].before = s[r] - r;
            positions.push_back(merged.size());
            merged.push_back(std::move(taken[r]));
        }
        e.before -= r;
        merged.push_back(std::move(e));
    }
    for (; r < m; ++r) {
        taken[r].before = s[r] - r;
        positions.push_back(merged.size());
        merged.push_back(std::move(taken[r]));
    }
    excluded_points.swap(merged);
    return positions;
}

std::vector<std::size_t> include_at(const std::vector<std::size_t>& positions, Point_list::const_iterator* first)
{
    const std::vector<std::size_t>& q = positions;
    const std::size_t m = q.size();
    std::vector<std::size_t> places(m);
    if (m == 0)
        return places;

    // Each comes back behind the included points it had before it and the
    // ones brought back ahead of it: ascending, as the befores are.
    bool plain = true;
    for (std::size_t r = 0; r < m; ++r) {
        const Excluded_point& e = excluded_points[q[r]];
        places[r] = e.before + r;
        plain = plain && e.extra.plain();
    }

    auto it = point_store.begin();
    std::size_t at = 0;
    for (std::size_t r = 0; r < m; ++r) {
        std::advance(it, std::ptrdiff_t(places[r] - at));
        it = point_store.insert(it, excluded_points[q[r]].p);
        if (r == 0 && first)
            *first = it;
        ++it;
        at = places[r] + 1;
    }

    // A store without extras gets plain ones for its points when a point
    // comes back with some.
    if (!point_extras.empty() || !plain) {
        point_extras.resize(point_store.size() - m);
        // Opened up from the back, so that every extra moves once.
        const std::size_t old_size = point_extras.size();
        point_extras.resize(old_size + m);
        std::size_t from = old_size;
        std::size_t to = old_size + m;
        for (std::size_t r = m; r-- > 0;) {
            while (to > places[r] + 1)
                point_extras[--to] = point_extras[--from];
            point_extras[--to] = excluded_points[q[r]].extra;
        }
    }

    // The others keep their places in the data: ahead of each now stand
    // the points brought back from before it too.
    std::size_t w = q[0];
    std::size_t r = 0;
    for (std::size_t i = q[0]; i < excluded_points.size(); ++i) {
        if (r < m && q[r] == i) {
            ++r;
            continue;
        }
        Excluded_point& e = excluded_points[i];
        e.before += r;
        if (w != i)
            excluded_points[w] = std::move(e);
        ++w;
    }
    excluded_points.resize(w);
    return places;
}

} // namespace point_exclusion
