#include "app/store_cache.h"

#include "app/point_extras.h"
#include "kernel/fit_from_moments.h"
#include "kernel/moments_batch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <new>
#include <system_error>
#include <thread>
#include <sys/mman.h>

namespace {

// Far beyond any store that fits in memory twice over: the list alone
// takes some 56 bytes a point.
constexpr std::size_t copied_up_to = std::size_t(1) << 27;

Plain_point plain(const Point& p) { return {p.x(), p.y()}; }

// Gives copy room for n points without moving the points it holds (they are
// copied anew). The room of a large copy is backed by memory on a few
// threads at once before it is first written: 10^7 points fill 160 MB,
// whose 40 000 pages took 55 ms to fault in one by one on one thread, most
// of the copy's time.
void make_room(std::vector<Plain_point>& copy, std::size_t n)
{
    if (copy.capacity() >= n)
        return;
    std::vector<Plain_point>().swap(copy);
    copy.reserve(n);
#ifdef MADV_POPULATE_WRITE
    const std::size_t bytes = n * sizeof(Plain_point);
    constexpr std::size_t page = 4096;
    if (bytes < (std::size_t(16) << 20))
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(copy.data()) + page - 1) & ~std::uintptr_t(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(copy.data()) + bytes) & ~std::uintptr_t(page - 1);
    constexpr unsigned parts = 8;
    const std::uintptr_t step = ((end - begin) / parts + page - 1) & ~std::uintptr_t(page - 1);
    std::vector<std::thread> threads;
    const auto populate = [](std::uintptr_t from, std::uintptr_t to) {
        if (to > from)
            ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    };
    try {
        for (unsigned i = 1; i < parts; ++i)
            threads.emplace_back(populate, std::min(end, begin + i * step), std::min(end, begin + (i + 1) * step));
    } catch (const std::system_error&) {
    }
    populate(begin, std::min(end, begin + step));
    for (std::thread& t : threads)
        t.join();
#endif
}

// Copies the store's points to to (room for all of them). A large store is
// walked from both ends at once, the back half on a thread of its own: the
// walk of a list goes at the pace of its reads of memory, and two cores
// read faster than one (10^7 points: about 16 ms instead of 33; 14 ms with
// the nodes of a file read in parts lying in slabs, bench/README.md).
void copy_store(Plain_point* to)
{
    const std::size_t n = point_store.size();
    const std::size_t half = n / 2;
    std::thread back;
    if (n >= (std::size_t(1) << 16)) {
        try {
            back = std::thread([to, n, half] {
                Plain_point* at = to + n;
                auto it = point_store.end();
                for (std::size_t i = half; i < n; ++i)
                    *--at = plain(*--it);
            });
        } catch (const std::system_error&) {
        }
    }
    const std::size_t front = back.joinable() ? half : n;
    auto it = point_store.begin();
    for (std::size_t i = 0; i < front; ++i, ++it)
        to[i] = plain(*it);
    if (back.joinable())
        back.join();
}

// Whether the store, just changed by c, was the one key was taken of
// before: the same count of changes, a size that c accounts for, and the
// end points that c did not touch still in their places.
bool was_keyed(const Store_key& key, const Store_change& c)
{
    const std::size_t n = point_store.size();
    if (key.count != change_count - 1)
        return false;
    switch (c.kind) {
    case Store_change::Kind::added: {
        if (c.count > n || key.size != n - c.count || c.index > key.size)
            return false;
        if (key.size == 0)
            return true;
        // The old last point stands before the added ones, or stays last.
        const bool last_ok =
            c.index == key.size ? key.last.identical(*std::prev(c.first)) : key.last.identical(point_store.back());
        const bool first_ok = c.index == 0 ? key.first.identical(*std::next(c.first, std::ptrdiff_t(c.count)))
                                           : key.first.identical(point_store.front());
        return last_ok && first_ok;
    }
    case Store_change::Kind::removed:
        if (key.size != n + c.count || c.index + c.count > key.size)
            return false;
        // The ends that were removed cannot be looked at any more.
        return (c.index == 0 || key.first.identical(point_store.front()))
               && (c.index + c.count == key.size || key.last.identical(point_store.back()));
    case Store_change::Kind::moved:
        if (key.size != n || c.index >= n)
            return false;
        return (c.index == 0 ? key.first.identical(c.from) : key.first.identical(point_store.front()))
               && (c.index + 1 == n ? key.last.identical(c.from) : key.last.identical(point_store.back()));
    case Store_change::Kind::replaced:
        break;
    }
    return false;
}

} // namespace

