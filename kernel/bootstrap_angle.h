#pragma once
// The bootstrap of the line's angle: the points drawn again with
// replacement, many times, each draw's line fitted, and the spread of their
// angles read as an interval. Every draw comes from its own seed, so that
// the result does not depend on how the draws are shared among threads.
#include "kernel/cartesian.h"
#include "kernel/fit_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace VELK {

// SplitMix64: a 64-bit counter stepped by the golden ratio and mixed. Its
// output is fixed by its definition, on every machine and library.
class Splitmix64 {
public:
    explicit Splitmix64(std::uint64_t seed) : state(seed) {}

    static std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::uint64_t next()
    {
        state += 0x9e3779b97f4a7c15ull;
        return mix(state);
    }

    // A uniform integer in [0, n), n > 0, by Lemire's multiply-shift: the
    // high half of draw·n, with the few draws that would favour some values
    // thrown back.
    std::uint64_t below(std::uint64_t n)
    {
        std::uint64_t high, low;
        multiply(next(), n, high, low);
        if (low < n) {
            const std::uint64_t threshold = (0 - n) % n;
            while (low < threshold)
                multiply(next(), n, high, low);
        }
        return high;
    }

private:
    // The 128-bit product of a and b in two halves, from 32-bit pieces.
    static void multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low)
    {
        const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        low = (middle << 32) | (p00 & 0xffffffffu);
        high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    }

    std::uint64_t state;
};

// The generator of replicate b of a bootstrap seeded with seed: the pair
// mixed twice, so that neighbouring seeds and neighbouring replicates give
// unrelated streams.
inline Splitmix64 replicate_generator(std::uint64_t seed, std::uint64_t b)
{
    return Splitmix64(Splitmix64::mix(Splitmix64::mix(seed) ^ (b * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull)));
}

namespace internal {

// The points of one replicate, drawn afresh on each pass: the iterator
// holds the generator's state, so a copy replays the same draws. A
// replicate then needs no copy of its points, and no thread writes to the
// points (which may share their representation, with a count of owners no
// two threads may touch).
template <class RandomAccessIterator>
class Drawn_iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = typename std::iterator_traits<RandomAccessIterator>::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = decltype(std::declval<RandomAccessIterator>()[0]);

    // The draw-th of n draws from points; draw == n is the end.
    Drawn_iterator(RandomAccessIterator from, std::size_t count, Splitmix64 stream, std::size_t at)
        : points(from), n(count), generator(stream), draw(at)
    {
        if (draw < n)
            index = generator.below(n);
    }

    reference operator*() const { return points[difference_type(index)]; }
    pointer operator->() const { return std::addressof(**this); }
    Drawn_iterator& operator++()
    {
        if (++draw < n)
            index = generator.below(n);
        return *this;
    }
    Drawn_iterator operator++(int)
    {
        Drawn_iterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const Drawn_iterator& other) const { return draw == other.draw; }
    bool operator!=(const Drawn_iterator& other) const { return draw != other.draw; }

private:
    RandomAccessIterator points;
    std::size_t n;
    Splitmix64 generator;
    std::size_t draw;
    std::uint64_t index = 0;
};

} // namespace internal

// The angle in degrees, in (−90, 90], of the principal direction of replicate b of the
// points [first, first + n): n points drawn with replacement, replicate b's draws made by a
// generator seeded from (seed, b) alone (SplitMix64 of seed and b, indices by Lemire's
// multiply-shift; never std:: distributions, which differ between libraries), so that any
// split of the replicates among threads gives the same angles, to the bit. NaN for a
// replicate without a preferred direction (all draws equal, or l1 == l2). The draws are
// fitted as fit_statistics_2 fits them.
template <class RandomAccessIterator, class K = Cartesian<double>>
void bootstrap_angles(RandomAccessIterator first, std::size_t n, std::uint64_t seed, std::size_t b_begin,
                      std::size_t b_end, double* angles_out /* b_end − b_begin */)
{
    using Drawn = internal::Drawn_iterator<RandomAccessIterator>;
    for (std::size_t b = b_begin; b < b_end; ++b) {
        const Splitmix64 generator = replicate_generator(seed, b);
        const Fit_statistics<K> f =
            fit_statistics_2<Drawn, K>(Drawn(first, n, generator, 0), Drawn(first, n, generator, n));
        // Quality 0: the fit found no preferred direction.
        angles_out[b - b_begin] = f.quality > 0 ? double(f.angle_degrees) : std::numeric_limits<double>::quiet_NaN();
    }
}

// The angles of replicates 0 … replicates − 1, computed on `threads` threads
// (at least one), each taking a run of neighbouring replicates: the same
// angles, to the bit, for any number of threads.
template <class RandomAccessIterator, class K = Cartesian<double>>
std::vector<double> bootstrap_angles_on_threads(RandomAccessIterator first, std::size_t n, std::uint64_t seed,
                                                std::size_t replicates, unsigned threads)
{
    std::vector<double> angles(replicates);
    const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(threads, replicates));
    std::vector<std::exception_ptr> failures(parts);
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < parts; ++t) {
        const std::size_t begin = replicates * t / parts, end = replicates * (t + 1) / parts;
        const auto part = [&, t, begin, end] {
            try {
                bootstrap_angles<RandomAccessIterator, K>(first, n, seed, begin, end, angles.data() + begin);
            } catch (...) {
                failures[t] = std::current_exception();
            }
        };
        // A thread that cannot be started leaves its part to this one.
        try {
            workers.emplace_back(part);
        } catch (const std::system_error&) {
            part();
        }
    }
    for (std::thread& w : workers)
        w.join();
    for (const std::exception_ptr& f : failures)
        if (f)
            std::rethrow_exception(f);
    return angles;
}

struct Bootstrap_interval {
    double lo_degrees = 0, hi_degrees = 0; // θ̂ + percentiles of the centred differences
    std::size_t replicates = 0;            // with a direction (NaN ones left out)
    std::uint64_t seed = 0;
    double level = 0.95;
};

// Percentile interval: each angle's difference from θ̂ taken into (−90, 90], the
// (1−level)/2 and (1+level)/2 percentiles of the differences, added to θ̂. The
// percentile q of m sorted differences is the one at place (m + 1)·q, counted
// from 1 and interpolated between neighbours (for 999 replicates at 95 %: the
// 25th and the 975th), held within the first and the last. No replicate with
// a direction: the ends are NaN.
Bootstrap_interval bootstrap_interval(std::vector<double> angles, double angle_hat_degrees, std::uint64_t seed,
                                      double level);

// A seed for the user who gave none: from the clock and a counter, printed and shown so
// that the run can be made again. Below 2^53, so that it survives every JSON reader and
// spin box that holds numbers as doubles.
std::uint64_t fresh_seed();

} // namespace VELK
