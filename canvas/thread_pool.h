#pragma once
// A few threads kept for the program's life, for drawing work that splits
// into parts: starting threads for each redraw would cost more than they
// save on all but the largest point sets.
#include <condition_variable>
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

    explicit Thread_pool(int threads);
    ~Thread_pool();
    Thread_pool(const Thread_pool&) = delete;
    Thread_pool& operator=(const Thread_pool&) = delete;

    // Threads besides the caller's.
    int workers() const { return int(threads.size()); }

    // Runs job(0) on the calling thread and job(1) to job(workers()) on the
    // pool's threads, and returns when every one has returned. One run at a
    // time; a job must not start another run.
    void run(const std::function<void(int)>& job);

private:
    void serve(int index);

    std::mutex runs;  // one run at a time
    std::mutex state; // guards the fields below
    std::condition_variable wake;
    std::condition_variable finished;
    const std::function<void(int)>* job = nullptr;
    unsigned long generation = 0;
    int busy = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

} // namespace VELK
