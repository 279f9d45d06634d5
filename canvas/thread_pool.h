#pragma once
// A few threads kept for the program's life, for drawing work that splits
// into parts: starting threads for each redraw would cost more than they
// save on all but the largest point sets.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace VELK {

class Thread_pool {
public:
    // The pool of the process, started on first use: one thread fewer than
    // the machine has, at most three: the walk of a list is one thread's, and three keep up with it.
    static Thread_pool& shared();
    // The pool of the process if something has started it, or nullptr:
    // for work that uses the threads only when they are there anyway.
    static Thread_pool* shared_if_started() { return started.load(std::memory_order_acquire); }

    // How long the pool's threads wait awake for a run that follows soon:
    // the gaps between the runs of one redraw are shorter.
    static constexpr std::chrono::microseconds next_run_awake{500};

    // awake_for: how long the threads wait awake after a run told that
    // another follows soon (a test that looks at them waiting asks for
    // longer, so a busy machine cannot end the moment before it looks).
    explicit Thread_pool(int threads, std::chrono::microseconds awake_for = next_run_awake);
    // Waits for the threads to end; the pool of the process is no longer
    // found by shared_if_started() from here on.
    ~Thread_pool();
    Thread_pool(const Thread_pool&) = delete;
    Thread_pool& operator=(const Thread_pool&) = delete;

    // Threads besides the caller's.
    int workers() const { return int(threads.size()); }

    // Whether every one of the pool's threads waits awake for a run, told
    // one follows soon: a run started now begins at once, and work too
    // short to be worth waking them for is then worth giving them.
    bool awake() const { return !threads.empty() && waiting_awake.load(std::memory_order_acquire) == workers(); }

    // Runs job(0) on the calling thread and job(1) to job(workers()) on the
    // pool's threads, and returns when every one has returned. One run at a
    // time; a job must not start another run. With next_soon the pool's
    // threads wait for the next run awake, for a moment, rather than asleep:
    // a thread put to sleep takes tens of microseconds to wake, as long as
    // some parts of a redraw take.
    //
    // A job may throw (it may allocate, say): run() still waits until every
    // thread has left the job, whose state lives in the caller's frame, and
    // then throws again the first exception of the caller's own share, or
    // else the first of the pool's threads'. The pool stays usable.
    //
    // A job must not copy, assign or let go of a kernel value (a point, a
    // vector, a line, an Object): they share their representation through
    // a count that is not atomic, and two threads changing one count lose
    // an update. Reading a value's coordinates through a reference, as the
    // drawing of a range does, is safe.
    void run(const std::function<void(int)>& job, bool next_soon = false);

    // Runs job(thread, k, start, length) for every part k of [first,
    // beyond), each part on one of the pool's threads or this one, then
    // after(thread) on each thread; next_soon as for run(). Parts of `part`
    // elements, part k from element k * part on. The range is one of
    // iterators or of integers (the rows 0 to h, say, each part then
    // starting at its first integer), and splits as its kind allows:
    //
    // - One that steps to any element at once (an array, or integers) is
    //   measured, `count` unused: parts as many as its length makes, the
    //   last one shorter; each thread takes the next part not yet taken
    //   until none is left, so that a thread the machine keeps waiting
    //   holds up little.
    // - A list cannot be cut into parts without walking it: as many parts as
    //   `count` elements make, the last one running on to beyond (its length
    //   SIZE_MAX: a job stops at beyond). This thread follows the links,
    //   noting where each part begins, while the others take the parts
    //   noted so far, and sleep while they have caught up; following the
    //   links alone is much quicker than any work on the elements, so the
    //   walk ends about when the last part is taken, and this thread takes
    //   parts too.
    //
    // Reading the elements from several threads at once must be safe. When
    // a job throws, or walking the range does, the parts not yet taken are
    // left, the thread that threw skips after(), every thread returns, and
    // the exception goes on as for run().
    template <class Iterator, class Job, class After>
    void for_parts(Iterator first, Iterator beyond, std::size_t count, std::size_t part, const Job& job,
                   const After& after, bool next_soon = false);

private:
    void serve(int index);

    std::mutex runs;  // one run at a time
    std::mutex state; // guards job and the changes of generation and stopping
    std::condition_variable wake;
    std::condition_variable finished;
    const std::function<void(int)>* job = nullptr;
    // Read without the lock while a thread waits awake for the next run.
    std::atomic<unsigned long> generation{0};
    std::atomic<bool> next_soon{false};
    std::atomic<bool> stopping{false};
    // The pool's threads still running the current job.
    std::atomic<int> busy{0};
    // The pool's threads waiting awake for the next run.
    std::atomic<int> waiting_awake{0};
    // The first exception of a pool's thread in the current run: written
    // under state, read by the caller once every thread is done.
    std::exception_ptr thread_failure;
    const std::chrono::microseconds awake_for;
    std::vector<std::thread> threads;
    static std::atomic<Thread_pool*> started;
};