Store_cache& Store_cache::shared()
{
    static Store_cache cache;
    return cache;
}

void Store_cache::set_copy_from(std::size_t n)
{
    copy_threshold = n;
    key.reset();
}

bool Store_cache::copied(std::size_t n) const { return n >= 2 && n >= copy_threshold && n <= copied_up_to; }

void Store_cache::forget_copy()
{
    have_copy = false;
    std::vector<Plain_point>().swap(copy);
}

void Store_cache::apply(const Store_change& change)
{
    const bool appended_at_end =
        change.kind == Store_change::Kind::added && change.index + change.count == point_store.size();
    if (!appended_at_end)
        ++rewrite_count;
    if (key && follow(change)) {
        key = Store_key::now();
        follow_blocks(change);
    } else {
        key.reset();
        forget_blocks();
    }
}

void Store_cache::forget_blocks()
{
    blocks.clear();
    block_stale.clear();
}

void Store_cache::set_sum_block(std::size_t n)
{
    block_size = std::max<std::size_t>(n, 1);
    forget_blocks();
}

void Store_cache::follow_blocks(const Store_change& c)
{
    // Every block from the change's on holds other points now (those
    // behind it shifted), but for a move, which changes its own block.
    const std::size_t b = c.index / block_size;
    switch (c.kind) {
    case Store_change::Kind::added:
    case Store_change::Kind::removed:
        if (b < blocks.size())
            blocks.resize(b);
        break;
    case Store_change::Kind::moved:
        if (b < blocks.size())
            block_stale[b] = true;
        break;
    case Store_change::Kind::replaced:
        blocks.clear();
        break;
    }
    block_stale.resize(blocks.size());
}

bool Store_cache::follow(const Store_change& c)
{
    if (!was_keyed(*key, c) || copied(point_store.size()) != have_copy)
        return false;
    if (!have_copy)
        return true;
    switch (c.kind) {
    case Store_change::Kind::added: {
        if (c.index > copy.size())
            return false;
        try {
            copy.insert(copy.begin() + std::ptrdiff_t(c.index), c.count, Plain_point{});
        } catch (const std::bad_alloc&) {
            return false;
        }
        auto it = c.first;
        for (std::size_t i = 0; i < c.count; ++i, ++it)
            copy[c.index + i] = plain(*it);
        return true;
    }
    case Store_change::Kind::removed:
        if (c.index + c.count > copy.size())
            return false;
        copy.erase(copy.begin() + std::ptrdiff_t(c.index), copy.begin() + std::ptrdiff_t(c.index + c.count));
        return true;
    case Store_change::Kind::moved:
        if (c.index >= copy.size())
            return false;
        copy[c.index] = plain(c.to);
        return true;
    case Store_change::Kind::replaced:
        break;
    }
    return false;
}

void Store_cache::refresh()
{
    if (key && key->current())
        return;
    const std::size_t n = point_store.size();
    have_copy = false;
    ++rewrite_count;
    if (copied(n)) {
        try {
            make_room(copy, n);
            copy.resize(n);
            copy_store(copy.data());
            have_copy = true;
            ++copy_count;
        } catch (const std::bad_alloc&) {
        }
    }
    if (!have_copy)
        forget_copy();
    // The blocks' sums are of a store this is no longer known to be.
    forget_blocks();
    key = Store_key::now();
}

const std::vector<Plain_point>* Store_cache::points()
{
    refresh();
    return have_copy ? &copy : nullptr;
}

