// Worker threads that run batches of numbered tasks for the thread that owns
// them. Nothing of a batch runs after Finish returns, and no worker outlives
// the pool.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tamo {

class TaskPool {
public:
    using Task = std::function<void(unsigned)>;

    // Starts up to workers threads that run task(i) for the tasks of each
    // batch. A thread the system refuses (or that runs out of memory as it
    // starts) is done without: the owner's Finish runs whatever no worker took.
    TaskPool(unsigned workers, Task task);
    // Ends every worker; tasks of an unfinished batch that no worker has
    // taken yet are dropped.
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    unsigned WorkerCount() const { return static_cast<unsigned>(m_threads.size()); }

    // Hands tasks 0 to count - 1 to the workers and returns at once.
    void Start(unsigned count);
    // Runs tasks of the batch on the calling thread until none is left, then
    // waits until the workers' tasks have ended too.
    void Finish();

private:
    void WorkerLoop();
    // Takes the next task of the batch and runs it with the lock released.
    void RunNext(std::unique_lock<std::mutex>& lock);

    Task m_task;
    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_batchDone;
    unsigned m_count = 0;    // tasks in the batch
    unsigned m_next = 0;     // the next task nobody has taken
    unsigned m_running = 0;  // tasks taken and not yet ended
    bool m_quit = false;
    std::vector<std::thread> m_threads;
};

}  // namespace tamo
