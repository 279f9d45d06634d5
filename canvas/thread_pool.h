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
#include <mutex>
#include <thread>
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
    // beyond), each part on one of the pool's threads or this one: parts of
    // `part` elements, part k from element k * part on, as many as `count`
    // elements make, the last one running on to beyond (its length
    // SIZE_MAX: a job stops at beyond). Then after(thread) on each thread;
    // next_soon as for run(). A list cannot be cut into parts without
    // walking it: this thread follows its links, noting where each part
    // begins, while the others take the parts noted so far, and sleep while
    // they have caught up; following the links alone is much quicker than
    // any work on the elements, so the walk ends about when the last part
    // is taken, and this thread takes parts too. Reading the elements from
    // several threads at once must be safe. When a job throws, or walking
    // the range does, the parts not yet taken are left, every thread
    // returns, and the exception goes on as for run().
    template <class ForwardIterator, class Job, class After>
    void for_parts(ForwardIterator first, ForwardIterator beyond, std::size_t count, std::size_t part, const Job& job,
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

template <class ForwardIterator, class Job, class After>
void Thread_pool::for_parts(ForwardIterator first, ForwardIterator beyond, std::size_t count, std::size_t part,
                            const Job& part_job, const After& after, bool next_soon_)
{
    part = std::max<std::size_t>(part, 1);
    const std::size_t parts = std::max<std::size_t>(1, (count + part - 1) / part);
    std::vector<ForwardIterator> starts(parts, beyond);
    std::mutex noting;
    std::condition_variable noted_more;
    std::size_t noted = 0; // guarded by noting
    std::atomic<std::size_t> taken{0};

    // Guarded by noting: the walk or a job failed, and no more parts are
    // given out.
    bool abandoned = false;
    auto abandon = [&] {
        {
            const std::lock_guard<std::mutex> lock(noting);
            abandoned = true;
        }
        noted_more.notify_all();
    };

    run(
        [&](int thread) {
            try {
                if (thread == 0) {
                    for (std::size_t k = 0; k < parts; ++k) {
                        starts[k] = first;
                        {
                            const std::lock_guard<std::mutex> lock(noting);
                            noted = k + 1;
                        }
                        noted_more.notify_all();
                        for (std::size_t i = 0; k + 1 < parts && i < part && first != beyond; ++i)
                            ++first;
                    }
                }
                for (;;) {
                    const std::size_t k = taken.fetch_add(1, std::memory_order_relaxed);
                    if (k >= parts)
                        break;
                    {
                        std::unique_lock<std::mutex> lock(noting);
                        noted_more.wait(lock, [&] { return noted > k || abandoned; });
                        if (abandoned)
                            break;
                    }
                    part_job(thread, k, starts[k], k + 1 < parts ? part : SIZE_MAX);
                }
            } catch (...) {
                // The others would wait for parts that are never noted.
                abandon();
                throw;
            }
            after(thread);
        },
        next_soon_);
}

} // namespace VELK