namespace thread_pool_parts {

// Whether a range of Iterator splits into parts without a walk.
template <class Iterator>
constexpr bool at_once()
{
    if constexpr (std::is_integral_v<Iterator>)
        return true;
    else
        return std::is_base_of_v<std::random_access_iterator_tag,
                                 typename std::iterator_traits<Iterator>::iterator_category>;
}

// A part handed to a job.
template <class Iterator>
struct Part {
    std::size_t k;
    Iterator start;
    std::size_t length;
};

// The parts of a range that steps to any element at once, taken in turn
// from a counter.
template <class Iterator>
class Counted_parts {
public:
    Counted_parts(Iterator first_, Iterator beyond, std::size_t part_)
        : first(first_), length(beyond > first_ ? std::size_t(beyond - first_) : 0),
          part(std::max<std::size_t>(part_, 1)), parts((length + part - 1) / part)
    {
    }
    // Nothing to walk.
    void walk() {}
    // The next part not yet taken, if one is left.
    bool take(Part<Iterator>& p)
    {
        const std::size_t k = taken.fetch_add(1, std::memory_order_relaxed);
        if (k >= parts)
            return false;
        const std::size_t from = k * part;
        p = {k, first + static_cast<Step>(from), std::min(part, length - from)};
        return true;
    }
    // No part is taken from here on.
    void abandon() { taken.store(parts, std::memory_order_relaxed); }

private:
    using Step = decltype(std::declval<Iterator>() - std::declval<Iterator>());
    const Iterator first;
    const std::size_t length, part, parts;
    std::atomic<std::size_t> taken{0};
};

// The parts of a list, noted by the walk of thread 0 as it passes their
// first elements, taken in turn once noted.
template <class ForwardIterator>
class Walked_parts {
public:
    Walked_parts(ForwardIterator first_, ForwardIterator beyond_, std::size_t count, std::size_t part_)
        : first(first_), beyond(beyond_), part(std::max<std::size_t>(part_, 1)),
          parts(std::max<std::size_t>(1, (count + part - 1) / part)), starts(parts, beyond_)
    {
    }
    // Notes where each part begins; ends early once the parts are
    // abandoned.
    void walk()
    {
        for (std::size_t k = 0; k < parts; ++k) {
            starts[k] = first;
            {
                const std::lock_guard<std::mutex> lock(noting);
                if (abandoned)
                    return;
                noted = k + 1;
            }
            noted_more.notify_all();
            if (k + 1 < parts)
                step_over_part();
        }
    }
    // The next part not yet taken, once the walk has noted it; false when
    // none is left, or the parts are abandoned.
    bool take(Part<ForwardIterator>& p)
    {
        const std::size_t k = taken.fetch_add(1, std::memory_order_relaxed);
        if (k >= parts)
            return false;
        std::unique_lock<std::mutex> lock(noting);
        noted_more.wait(lock, [&] { return noted > k || abandoned; });
        if (abandoned)
            return false;
        p = {k, starts[k], k + 1 < parts ? part : SIZE_MAX};
        return true;
    }
    // The walk or a job failed: no more parts are noted or handed out, and
    // no thread waits for one.
    void abandon()
    {
        {
            const std::lock_guard<std::mutex> lock(noting);
            abandoned = true;
        }
        noted_more.notify_all();
    }

private:
    void step_over_part()
    {
        for (std::size_t i = 0; i < part && first != beyond; ++i)
            ++first;
    }

    ForwardIterator first;
    const ForwardIterator beyond;
    const std::size_t part, parts;
    std::vector<ForwardIterator> starts;
    std::mutex noting;
    std::condition_variable noted_more;
    std::size_t noted = 0;  // guarded by noting
    bool abandoned = false; // guarded by noting
    std::atomic<std::size_t> taken{0};
};

// The parts of [first, beyond) as its kind of range splits.
template <class Iterator>
auto parts_of(Iterator first, Iterator beyond, std::size_t count, std::size_t part)
{
    if constexpr (at_once<Iterator>())
        return Counted_parts<Iterator>(first, beyond, part);
    else
        return Walked_parts<Iterator>(first, beyond, count, part);
}

} // namespace thread_pool_parts

template <class Iterator, class Job, class After>
void Thread_pool::for_parts(Iterator first, Iterator beyond, std::size_t count, std::size_t part, const Job& job_,
                            const After& after, bool next_soon_)
{
    auto parts = thread_pool_parts::parts_of(first, beyond, count, part);
    run(
        [&](int thread) {
            try {
                if (thread == 0)
                    parts.walk();
                for (thread_pool_parts::Part<Iterator> p{}; parts.take(p);)
                    job_(thread, p.k, p.start, p.length);
            } catch (...) {
                // No part is handed out from here on, and no thread waits
                // for one the walk will not note.
                parts.abandon();
                throw;
            }
            after(thread);
        },
        next_soon_);
}

} // namespace VELK