const VELK::Fit_statistics<Rep>& Store_cache::statistics()
{
    refresh();
    if (fit_key && fit_key->current())
        return fit;
    using Copy_iterator = std::vector<Plain_point>::const_iterator;
    if (weighted()) {
        fit_weighted();
        fit_of_copy = false;
    } else if (have_copy) {
        // Points appended to a copy whose other points are as they were
        // when last fitted continue the fit's sums: a click or a paste
        // reads the points it added, and the whole copy only where the
        // fit reads it again after its pass (points close to a line).
        std::optional<VELK::Fit_statistics<Rep>> appended;
        if (fit_of_copy && fit_rewrites == rewrite_count && fit_size < copy.size())
            appended = VELK::fit_statistics_2_appended<Copy_iterator, Rep>(
                copy.cbegin(), copy.cbegin() + std::ptrdiff_t(fit_size), copy.cend(), one_pass);
        if (appended) {
            fit = *appended;
            ++appended_fit_count;
        } else {
            fit = VELK::fit_statistics_2<Copy_iterator, Rep>(copy.cbegin(), copy.cend(), &one_pass);
        }
        fit_of_copy = true;
        fit_size = copy.size();
        fit_rewrites = rewrite_count;
    } else {
        fit = VELK::fit_statistics_2(point_store.begin(), point_store.end());
        fit_of_copy = false;
    }
    fit_key = Store_key::now();
    ++fit_count;
    return fit;
}

bool Store_cache::weighted()
{
    // Without one extra a point, every weight is 1 (the extras are empty,
    // or not yet in step with a list changed behind the steps' back).
    const std::size_t n = point_store.size();
    if (point_extras.size() != n) {
        weights_rewrites.reset();
        return false;
    }
    std::size_t from = 0;
    if (weights_rewrites == rewrite_count && weights_size <= n) {
        if (some_weight)
            return true;
        from = weights_size;
    }
    some_weight = std::any_of(point_extras.begin() + std::ptrdiff_t(from), point_extras.end(),
                              [](const Point_extra& e) { return e.weight != 1; });
    weights_size = n;
    weights_rewrites = rewrite_count;
    return some_weight;
}

void Store_cache::fit_weighted()
{
    const std::size_t n = point_store.size();
    // The points by index: the copy, or a copy of a store too small to be
    // kept copied (read once here).
    std::vector<Plain_point> small;
    if (!have_copy) {
        small.reserve(n);
        for (const Point& p : point_store)
            small.push_back(plain(p));
    }
    const std::vector<Plain_point>& points = have_copy ? copy : small;
    VELK::Moments_2_batch batch;
    const auto sums_of = [&](std::size_t first, std::size_t beyond) {
        batch.clear();
        for (std::size_t i = first; i < beyond; ++i)
            batch.add(points[i].px, points[i].py, point_extras[i].weight);
        return batch.sums();
    };
    const std::size_t whole = n / block_size;
    if (blocks.size() > whole) {
        blocks.resize(whole);
        block_stale.resize(whole);
    }
    for (std::size_t b = 0; b < blocks.size(); ++b)
        if (block_stale[b]) {
            blocks[b] = sums_of(b * block_size, (b + 1) * block_size);
            block_stale[b] = false;
        }
    while (blocks.size() < whole) {
        const std::size_t b = blocks.size();
        blocks.push_back(sums_of(b * block_size, (b + 1) * block_size));
        block_stale.push_back(false);
    }
    VELK::Moments_2 total;
    for (const VELK::Moments_2& m : blocks)
        total.merge(m);
    total.merge(sums_of(whole * block_size, n));
    // Weights that are all 0, or whose sum passes the largest double, leave
    // nothing to fit: the fit of no points, rather than numbers that are
    // not numbers.
    if (!(total.weight > 0) || !std::isfinite(total.weight))
        total = VELK::Moments_2{};
    weighted_total = total;
    fit = VELK::fit_statistics_from_moments<Rep>(total);
}

std::optional<VELK::Moments_2> Store_cache::weighted_sums()
{
    statistics();
    if (!weighted())
        return std::nullopt;
    return weighted_total;
}
