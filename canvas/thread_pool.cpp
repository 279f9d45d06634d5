#include "canvas/thread_pool.h"

#include <algorithm>

namespace VELK {

Thread_pool& Thread_pool::shared()
{
    static Thread_pool pool(int(std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1)));
    return pool;
}

Thread_pool::Thread_pool(int count)
{
    for (int i = 0; i < count; ++i)
        threads.emplace_back([this, i] { serve(i + 1); });
}

Thread_pool::~Thread_pool()
{
    {
        const std::lock_guard<std::mutex> lock(state);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

void Thread_pool::run(const std::function<void(int)>& work)
{
    const std::lock_guard<std::mutex> one_run(runs);
    {
        const std::lock_guard<std::mutex> lock(state);
        job = &work;
        busy = workers();
        ++generation;
    }
    wake.notify_all();
    work(0);
    std::unique_lock<std::mutex> lock(state);
    finished.wait(lock, [this] { return busy == 0; });
    job = nullptr;
}

void Thread_pool::serve(int index)
{
    unsigned long seen = 0;
    for (;;) {
        const std::function<void(int)>* work;
        {
            std::unique_lock<std::mutex> lock(state);
            wake.wait(lock, [&] { return stopping || generation != seen; });
            if (stopping)
                return;
            seen = generation;
            work = job;
        }
        (*work)(index);
        bool last;
        {
            const std::lock_guard<std::mutex> lock(state);
            last = --busy == 0;
        }
        if (last)
            finished.notify_one();
    }
}

} // namespace VELK
