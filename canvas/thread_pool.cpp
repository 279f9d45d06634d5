#include "canvas/thread_pool.h"

#include <algorithm>
#include <chrono>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VELK {

std::atomic<Thread_pool*> Thread_pool::started{nullptr};

Thread_pool& Thread_pool::shared()
{
    static Thread_pool pool(int(std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1)));
    started.store(&pool, std::memory_order_release);
    return pool;
}

Thread_pool::Thread_pool(int count, std::chrono::microseconds awake_for_) : awake_for(awake_for_)
{
    for (int i = 0; i < count; ++i)
        threads.emplace_back([this, i] { serve(i + 1); });
}

Thread_pool::~Thread_pool()
{
    // The pool of the process goes at the program's end, before whatever
    // else still asks for it then.
    Thread_pool* self = this;
    started.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    {
        const std::lock_guard<std::mutex> lock(state);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

namespace {

// Waits awake, up to `awake_for`, until done() holds; returns whether it
// did.
template <class Done>
bool wait_awake(const Done& done, std::chrono::microseconds awake_for)
{
    const auto until = std::chrono::steady_clock::now() + awake_for;
    for (int i = 0;; ++i) {
        if (done())
            return true;
        if (i % 64 == 63 && std::chrono::steady_clock::now() > until)
            return false;
#if defined(__SSE2__)
        _mm_pause();
#endif
    }
}

} // namespace

// How long the caller of a run waits awake for the pool's threads to end
// their parts.
constexpr auto caller_awake = std::chrono::microseconds(100);

void Thread_pool::run(const std::function<void(int)>& work, bool next_soon_)
{
    const std::lock_guard<std::mutex> one_run(runs);
    {
        const std::lock_guard<std::mutex> lock(state);
        job = &work;
        busy.store(workers(), std::memory_order_relaxed);
        next_soon.store(next_soon_, std::memory_order_relaxed);
        generation.fetch_add(1, std::memory_order_release);
    }
    wake.notify_all();
    // The job's state lives in the caller's frame: whatever this share does,
    // the pool's threads are done with the job before run() returns.
    std::exception_ptr failure;
    try {
        work(0);
    } catch (...) {
        failure = std::current_exception();
    }
    auto all_done = [this] { return busy.load(std::memory_order_acquire) == 0; };
    if (!wait_awake(all_done, caller_awake)) {
        std::unique_lock<std::mutex> lock(state);
        finished.wait(lock, all_done);
    }
    // Each thread kept its exception before it counted itself done, and
    // none touches it again before the next run.
    std::exception_ptr thread_failed = std::exchange(thread_failure, nullptr);
    if (!failure)
        failure = std::move(thread_failed);
    if (failure)
        std::rethrow_exception(failure);
}

void Thread_pool::serve(int index)
{
    unsigned long seen = 0;
    bool soon = false;
    for (;;) {
        if (soon) {
            waiting_awake.fetch_add(1, std::memory_order_acq_rel);
            wait_awake(
                [&] {
                    return generation.load(std::memory_order_acquire) != seen
                           || stopping.load(std::memory_order_acquire);
                },
                awake_for);
            waiting_awake.fetch_sub(1, std::memory_order_acq_rel);
        }
        const std::function<void(int)>* work;
        {
            std::unique_lock<std::mutex> lock(state);
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            work = job;
            soon = next_soon;
        }
        try {
            (*work)(index);
        } catch (...) {
            // Kept for the caller: an exception must not end this thread,
            // and the run must still end.
            const std::lock_guard<std::mutex> lock(state);
            if (!thread_failure)
                thread_failure = std::current_exception();
        }
        if (busy.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Under the lock: the caller either sees busy at 0 or is
            // already waiting when told.
            const std::lock_guard<std::mutex> lock(state);
            finished.notify_one();
        }
    }
}

} // namespace VELK
