#pragma once
// A few threads kept for the program's life, for drawing work that splits
// into parts: starting threads for each redraw would cost more than they
// save on all but the largest point sets.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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

    explicit Thread_pool(int threads);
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
    // several threads at once must be safe.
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
    std::vector<std::thread> threads;
    static std::atomic<Thread_pool*> started;
};

template <class ForwardIterator, class Job, class After>
void Thread_pool::for_parts(ForwardIterator first, ForwardIterator beyond, std::size_t count, std::size_t part,
                            const Job& job, const After& after, bool next_soon)
{
    part = std::max<std::size_t>(part, 1);
    const std::size_t parts = std::max<std::size_t>(1, (count + part - 1) / part);
    std::vector<ForwardIterator> starts(parts, beyond);
    std::mutex noting;
    std::condition_variable noted_more;
    std::size_t noted = 0; // guarded by noting
    std::atomic<std::size_t> taken{0};

    run([&](int thread) {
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
                noted_more.wait(lock, [&] { return noted > k; });
            }
            job(thread, k, starts[k], k + 1 < parts ? part : SIZE_MAX);
        }
        after(thread);
    }, next_soon);
}

} // namespace VELK
